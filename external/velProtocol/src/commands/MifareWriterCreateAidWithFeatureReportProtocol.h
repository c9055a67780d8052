#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Creates an application on the card through the MIFARE writer: 88 81, the AID most significant byte first, the
/// fifth byte, key number and operation type as two nibbles, the key type.
class MifareWriterCreateAidWithFeatureReportProtocol : public Command {
public:
    explicit MifareWriterCreateAidWithFeatureReportProtocol(MifareWriterAidInformation aid);
    ~MifareWriterCreateAidWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the reader acknowledged with error code 0.
    void ValidateResponse() const;

private:
    MifareWriterAidInformation aid_;
};

} // namespace VelProtocol
