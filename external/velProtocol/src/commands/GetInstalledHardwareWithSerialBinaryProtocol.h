#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads which modules the reader supports and has installed: FA 09 05 00 00.
class GetInstalledHardwareWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetInstalledHardwareWithSerialBinaryProtocol();
    ~GetInstalledHardwareWithSerialBinaryProtocol() override;
    /// True while the phrases handed out differ from the replies added.
    bool ExpectsResponsePhrase() const override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;
    /// Supported flags 1 to 8 from bits 0 to 7 of byte 6, 9 and 10 from bits 0 and 1 of byte 7,
    /// installed flags from bits 0 to 7 of byte 2.
    InstalledHardwareInformation GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
