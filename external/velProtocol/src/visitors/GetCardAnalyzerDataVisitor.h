#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads what the card analyzer recorded for the given number of cards (at
/// least 1).
/// FeatureReport: GetCardAnalyzerDataWithFeatureReportProtocol from the count
/// and that many zero-filled records, `Execute`, `ValidateResponse`,
/// `GetResult` into the records. SerialBinary: the same with
/// GetCardAnalyzerDataWithSerialBinaryProtocol. Kly36: refused.
class GetCardAnalyzerDataVisitor final : public CommandVisitor {
public:
    explicit GetCardAnalyzerDataVisitor(int32_t cardCount);
    ~GetCardAnalyzerDataVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    std::vector<CardAnalyzerData> GetResult() const;

private:
    int32_t cardCount_;
    std::vector<CardAnalyzerData> records_{};
};

} // namespace VelProtocol
