#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/Command.h"

namespace VelProtocol {

/// Reads the electronic serial number: 8C 05 0 to 8C 05 3, 32 bytes in four replies.
class GetESNWithFeatureReportProtocol : public Command {
public:
    GetESNWithFeatureReportProtocol();
    ~GetESNWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// All 32 reply bytes in order, zero bytes included.
    std::string GetResult() const;
};

} // namespace VelProtocol
