#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "OrvantaException.h"
#include "ProtocolCommandResult.h"
#include "ReaderCapability.h"
#include "ReaderException.h"
#include "VelResult.h"
#include "reader/VelResultWriting.h"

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

// ---- The frame of the exported C functions ----------------------------------------------

namespace Vel {

/// The C interface's own source file name, as every record it writes names it.
inline constexpr char kReaderCFile[] = "Reader_C";

/// Writes block A without allocating and without throwing: the last resort of
/// the C frame when building a message failed (out of memory). Null texts
/// count as empty.
void WriteVelResultFallback(VelResult* result, bool hasException, char const* message, char const* exceptionType,
                            char const* file, int32_t line, char const* function) noexcept;

/// Writes a failed argument check into block A (empty type, file Reader_C, the
/// check's line, the exported function's name); block B is not touched.
void SetVelResultArgumentError(VelResult* result, char const* message, int32_t line, char const* function) noexcept;

namespace detail {

/// The frame's reset and conversion, shared by both forms; resetLine and the
/// two failure lines differ between them. Runs body; nothing escapes.
template <typename Body>
void RunCFrame(VelResult* result, char const* methodLabel, char const* frameName, int32_t resetLine,
               int32_t standardLine, int32_t unknownLine, Body&& body) noexcept
{
    try {
        SetVelResult(result, false, std::string(), std::string(), kReaderCFile, frameName, resetLine);
        std::forward<Body>(body)();
    } catch (ReaderException const& exception) {
        try {
            exception.PopulateVelResult(*result);
        } catch (...) {
            WriteVelResultFallback(result, true, "Failed to report a reader exception.", "OrvantaException",
                                   kReaderCFile, resetLine, frameName);
        }
    } catch (OrvantaException const& exception) {
        try {
            PopulateVelResultFromException(result, exception);
        } catch (...) {
            WriteVelResultFallback(result, true, "Failed to report an exception.", "OrvantaException", kReaderCFile,
                                   resetLine, frameName);
        }
    } catch (std::exception const& exception) {
        try {
            SetVelResult(result, true, fmt::format("Standard exception in {}: {}", methodLabel, exception.what()),
                         "StdException", kReaderCFile, frameName, standardLine);
        } catch (...) {
            WriteVelResultFallback(result, true, "Standard exception.", "StdException", kReaderCFile, standardLine,
                                   frameName);
        }
    } catch (...) {
        try {
            SetVelResult(result, true, fmt::format("An unexpected error occurred in {}.", methodLabel),
                         "UnknownException", kReaderCFile, frameName, unknownLine);
        } catch (...) {
            WriteVelResultFallback(result, true, "An unexpected error occurred.", "UnknownException", kReaderCFile,
                                   unknownLine, frameName);
        }
    }
}

} // namespace detail

/// The frame of an exported C function without a result, run after its
/// argument checks: resets block A (file Reader_C, line 75, function
/// "ExecuteCppMethod"), runs body and turns whatever it throws into the
/// record: a ReaderException fills both blocks, any other exception of the
/// library's family block A with its own texts, a standard exception
/// "Standard exception in <label>: <what>" (line 97), anything else "An
/// unexpected error occurred in <label>." (line 104). Block B is written only
/// for a ReaderException. Nothing escapes.
template <typename Body>
void ExecuteCppMethod(VelResult* result, char const* methodLabel, Body&& body) noexcept
{
    detail::RunCFrame(result, methodLabel, "ExecuteCppMethod", 75, 97, 104, std::forward<Body>(body));
}

/// As ExecuteCppMethod for the functions that return a value (reset line 113,
/// failure lines 134 and 142, function "ExecuteCppMethodWithReturn"): returns
/// what body returned, or a value-initialised T (the null handle, 0) when it
/// threw.
template <typename T, typename Body>
T ExecuteCppMethodWithReturn(VelResult* result, char const* methodLabel, Body&& body) noexcept
{
    T value{};
    detail::RunCFrame(result, methodLabel, "ExecuteCppMethodWithReturn", 113, 134, 142,
                      [&value, &body]() { value = std::forward<Body>(body)(); });
    return value;
}

} // namespace Vel
