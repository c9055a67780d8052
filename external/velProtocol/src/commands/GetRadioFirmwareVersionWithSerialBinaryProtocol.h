#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "FirmwareVersions.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads a firmware version: FA 09 03 01 m, m the module type.
class GetRadioFirmwareVersionWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit GetRadioFirmwareVersionWithSerialBinaryProtocol(FirmwareVersionModuleType moduleType);
    ~GetRadioFirmwareVersionWithSerialBinaryProtocol() override;
    /// True while no reply was added and none is stored.
    bool ExpectsResponsePhrase() const override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;
    MicrocontrollerFirmwareVersion GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    FirmwareVersionModuleType moduleType_;
};

} // namespace VelProtocol
