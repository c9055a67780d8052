#pragma once

#include <cstdint>
#include <vector>

#include "ExtendedConfiguration.h"
#include "FieldSeparatorDataHeader.h"
#include "commands/FeatureReportCommand.h"

namespace VelProtocol {

/// Reads the extended configuration: 85 i 00 10 for pages i = 0, 1, ...; the first reply is the configuration
/// header, checked as it arrives, whose storage size gives the number of pages.
class GetExtendedConfigurationWithFeatureReportProtocol : public FeatureReportCommand {
public:
    GetExtendedConfigurationWithFeatureReportProtocol();
    ~GetExtendedConfigurationWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless one 8-byte reply arrived per storage page.
    void ValidateResponse() const;
    /// The configuration decoded from all replies in order.
    VelCommon::ExtendedConfiguration GetResult() const;
    /// Decodes the header from the first reply and refuses one that does not
    /// describe a 16-page configuration.
    void validateAndParseHeaderResponse(std::vector<uint8_t> const& phrase);

private:
    VelCommon::FieldSeparatorDataHeader header_{};
};

} // namespace VelProtocol
