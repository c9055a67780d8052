#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"

namespace VelProtocol {

/// Makes the reader load its stored defaults: A0. The reader's answer is not read.
class LoadStoredDefaultsWithFeatureReportProtocol : public Command {
public:
    LoadStoredDefaultsWithFeatureReportProtocol();
    ~LoadStoredDefaultsWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;
};

} // namespace VelProtocol
