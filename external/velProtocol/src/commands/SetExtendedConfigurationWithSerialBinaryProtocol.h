#pragma once

#include <cstdint>
#include <vector>

#include "ExtendedConfiguration.h"
#include "HashData.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Writes the extended configuration: FA 8A 00 00 80 and the 128-byte image,
/// then FA 8A 00 01 10 with the first hash part and FA 8A 00 11 10 with the
/// second, each hash part only when it is not all zero or the enhanced
/// security firmware state is 1. Every phrase is answered 8A 90 00.
///
/// The hash phrases travel as secret payloads, so the transport logs only
/// their length.
class SetExtendedConfigurationWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    SetExtendedConfigurationWithSerialBinaryProtocol(
        VelCommon::ExtendedConfiguration const& configuration, VelCommon::HashData const& hashData);
    ~SetExtendedConfigurationWithSerialBinaryProtocol() override;

    /// True while fewer than 1 + the hash parts to send were handed out.
    bool HasCommandPhrase() const override;
    bool ExpectsResponsePhrase() const override;

    void ValidateResponse() const;

protected:
    /// Throws before anything is sent when the image is not 128 bytes.
    std::vector<uint8_t> BuildPhrase() override;
    bool IsCommandPhraseSecret() const override;

private:
    int32_t PhraseCount() const;

    std::vector<uint8_t> configuration_;
    uint8_t firstHashPart_[16] = {};
    uint8_t secondHashPart_[16] = {};
    uint8_t enhanceSecurityFirmwareState_ = 0;
    bool sendFirstHashPart_ = false;
    bool sendSecondHashPart_ = false;
};

} // namespace VelProtocol
