#pragma once

#include <cstdint>
#include <vector>

#include "ProtocolTypes.h"
#include "commands/FeatureReportCommand.h"

namespace VelProtocol {

/// Reads the presented card's data: 8F for one 8-byte reply (size 1), or 8D 0 to 8D 3 for four (size 2).
class GetCardDataWithFeatureReportProtocol : public FeatureReportCommand {
public:
    explicit GetCardDataWithFeatureReportProtocol(GetCardDataSizeParameters size);
    ~GetCardDataWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// 32 bytes, zero-filled; reply i fills bytes 8i to 8i+7.
    std::vector<uint8_t> GetResult() const;

private:
    /// 1 for size 1, 4 for size 2, 0 for any other size.
    int32_t PhraseCount() const;
    GetCardDataSizeParameters size_;
};

} // namespace VelProtocol
