#pragma once

// Shared by the SerialBinary command tests of this folder: a case runs a
// command over a scripted transport and reports the first ProtocolException.

#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RecordingTimeDelay.h"
#include "ScriptedTransport.h"
#include "commands/ProtocolException.h"

namespace SerialBinaryTest {

using Bytes = std::vector<uint8_t>;
using Run = std::function<void(VelTestSupport::ScriptedTransport&)>;

/// Builds the command from the arguments and runs its exchange only.
template <class C, class... A>
Run Exchange(A... args)
{
    return [=](VelTestSupport::ScriptedTransport& transport) {
        C command(args...);
        command.Execute(transport);
    };
}

/// Builds the command, runs the exchange and the reply check, as a visitor does.
template <class C, class... A>
Run ExchangeAndCheck(A... args)
{
    return [=](VelTestSupport::ScriptedTransport& transport) {
        C command(args...);
        command.Execute(transport);
        command.ValidateResponse();
    };
}

struct Failure {
    std::string message;
    int line = 0;
    std::string function;
    std::string file;
};

inline bool operator==(Failure const& a, Failure const& b)
{
    return a.message == b.message && a.line == b.line && a.function == b.function && a.file == b.file;
}

inline std::ostream& operator<<(std::ostream& os, Failure const& f)
{
    return os << f.file << ":" << f.line << " " << f.function << ": \"" << f.message << "\"";
}

/// Runs the case over a transport answering with the replies; the failure it
/// threw, if any.
inline std::optional<Failure> RunWithReplies(
    Run const& run, std::vector<Bytes> const& replies, VelTestSupport::ScriptedTransport* used = nullptr)
{
    VelTestSupport::ScriptedTransport local(VelCommon::ProtocolType::SerialBinary);
    VelTestSupport::ScriptedTransport& transport = used != nullptr ? *used : local;
    transport.QueueReplies(replies);
    try {
        run(transport);
    } catch (VelProtocol::ProtocolException const& e) {
        return Failure{e.GetMessage(), e.GetLine(), e.GetFunction(), e.GetFile()};
    }
    return std::nullopt;
}

/// A gtest-safe test name from a case label.
inline std::string TestName(std::string const& label)
{
    std::string name;
    for (char const c : label) {
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_');
    }
    return name;
}

} // namespace SerialBinaryTest
