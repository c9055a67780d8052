#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/Command.h"

namespace VelProtocol {

/// Reads the part number: 8C 01 0 to 8C 01 2, up to 24 characters in three replies.
class GetPartNumberWithFeatureReportProtocol : public Command {
public:
    GetPartNumberWithFeatureReportProtocol();
    ~GetPartNumberWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// The reply bytes in order up to the first zero byte.
    std::string GetResult() const;
};

} // namespace VelProtocol
