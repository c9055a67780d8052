#pragma once

#include <functional>
#include <initializer_list>

#include "ProtocolCommandResult.h"
#include "ReaderCapability.h"

namespace Vel {

class ReaderCapabilityProfile;

/// Steps of the capability-checked frame after the profile has been found: the
/// trace line "AbstractReader called <name>", the capability check (a lack
/// throws ReaderException naming every missing capability, before anything is
/// sent), the body, and a failed record turned into ReaderException
/// "Operation '<name>' failed" carrying that record. Exceptions of the body
/// pass unchanged.
void ExecuteWithCapabilityCheck(ReaderCapabilityProfile const& profile, char const* operationName,
                                std::initializer_list<ReaderCapability> required,
                                std::function<ProtocolCommandResult()> const& body);

} // namespace Vel
