#include "reader/ExecutionHelpers.h"

#include <fmt/format.h>

#include "ReaderCapabilityProfile.h"
#include "ReaderCapabilitySet.h"
#include "ReaderException.h"
#include "common/LogManager.h"

namespace Vel {

namespace {

auto& logger = GetLogManager(false, true);

char const kChannel[] = "READER";

// The frame runs for every capability-checked call, the poller's reads
// included: its trace line is only formatted when someone reads it.
bool TraceEnabled()
{
    return logger && logger->IsLevelEnabled(kChannel, 0);
}

} // namespace

void ExecuteWithCapabilityCheck(ReaderCapabilityProfile const& profile, char const* operationName,
                                std::initializer_list<ReaderCapability> required,
                                std::function<ProtocolCommandResult()> const& body)
{
    ReaderCapabilitySet capabilities;
    for (ReaderCapability const capability : required) {
        capabilities.WithRequiredCapability(capability);
    }
    if (TraceEnabled()) {
        LogTrace(logger, kChannel, fmt::format("AbstractReader called {}", operationName));
    }
    if (!profile.IsCapableOf(capabilities)) {
        throw ReaderException(fmt::format("Operation '{}' requires capabilities that this reader does not support: {}",
                                          operationName,
                                          JoinReaderCapabilityNames(profile.GetUnsupportedCapabilities(capabilities))),
                              "ExecutionHelpers", 157, "ExecuteWithCapabilityCheck");
    }
    ProtocolCommandResult const result = body();
    if (result.HasException) {
        throw ReaderException(fmt::format("Operation '{}' failed", operationName), result, "ExecutionHelpers", 169,
                              "ExecuteWithCapabilityCheck");
    }
}

} // namespace Vel
