#pragma once

#include <cstdint>

#include "FirmwareVersions.h"
#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads a secure-access module's firmware version (SAM kind 0 HID SE, 1 NXP,
/// 3 FeliCa) and decodes the one reply three ways: in order into the HID SE
/// and the NXP results, reversed into the FeliCa result. FeatureReport only;
/// Kly36 and SerialBinary refuse.
class GetSamFirmwareVersionVisitor final : public CommandVisitor {
public:
    explicit GetSamFirmwareVersionVisitor(uint8_t samKind);
    ~GetSamFirmwareVersionVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    HidSeSamFirmwareVersion GetHidSeSamFirmwareVersion() const;
    NxpSamFirmwareVersion GetNxpSamFirmwareVersion() const;
    FelicaSamFirmwareVersion GetFelicaSamFirmwareVersion() const;

private:
    uint8_t samKind_;
    HidSeSamFirmwareVersion hidSeVersion_{};
    NxpSamFirmwareVersion nxpVersion_{};
    FelicaSamFirmwareVersion felicaVersion_{};
};

} // namespace VelProtocol
