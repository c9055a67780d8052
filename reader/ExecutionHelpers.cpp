/*
 * Runs reader operations behind a capability check and offers an allocation-free way to fill a
 * VelResult. The check turns both a missing capability and a failed command record into
 * ReaderException, so callers have a single failure path. The fallback writers cut texts to the
 * size of each field and leave no byte of it unset.
 */
#include "reader/ExecutionHelpers.h"

#include <cstring>

#include <fmt/format.h>

#include "ReaderCapabilityProfile.h"
#include "ReaderCapabilitySet.h"
#include "ReaderException.h"
#include "common/LogManager.h"

namespace Vel {

namespace {

auto& logger = GetLogManager(false, true);

char const kChannel[] = "READER";

} // namespace

void ExecuteWithCapabilityCheck(ReaderCapabilityProfile const& profile, char const* operationName,
                                std::initializer_list<ReaderCapability> required,
                                std::function<ProtocolCommandResult()> const& body)
{
    ReaderCapabilitySet capabilities;
    for (ReaderCapability const capability : required) {
        capabilities.WithRequiredCapability(capability);
    }
    // Traced before the check, so a refused operation also shows up in the log.
    LogTrace(logger, kChannel, fmt::format("AbstractReader called {}", operationName));
    if (!profile.IsCapableOf(capabilities)) {
        throw ReaderException(fmt::format("Operation '{}' requires capabilities that this reader does not support: {}",
                                          operationName,
                                          JoinReaderCapabilityNames(profile.GetUnsupportedCapabilities(capabilities))),
                              "ExecutionHelpers", 157, "ExecuteWithCapabilityCheck");
    }
    // Reached only when the check has passed; an empty body would throw std::bad_function_call
    // here.
    ProtocolCommandResult const result = body();
    if (result.HasException) {
        throw ReaderException(fmt::format("Operation '{}' failed", operationName), result, "ExecutionHelpers", 169,
                              "ExecuteWithCapabilityCheck");
    }
}

namespace {

// Copies at most size - 1 bytes and zero-fills the rest of the field.
void CopyFixedText(char* field, std::size_t size, char const* text) noexcept
{
    std::size_t const length = text != nullptr ? strnlen(text, size - 1) : 0;
    if (length != 0) {
        std::memcpy(field, text, length);
    }
    // Since length is at most size - 1, this writes at least the terminating zero, and it also
    // clears text left by an earlier result.
    std::memset(field + length, 0, size - length);
}

} // namespace

void WriteVelResultFallback(VelResult* result, bool hasException, char const* message, char const* exceptionType,
                            char const* file, int32_t line, char const* function) noexcept
{
    // Without a record there is nowhere to report to, so the call does nothing.
    if (result == nullptr) {
        return;
    }
    result->HasException = hasException ? 1 : 0;
    CopyFixedText(result->Message, sizeof result->Message, message);
    CopyFixedText(result->ExceptionType, sizeof result->ExceptionType, exceptionType);
    CopyFixedText(result->File, sizeof result->File, file);
    result->Line = line;
    CopyFixedText(result->Function, sizeof result->Function, function);
}

void SetVelResultArgumentError(VelResult* result, char const* message, int32_t line, char const* function) noexcept
{
    // Fixed texts only, so this cannot fail and needs no allocation.
    WriteVelResultFallback(result, true, message, "", kReaderCFile, line, function);
}

} // namespace Vel
