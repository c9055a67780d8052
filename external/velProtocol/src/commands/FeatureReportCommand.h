#pragma once

#include <cstdint>

#include "commands/Command.h"

namespace VelProtocol {

/// Base of the FeatureReport commands that share its reply size: every
/// FeatureReport reply is one 8-byte feature report.
class FeatureReportCommand : public Command {
public:
    ~FeatureReportCommand() override;

    /// 8.
    uint16_t GetResponsePhraseSize() const override;
};

} // namespace VelProtocol
