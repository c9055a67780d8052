#pragma once

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "FirmwareVersions.h"
#include "OrvantaException.h"
#include "commands/Command.h"
#include "support/FuzzInput.h"
#include "support/FuzzTransport.h"

namespace VelFuzz {

/// Runs `action`; a failure of the library's own family (a refused reply, a
/// failing transport) and the end of the scripted replies are expected
/// outcomes. Anything else escapes and is reported by the fuzzer.
template <class F>
void ExpectingLibraryFailures(F&& action)
{
    try {
        action();
    } catch (OrvantaException const& e) {
        // The message must be readable whatever reply caused it.
        (void)e.what();
        (void)e.GetMessage().size();
    } catch (RepliesExhausted const&) {
    } catch (std::invalid_argument const&) {
        // The documented refusal of argument combinations a command does not
        // offer (the harness builds commands from arbitrary arguments).
    }
}

namespace detail {

#define VELFUZZ_DETECT(Name, expression)                                                                         \
    template <class T, class = void>                                                                             \
    struct Name : std::false_type {};                                                                            \
    template <class T>                                                                                           \
    struct Name<T, std::void_t<decltype(expression)>> : std::true_type {};

VELFUZZ_DETECT(HasValidateResponse, std::declval<T&>().ValidateResponse())
VELFUZZ_DETECT(HasGetResult, std::declval<T&>().GetResult())
VELFUZZ_DETECT(HasParseResult, std::declval<T&>().ParseResult())
VELFUZZ_DETECT(HasGetBitCount, std::declval<T&>().GetBitCount())
VELFUZZ_DETECT(HasFelicaSamResult, std::declval<T&>().GetFelicaSamResult())
VELFUZZ_DETECT(HasSamResult, std::declval<T&>().GetSamResult(std::declval<VelProtocol::NxpSamFirmwareVersion&>(),
                                                             std::declval<VelProtocol::HidSeSamFirmwareVersion&>()))
#undef VELFUZZ_DETECT

// Touches every byte of a result so that a value built from memory it does
// not own is seen by the sanitizers.
template <class R>
void Consume(R const& result)
{
    if constexpr (std::is_same_v<R, std::string>) {
        volatile size_t sum = 0;
        for (char const c : result) {
            sum = sum + static_cast<unsigned char>(c);
        }
    } else if constexpr (std::is_trivially_copyable_v<R>) {
        unsigned char bytes[sizeof(R)];
        std::memcpy(bytes, &result, sizeof(R));
        volatile unsigned sum = 0;
        for (unsigned char const b : bytes) {
            sum = sum + b;
        }
    } else {
        for (auto const& element : result) {
            Consume(element);
        }
    }
}
} // namespace detail

/// Every check and getter the command offers, each on its own (a getter
/// may be called without its check having passed, as a careless caller
/// would).
template <class C>
void RunChecksAndGetters(C& command)
{
    using namespace detail;
    (void)command.GetResponsePhraseCount();
    if constexpr (HasValidateResponse<C>::value) {
        ExpectingLibraryFailures([&] { command.ValidateResponse(); });
    }
    if constexpr (HasGetResult<C>::value) {
        ExpectingLibraryFailures([&] { Consume(command.GetResult()); });
    }
    if constexpr (HasParseResult<C>::value) {
        ExpectingLibraryFailures([&] { Consume(command.ParseResult()); });
    }
    if constexpr (HasGetBitCount<C>::value) {
        ExpectingLibraryFailures([&] { Consume(command.GetBitCount()); });
    }
    if constexpr (HasFelicaSamResult<C>::value) {
        ExpectingLibraryFailures([&] { Consume(command.GetFelicaSamResult()); });
    }
    if constexpr (HasSamResult<C>::value) {
        ExpectingLibraryFailures([&] {
            VelProtocol::NxpSamFirmwareVersion nxp;
            VelProtocol::HidSeSamFirmwareVersion hidSe;
            command.GetSamResult(nxp, hidSe);
            Consume(nxp);
            Consume(hidSe);
        });
    }
}

/// Builds the command (a refused argument ends the run), executes it over
/// the transport and then runs its checks and getters, also after an
/// exchange that failed midway, and once more after `Reset`.
template <class C, class... Args>
void RunCommand(FuzzTransport& transport, Args&&... args)
{
    std::unique_ptr<C> command;
    ExpectingLibraryFailures([&] { command = std::make_unique<C>(std::forward<Args>(args)...); });
    if (!command) {
        return;
    }
    ExpectingLibraryFailures([&] { command->Execute(transport); });
    RunChecksAndGetters(*command);
    // With its replies dropped, every check and getter must refuse, not read
    // what is gone.
    command->Reset();
    RunChecksAndGetters(*command);
}

/// One entry of a command table.
struct CommandEntry {
    char const* name;
    void (*run)(FuzzInput& input, FuzzTransport& transport);
};

/// The fuzz input's first byte picks the entry; the rest gives the
/// command's arguments and then its replies.
void RunCommandTable(std::vector<CommandEntry> const& table, VelCommon::ProtocolType protocolType,
                     uint8_t const* data, size_t size);

} // namespace VelFuzz
