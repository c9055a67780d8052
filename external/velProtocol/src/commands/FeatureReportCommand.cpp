/*
 * Supplies the fixed eight-byte reply size that FeatureReport commands inherit.
 */
#include "commands/FeatureReportCommand.h"

namespace VelProtocol {

FeatureReportCommand::~FeatureReportCommand() = default;

uint16_t FeatureReportCommand::GetResponsePhraseSize() const
{
    return 8;
}

} // namespace VelProtocol
