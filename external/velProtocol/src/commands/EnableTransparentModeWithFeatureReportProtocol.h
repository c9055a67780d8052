#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"

namespace VelProtocol {

/// Switches transparent mode on or off: 8C 80 e. A reader without transparent mode answers eight zero bytes.
class EnableTransparentModeWithFeatureReportProtocol : public FeatureReportCommand {
public:
    explicit EnableTransparentModeWithFeatureReportProtocol(uint8_t enable);
    ~EnableTransparentModeWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the reader acknowledged with 8C 80 e and zeros.
    void ValidateResponse() const;

private:
    uint8_t enable_;
};

} // namespace VelProtocol
