// The C frame: what each outcome of a body leaves in both blocks of a
// VelResult, compared byte for byte with records built here by hand.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "OrvantaException.h"
#include "ProtocolCommandResult.h"
#include "ReaderException.h"
#include "VelResult.h"
#include "reader/ExecutionHelpers.h"

namespace {

// A nonzero fill, so that a byte the frame leaves alone can be told from one it sets to zero.
constexpr unsigned char kFill = 0xA5;

VelResult Prefilled()
{
    VelResult record;
    // Filling by memset also covers any padding between the fields, which the later byte
    // comparison reads too.
    std::memset(&record, kFill, sizeof record);
    return record;
}

template <std::size_t N>
void Text(char (&field)[N], std::string const& text)
{
    // The expected field is zero to its end, so the frame must clear the whole field and not just
    // end the text.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Fills the first block only. The second keeps its 0xA5 bytes unless the case changes them itself.
void BlockA(VelResult& record, uint8_t has, std::string const& type, std::string const& message,
            std::string const& file, int32_t line, std::string const& function)
{
    record.HasException = has;
    Text(record.ExceptionType, type);
    Text(record.Message, message);
    Text(record.File, file);
    record.Line = line;
    Text(record.Function, function);
}

ProtocolCommandResult ProtocolFailure()
{
    ProtocolCommandResult failure;
    // Clearing first leaves zeros behind the short texts copied below.
    std::memset(&failure, 0, sizeof failure);
    failure.HasException = true;
    std::strcpy(failure.ExceptionType, "ProtocolException");
    std::strcpy(failure.Message, "Reader answered with an error status");
    std::strcpy(failure.File, "ProtocolFacade");
    failure.Line = 321;
    std::strcpy(failure.Function, "GetCardReadPayload");
    return failure;
}

struct FrameCase {
    char const* name;
    bool withReturn;
    std::function<void()> body; // throws the outcome, or returns for success
    std::function<void(VelResult&)> expect; // turns the prefilled record into the expected one
};

void PrintTo(FrameCase const& frameCase, std::ostream* os)
{
    *os << frameCase.name;
}

// Builds six outcomes for each of the two frames, twelve cases in all. The suffix WithReturn keeps
// their names unique.
std::vector<FrameCase> Cases()
{
    std::vector<FrameCase> cases;
    for (bool const withReturn : {false, true}) {
        std::string const frame = withReturn ? "ExecuteCppMethodWithReturn" : "ExecuteCppMethod";
        // The Line values expected when the frame itself fills in the location. They are compared
        // exactly, so they must stay equal to what each frame writes.
        int32_t const reset = withReturn ? 113 : 75;
        int32_t const standard = withReturn ? 134 : 97;
        int32_t const unknown = withReturn ? 142 : 104;
        // Success is not an untouched record: the flag and the texts are cleared, while file, line
        // and function name the frame. The second block stays as it was.
        cases.push_back({withReturn ? "SuccessWithReturn" : "Success", withReturn, [] {},
                         [=](VelResult& r) { BlockA(r, 0, "", "", "Reader_C", reset, frame); }});
        // The protocol text appears twice, in brackets at the end of the first block's message and
        // alone in the second block. The type reads OrvantaException although a ReaderException
        // was thrown.
        cases.push_back({withReturn ? "ReaderExceptionWithProtocolWithReturn" : "ReaderExceptionWithProtocol",
                         withReturn,
                         [] {
                             throw Vel::ReaderException("Operation 'GetCardData' failed", ProtocolFailure(),
                                                        "ExecutionHelpers", 169, "ExecuteWithCapabilityCheck");
                         },
                         [](VelResult& r) {
                             BlockA(r, 1, "OrvantaException",
                                    "Operation 'GetCardData' failed [Protocol Exception: Reader answered with an "
                                    "error status]",
                                    "ExecutionHelpers", 169, "ExecuteWithCapabilityCheck");
                             r.HasProtocolException = 1;
                             Text(r.ProtocolExceptionType, "ProtocolException");
                             Text(r.ProtocolMessage, "Reader answered with an error status");
                             Text(r.ProtocolFile, "ProtocolFacade");
                             r.ProtocolLine = 321;
                             Text(r.ProtocolFunction, "GetCardReadPayload");
                         }});
        cases.push_back({withReturn ? "ReaderExceptionAloneWithReturn" : "ReaderExceptionAlone", withReturn,
                         [] { throw Vel::ReaderException("Reader is being destroyed", "Reader", 61, "operator()"); },
                         [](VelResult& r) {
                             BlockA(r, 1, "OrvantaException", "Reader is being destroyed", "Reader", 61,
                                    "operator()");
                             // Block B is cleared: its flag and line, and the
                             // first byte of each text only.
                             r.HasProtocolException = 0;
                             // Text() would be wrong here, as it zeroes the whole field, while the
                             // bytes after the first must still be 0xA5.
                             r.ProtocolExceptionType[0] = 0;
                             r.ProtocolMessage[0] = 0;
                             r.ProtocolFile[0] = 0;
                             r.ProtocolLine = 0;
                             r.ProtocolFunction[0] = 0;
                         }});
        // A plain OrvantaException supplies its own location and leaves the second block
        // untouched, unlike a ReaderException without a protocol failure.
        cases.push_back({withReturn ? "OrvantaExceptionWithReturn" : "OrvantaException", withReturn,
                         [] { throw OrvantaException("FacDigitCount out of range", "ReaderConfiguration", 42,
                                                     "SetFacDigitCount"); },
                         [](VelResult& r) {
                             BlockA(r, 1, "OrvantaException", "FacDigitCount out of range", "ReaderConfiguration",
                                    42, "SetFacDigitCount");
                         }});
        // A standard exception carries no location, so the frame's own is used, and the message
        // gets a prefix with the operation name.
        cases.push_back({withReturn ? "StandardExceptionWithReturn" : "StandardException", withReturn,
                         [] { throw std::runtime_error("AbstractReader instance is being destroyed"); },
                         [=](VelResult& r) {
                             BlockA(r, 1, "StdException",
                                    "Standard exception in Init: AbstractReader instance is being destroyed",
                                    "Reader_C", standard, frame);
                         }});
        // An int has no message to pass on, so the text names only the operation.
        cases.push_back({withReturn ? "AnythingElseWithReturn" : "AnythingElse", withReturn, [] { throw 7; },
                         [=](VelResult& r) {
                             BlockA(r, 1, "UnknownException", "An unexpected error occurred in Init.", "Reader_C",
                                    unknown, frame);
                         }});
    }
    return cases;
}

class CFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CFrame, WritesBothBlocksExactly)
{
    FrameCase const& frameCase = GetParam();
    VelResult actual = Prefilled();
    // Both records start from the same fill, so bytes the frame should not touch must still match.
    VelResult expected = Prefilled();
    frameCase.expect(expected);
    if (frameCase.withReturn) {
        int const value = Vel::ExecuteCppMethodWithReturn<int>(&actual, "Init", [&] {
            frameCase.body();
            return 5;
        });
        // Tests for a name that begins with "Success", which covers both success cases. A failing
        // case must not be given such a name, since it would then be expected to return 5 instead
        // of 0.
        bool const succeeded = std::string(frameCase.name).rfind("Success", 0) == 0;
        EXPECT_EQ(value, succeeded ? 5 : 0);
    } else {
        Vel::ExecuteCppMethod(&actual, "Init", frameCase.body);
    }
    EXPECT_EQ(0, std::memcmp(&actual, &expected, sizeof actual))
        << "HasException " << int(actual.HasException) << " type '" << std::string(actual.ExceptionType, 40)
        << "' message '" << actual.Message << "' line " << actual.Line;
}

INSTANTIATE_TEST_SUITE_P(Outcomes, CFrame, ::testing::ValuesIn(Cases()),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(CFrameTexts, ALongMessageIsCutToItsField)
{
    VelResult record = Prefilled();
    // Of the 3000 characters 2047 are kept, and index 2047 holds the closing zero.
    std::string const message(3000, 'x');
    Vel::ExecuteCppMethod(&record, "Init", [&] { throw OrvantaException(message, "f", 1, "g"); });
    EXPECT_EQ(std::string(record.Message), std::string(2047, 'x'));
    EXPECT_EQ(record.Message[2047], '\0');
}

TEST(CFrameTexts, FallbackWriterCutsAndZeroFillsWithoutTouchingBlockB)
{
    VelResult record = Prefilled();
    std::string const longText(400, 'y');
    // The message comes before the type in this call, so the long text lands in the type field and
    // is cut there. The null file name gives an empty, zeroed field.
    Vel::WriteVelResultFallback(&record, true, "m", longText.c_str(), nullptr, 9, "f");
    VelResult expected = Prefilled();
    BlockA(expected, 1, longText, "m", "", 9, "f");
    EXPECT_EQ(0, std::memcmp(&record, &expected, sizeof record));
}

} // namespace
