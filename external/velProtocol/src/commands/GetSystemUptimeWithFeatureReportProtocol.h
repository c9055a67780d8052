#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"

namespace VelProtocol {

/// Reads the system uptime: 89 06; the uptime is reply bytes 0 to 3, little-endian.
class GetSystemUptimeWithFeatureReportProtocol : public Command {
public:
    GetSystemUptimeWithFeatureReportProtocol();
    ~GetSystemUptimeWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Reply bytes 0 to 3, little-endian; also kept in the command.
    uint32_t GetResult();

private:
    uint32_t uptime_ = 0;
};

} // namespace VelProtocol
