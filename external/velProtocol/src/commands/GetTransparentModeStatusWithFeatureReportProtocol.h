#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads the transparent mode status: 8C 00. A reader without transparent mode answers eight zero bytes.
class GetTransparentModeStatusWithFeatureReportProtocol : public FeatureReportCommand {
public:
    GetTransparentModeStatusWithFeatureReportProtocol();
    ~GetTransparentModeStatusWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless one 8-byte reply is stored.
    void ValidateResponse() const;
    /// Supported 0 for eight zero bytes, else 1 with reply bytes 2 and 3.
    TransparentModeStatusInformation GetResult() const;
};

} // namespace VelProtocol
