/*
 * Implements the range check that visitors can use for numeric settings.
 */
#include "visitors/CommandVisitor.h"

#include <locale>
#include <sstream>

#include "commands/ProtocolException.h"

namespace VelProtocol {

CommandVisitor::~CommandVisitor() = default;

void ThrowProtocolExceptionForPropertyOutOfRange(std::string const& name, int32_t value, int32_t min, int32_t max)
{
    // Both bounds belong to the range: with 1 to 5, the value 5 returns and 6 throws.
    if (value >= min && value <= max) {
        return;
    }
    std::ostringstream message;
    // Keeps digits ungrouped whatever the global locale: 1000 prints as "1000".
    message.imbue(std::locale::classic());
    message << name << " setting must be between " << min << " and " << max << " inclusive";
    throw ProtocolException(message.str(), "CommandVisitor", 46, "ThrowProtocolExceptionForPropertyOutOfRange");
}

} // namespace VelProtocol
