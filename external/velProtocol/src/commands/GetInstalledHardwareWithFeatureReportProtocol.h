#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads which modules the reader supports and has installed: 89 05. Installed flags are the bits of reply byte
/// 0, supported flags those of bytes 4 and 5.
class GetInstalledHardwareWithFeatureReportProtocol : public Command {
public:
    GetInstalledHardwareWithFeatureReportProtocol();
    ~GetInstalledHardwareWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Supported flags 1-8 from byte 4, 9-10 from bits 0-1 of byte 5, installed
    /// flags 1-8 from byte 0.
    InstalledHardwareInformation GetResult() const;
};

} // namespace VelProtocol
