/*
 * Throws one exception of each kind inside ProtocolFacade::RunCheckedFacadeFunction and checks the
 * ProtocolCommandResult it returns in place of the exception. RunnerCases supplies the table, and
 * two parameterised tests run it through the void runner and through the value-returning runner,
 * so both must describe a failure alike. The separate tests at the end look at the record as raw
 * memory: zero bytes on success, zero padding and tails on failure, and texts cut to their fields.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "ProtocolCommandResult.h"
#include "ReaderDefinition.h"
#include "commands/ProtocolException.h"
#include "facade/ProtocolFacade.h"
#include "transport/TransportException.h"

namespace {

using VelProtocol::ProtocolFacade;

// Bounds the scan with strnlen, so a field filled to its last byte without a terminator is read up
// to its size and no further.
std::string Text(char const* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

// One throwing callable with the record fields it must produce.
struct RunnerCase {
    std::string name;
    std::function<void()> body;
    std::string type;
    std::string message;
    std::string file;
    // Holds -1 for exceptions that carry no source location; file and function are then "Unknown".
    int32_t line;
    std::string function;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RunnerCase; without it a failing case would be printed as raw bytes.
void PrintTo(RunnerCase const& c, std::ostream* os)
{
    *os << c.name;
}

std::string const kForeign = "Unknown exception occurred within C++ code. This is not an Orvanta exception. Message: '";

std::vector<RunnerCase> RunnerCases()
{
    // The rows follow the inheritance of the thrown type: system_error derives from runtime_error
    // and so reports StdRuntimeError, while invalid_argument, bad_alloc and bad_function_call
    // reach the general StdException. Library texts are taken from what() at run time because
    // their wording differs between standard libraries. The int has no what(), so its message has
    // no quoted part.
    return {
        {"ProtocolException", [] { throw VelProtocol::ProtocolException("Input buffer is too small to hold the result.", "ProtocolFacade", 958, "operator()"); },
         "OrvantaException", "Input buffer is too small to hold the result.", "ProtocolFacade", 958, "operator()"},
        {"TransportException", [] { throw VelTransport::TransportException("Unable to connect", "UsbHidTransport", 100, "init"); },
         "OrvantaException", "Unable to connect", "UsbHidTransport", 100, "init"},
        {"OrvantaExceptionItself", [] { throw OrvantaException("base", "Somewhere", 7, "Fn"); },
         "OrvantaException", "base", "Somewhere", 7, "Fn"},
        {"RuntimeError", [] { throw std::runtime_error("hid failed"); },
         "StdRuntimeError", kForeign + "hid failed'", "Unknown", -1, "Unknown"},
        {"SystemErrorIsARuntimeError", [] { throw std::system_error(std::make_error_code(std::errc::io_error), "port"); },
         "StdRuntimeError", kForeign + std::system_error(std::make_error_code(std::errc::io_error), "port").what() + "'", "Unknown", -1, "Unknown"},
        {"InvalidArgument", [] { throw std::invalid_argument("Invalid source and destination combination"); },
         "StdException", kForeign + "Invalid source and destination combination'", "Unknown", -1, "Unknown"},
        {"BadAlloc", [] { throw std::bad_alloc(); },
         "StdException", kForeign + std::bad_alloc().what() + "'", "Unknown", -1, "Unknown"},
        {"EmptyFunction", std::function<void()>(),
         "StdException", kForeign + std::bad_function_call().what() + "'", "Unknown", -1, "Unknown"},
        {"Integer", [] { throw 42; },
         "UnknownException", "Unknown exception occurred within C++ code. Exception does not derive from std::exception", "Unknown", -1, "Unknown"},
    };
}

class CheckedRunnerTable : public ::testing::TestWithParam<RunnerCase> {};

TEST_P(CheckedRunnerTable, DescribesTheFailureByKind)
{
    RunnerCase const& c = GetParam();
    ProtocolCommandResult const r = ProtocolFacade::RunCheckedFacadeFunction(c.body);
    EXPECT_TRUE(r.HasException);
    EXPECT_EQ(Text(r.ExceptionType, sizeof r.ExceptionType), c.type);
    EXPECT_EQ(Text(r.Message, sizeof r.Message), c.message);
    EXPECT_EQ(Text(r.File, sizeof r.File), c.file);
    EXPECT_EQ(r.Line, c.line);
    EXPECT_EQ(Text(r.Function, sizeof r.Function), c.function);
}

TEST_P(CheckedRunnerTable, ValueVariantDescribesTheSameAndLeavesTheOutput)
{
    RunnerCase const& c = GetParam();
    // An empty body stays empty, so the runner itself is handed an empty std::function<int()>
    // instead of a lambda that calls one.
    std::function<int()> body;
    if (c.body) {
        body = [f = c.body] { f(); return 5; };
    }
    // 77 differs from both the 5 the body would return and a zero reset, so either kind of write
    // would show.
    int output = 77;
    ProtocolCommandResult const r = ProtocolFacade::RunCheckedFacadeFunction<int>(body, output);
    EXPECT_EQ(output, 77);
    EXPECT_EQ(Text(r.ExceptionType, sizeof r.ExceptionType), c.type);
    EXPECT_EQ(Text(r.Message, sizeof r.Message), c.message);
    EXPECT_EQ(r.Line, c.line);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, CheckedRunnerTable, ::testing::ValuesIn(RunnerCases()),
                         [](::testing::TestParamInfo<RunnerCase> const& info) { return info.param.name; });

TEST(CheckedRunnerTest, SuccessIsAllZeroBytesPaddingIncluded)
{
    ProtocolCommandResult const r = ProtocolFacade::RunCheckedFacadeFunction([] {});
    // Comparing with memcmp takes in the bytes between fields, which a field-by-field check would
    // miss.
    unsigned char zeros[sizeof(ProtocolCommandResult)] = {};
    EXPECT_EQ(std::memcmp(&r, zeros, sizeof zeros), 0);

    int output = 0;
    ProtocolCommandResult const v = ProtocolFacade::RunCheckedFacadeFunction<int>([] { return 9; }, output);
    EXPECT_EQ(output, 9);
    EXPECT_EQ(std::memcmp(&v, zeros, sizeof zeros), 0);
}

TEST(CheckedRunnerTest, FailureRecordHasZeroPaddingAndZeroTails)
{
    ProtocolCommandResult const r = ProtocolFacade::RunCheckedFacadeFunction([] { throw std::runtime_error("x"); });
    // Padding has no member name, so it is reached by offset. The offsets depend on the record's
    // layout: adding or resizing a field moves them.
    auto const* bytes = reinterpret_cast<unsigned char const*>(&r);
    EXPECT_EQ(bytes[4353], 0);
    EXPECT_EQ(bytes[4354], 0);
    EXPECT_EQ(bytes[4355], 0);
    // Nothing after the texts' terminators.
    for (size_t i = std::strlen(r.Message); i < sizeof r.Message; ++i) {
        // The first index checked is the terminator itself, and the loop runs to the end of the
        // 2048-byte field.
        ASSERT_EQ(r.Message[i], '\0') << i;
    }
}

TEST(CheckedRunnerTest, LongTextsAreCutAtTheFieldLimitAndTerminated)
{
    std::string const message(3000, 'm');
    // At 400 characters the name fits in File but not in Function, so one string shows both an
    // uncut and a cut field.
    std::string const name(400, 'f');
    ProtocolCommandResult const r = ProtocolFacade::RunCheckedFacadeFunction(
        [&] { throw VelProtocol::ProtocolException(message, name.c_str(), 1, name.c_str()); });
    EXPECT_EQ(std::string(r.Message), message.substr(0, 2047));
    EXPECT_EQ(std::string(r.File), name);
    EXPECT_EQ(std::string(r.Function), name.substr(0, 255));

    // The fixed prefix counts towards the 2047 characters, so fewer than 2047 of the r's survive
    // and the closing quote is lost.
    std::string const foreign(3000, 'r');
    ProtocolCommandResult const s = ProtocolFacade::RunCheckedFacadeFunction([&] { throw std::runtime_error(foreign); });
    EXPECT_EQ(std::string(s.Message), (kForeign + foreign).substr(0, 2047));
}

} // namespace
