#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Creates a file on the card through the MIFARE writer: 88 83 with the six file information bytes.
class MifareWriterCreateFileWithFeatureReportProtocol : public FeatureReportCommand {
public:
    explicit MifareWriterCreateFileWithFeatureReportProtocol(MifareWriterFileInformation file);
    ~MifareWriterCreateFileWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the reader acknowledged with error code 0.
    void ValidateResponse() const;

private:
    MifareWriterFileInformation file_;
};

} // namespace VelProtocol
