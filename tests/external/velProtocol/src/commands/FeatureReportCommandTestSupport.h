#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedTransport.h"
#include "commands/Command.h"
#include "commands/ProtocolException.h"

namespace FeatureReportCommandTest {

using Bytes = std::vector<uint8_t>;
using VelTestSupport::ScriptedTransport;

/// An 8-byte phrase or reply: the given bytes, zero-filled.
inline Bytes P(std::vector<uint8_t> bytes)
{
    bytes.resize(8, 0x00);
    return bytes;
}

/// Arguments in, phrases out: the command is executed against the queued
/// replies and must send exactly `phrases` and read `receives` replies.
struct PhraseCase {
    char const* name;
    std::function<std::unique_ptr<VelProtocol::Command>()> make;
    std::vector<Bytes> replies;
    std::vector<Bytes> phrases;
    size_t receives;
};

/// Replies in, failure out: `run` builds the command, executes it over the
/// transport (or not, to leave it without replies) and calls its checks.
struct FailureCase {
    char const* name;
    std::vector<Bytes> replies;
    std::function<void(ScriptedTransport&)> run;
    char const* file;
    char const* function;
    int line;
    std::string message;
};

/// Replies in, result out: `run` executes and checks the result itself.
struct ResultCase {
    char const* name;
    std::vector<Bytes> replies;
    std::function<void(ScriptedTransport&)> run;
};

inline void RunPhraseCase(PhraseCase const& c)
{
    SCOPED_TRACE(c.name);
    ScriptedTransport transport;
    transport.QueueReplies(c.replies);
    std::unique_ptr<VelProtocol::Command> command = c.make();
    command->Execute(transport);
    auto const sent = transport.Transmitted();
    std::vector<Bytes> data;
    for (auto const& payload : sent) {
        data.push_back(payload.data);
        EXPECT_EQ(payload.reportType, 3);
        EXPECT_EQ(payload.length, payload.data.size());
    }
    EXPECT_EQ(data, c.phrases);
    EXPECT_EQ(transport.ReceiveLengths().size(), c.receives);
    for (uint16_t length : transport.ReceiveLengths()) {
        EXPECT_EQ(length, 8);
    }
}

inline void RunFailureCase(FailureCase const& c)
{
    SCOPED_TRACE(c.name);
    ScriptedTransport transport;
    transport.QueueReplies(c.replies);
    try {
        c.run(transport);
        ADD_FAILURE() << "no exception";
    } catch (VelProtocol::ProtocolException const& error) {
        EXPECT_EQ(error.GetMessage(), c.message);
        EXPECT_EQ(error.GetFile(), c.file);
        EXPECT_EQ(error.GetFunction(), c.function);
        EXPECT_EQ(error.GetLine(), c.line);
        EXPECT_EQ(error.GetExceptionType(), "OrvantaException");
    }
}

inline void RunResultCase(ResultCase const& c)
{
    SCOPED_TRACE(c.name);
    ScriptedTransport transport;
    transport.QueueReplies(c.replies);
    c.run(transport);
}

/// The message of the shared short-reply check for a command.
inline std::string ShortReply(std::string const& file, size_t expected, size_t received)
{
    return "Response received for " + file + " is too short: expected " + std::to_string(expected) +
           " bytes, received " + std::to_string(received);
}

inline std::string NoReply(std::string const& file)
{
    return "No response has been received for " + file;
}

} // namespace FeatureReportCommandTest
