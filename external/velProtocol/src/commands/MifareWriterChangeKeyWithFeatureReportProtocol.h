#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Changes a key of the MIFARE writer: 88 82 with the four key information bytes.
class MifareWriterChangeKeyWithFeatureReportProtocol : public Command {
public:
    explicit MifareWriterChangeKeyWithFeatureReportProtocol(MifareWriterKeyInformation key);
    ~MifareWriterChangeKeyWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the reader acknowledged with error code 0.
    void ValidateResponse() const;

private:
    MifareWriterKeyInformation key_;
};

} // namespace VelProtocol
