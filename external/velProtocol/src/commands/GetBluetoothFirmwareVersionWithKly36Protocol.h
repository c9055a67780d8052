#pragma once

#include <cstdint>
#include <vector>

#include "commands/Kly36Command.h"
#include "FirmwareVersions.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads the Bluetooth module's firmware version: "QSX05". The reply echoes
/// "SX05" and carries two 4-byte version numbers at bytes 5 to 12.
class GetBluetoothFirmwareVersionWithKly36Protocol : public Kly36Command {
public:
    /// The module type only travels into the result; the request names no module.
    explicit GetBluetoothFirmwareVersionWithKly36Protocol(FirmwareVersionModuleType moduleType);
    ~GetBluetoothFirmwareVersionWithKly36Protocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws ProtocolException unless the reply is a whole version reply.
    void ValidateResponse() const;
    /// The version from the reply. Checks the reply first (as ValidateResponse),
    /// so an error packet or a cut reply is never decoded into a version.
    BluetoothFirmwareVersion GetResult() const;

private:
    FirmwareVersionModuleType moduleType_;
};

} // namespace VelProtocol
