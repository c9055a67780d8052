#pragma once

#include <cstdint>
#include <vector>

#include "ExtendedConfiguration.h"
#include "FieldSeparatorDataHeader.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads the extended configuration in two phrases: FA 0A 00 00 08 for the
/// data header (0A, 8 bytes, 90 00), then FA 0A 00 00 m for the image, m the
/// header's storage size in bytes (0A, 128 bytes, 90 00). The header is checked
/// as soon as it arrives, so a bad one ends the exchange before the second
/// phrase.
class GetExtendedConfigurationWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetExtendedConfigurationWithSerialBinaryProtocol();
    ~GetExtendedConfigurationWithSerialBinaryProtocol() override;

    bool HasCommandPhrase() const override;
    /// The first reply is the header: checked and kept, not stored. Later
    /// replies are stored.
    void AddResponsePhrase(std::vector<uint8_t> const& response) override;
    bool ExpectsResponsePhrase() const override;

    void ValidateResponse() const;
    /// The configuration decoded from the 128 image bytes of the data reply.
    VelCommon::ExtendedConfiguration GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    void validateAndParseHeaderResponse(std::vector<uint8_t> const& response);
    /// Image bytes the reader holds: the storage size in units of 8 bytes.
    size_t ImageSize() const;

    VelCommon::FieldSeparatorDataHeader header_{};
};

} // namespace VelProtocol
