/*
 * Checks how exceptions are turned into the flat VelResult record that host applications read.
 * Each table case throws one exception through a small conversion frame into a record prefilled
 * with a known pattern, then applies its expected writes to a copy of that pattern and compares
 * all bytes. This shows not only what is written but also what must stay untouched. The record has
 * two halves: block A describes the exception itself, block B the protocol failure it may carry.
 * The remaining tests look at ReaderException directly: its message suffix, its protocol getters,
 * unterminated texts and catching it by its base class.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReaderException.h"
#include "VelResult.h"
#include "commands/ProtocolException.h"
#include "reader/VelResultWriting.h"

namespace {

// Byte offsets and sizes of the record as host applications see it, spelled
// out here rather than taken from the struct so a layout slip shows.
struct Field {
    std::size_t offset;
    std::size_t size;
};
// Each offset is the previous offset plus the previous size, with no padding: 1 + 256 = 257, 257 +
// 2048 = 2305, and so on. A field that changes size moves all the fields after it.
constexpr Field kHasException{0, 1};
constexpr Field kExceptionType{1, 256};
constexpr Field kMessage{257, 2048};
constexpr Field kFile{2305, 2048};
// Starts at an odd offset, so the four bytes are not aligned. This holds only while the record is
// packed.
constexpr Field kLine{4353, 4};
constexpr Field kFunction{4357, 256};
constexpr Field kHasProtocolException{4613, 1};
constexpr Field kProtocolExceptionType{4614, 256};
constexpr Field kProtocolMessage{4870, 2048};
constexpr Field kProtocolFile{6918, 2048};
constexpr Field kProtocolLine{8966, 4};
constexpr Field kProtocolFunction{8970, 256};
// Block B begins with its own flag, so this equals the offset of kHasProtocolException.
constexpr std::size_t kBlockBStart = 4613;
// The end of the last field: 8970 + 256 = 9226.
constexpr std::size_t kRecordSize = 9226;

using Bytes = std::vector<uint8_t>;

// Every byte non-zero and differing from its neighbours, so a write that
// misses a byte or strays into the next field is seen.
Bytes PrefilledBytes()
{
    Bytes bytes(kRecordSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The remainder lies between 0 and 250, so the result lies between 1 and 251 and is never
        // zero. Index 0 gives 1, index 1 gives 8, and index 36 wraps round to 2.
        bytes[i] = static_cast<uint8_t>(1 + (i * 7) % 251);
    }
    return bytes;
}

// Models a full text write: the whole field is zeroed first, then at most size - 1 characters are
// copied, so a terminator always remains. A text of 300 characters in a 256-byte field leaves 255
// characters and one zero.
void PutText(Bytes& bytes, Field field, std::string const& text)
{
    std::size_t const length = std::min(text.size(), field.size - 1);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(field.offset),
              bytes.begin() + static_cast<std::ptrdiff_t>(field.offset + field.size), uint8_t{0});
    std::memcpy(bytes.data() + field.offset, text.data(), length);
}

void PutInt(Bytes& bytes, Field field, int32_t value)
{
    // Going through unsigned keeps the shifts well defined for negative values. The low byte goes
    // first: 412 is stored as 9C 01 00 00, and -1 as four FF bytes.
    auto const u = static_cast<uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[field.offset + i] = static_cast<uint8_t>(u >> (8 * i));
    }
}

// The expected contents of the first half. The flag is not a member, because PutBlockA sets it to
// 1 itself.
struct BlockA {
    std::string type;
    std::string message;
    std::string file;
    int32_t line;
    std::string function;
};

void PutBlockA(Bytes& bytes, BlockA const& a)
{
    bytes[kHasException.offset] = 1;
    PutText(bytes, kExceptionType, a.type);
    PutText(bytes, kMessage, a.message);
    PutText(bytes, kFile, a.file);
    PutInt(bytes, kLine, a.line);
    PutText(bytes, kFunction, a.function);
}

ProtocolCommandResult FailedProtocolRecord(std::string const& message)
{
    // Value-initialisation zeroes the record. The strncpy below relies on that: it copies at most
    // size - 1 characters, so a message that is too long still ends in a zero.
    ProtocolCommandResult record{};
    record.HasException = true;
    std::strcpy(record.ExceptionType, "OrvantaException");
    std::strncpy(record.Message, message.c_str(), sizeof record.Message - 1);
    std::strcpy(record.File, "ProtocolFacade");
    record.Line = 412;
    std::strcpy(record.Function, "GetCardReadPayload");
    return record;
}

// The conversion that the C interface makes of whatever escapes a call;
// enough of it to drive the three writers.
void RunInTestFrame(VelResult& result, std::function<void()> const& body)
{
    // The order of the handlers matters. ReaderException derives from OrvantaException and must be
    // caught first, or its protocol record would not reach block B.
    try {
        body();
    } catch (Vel::ReaderException const& e) {
        e.PopulateVelResult(result);
    } catch (OrvantaException const& e) {
        // Fills block A alone. ProtocolException also ends up here and is reported with the type
        // text "OrvantaException".
        Vel::PopulateVelResultFromException(&result, e);
    } catch (std::exception const& e) {
        // The caught exception supplies only its text, so the type, file, function and line are
        // fixed values, and the text gets a prefix naming the call.
        Vel::SetVelResult(&result, true, std::string("Standard exception in Test: ") + e.what(), "StdException",
                          "Reader_C", "ExecuteCppMethod", 97);
    }
}

// One row of the table: what is thrown, and how the prefilled bytes must look afterwards. Bytes
// that expect does not touch are required to keep their prefill.
struct ExceptionCase {
    std::string name;
    std::function<void()> thrower;
    // Applies the expected writes to the prefilled bytes.
    std::function<void(Bytes&)> expect;
};

void PrintTo(ExceptionCase const& c, std::ostream* os)
{
    *os << c.name;
}

// Without a protocol failure each text in block B is emptied by zeroing its first byte, and the
// rest of the field keeps its old contents. The line number is the exception, with all four bytes
// cleared.
void ExpectBlockBClearedOnlyAtFirstBytes(Bytes& bytes)
{
    bytes[kHasProtocolException.offset] = 0;
    bytes[kProtocolExceptionType.offset] = 0;
    bytes[kProtocolMessage.offset] = 0;
    bytes[kProtocolFile.offset] = 0;
    PutInt(bytes, kProtocolLine, 0);
    bytes[kProtocolFunction.offset] = 0;
}

// Longer than the 2048-byte text fields, so both the record's message and the result's message
// have to be cut.
std::string const kLong(3000, 'x');

std::vector<ExceptionCase> const kCases = {
    {"ReaderExceptionCarryingProtocolFailure",
     [] {
         throw Vel::ReaderException("Operation 'GetCardData' failed", FailedProtocolRecord("No card reply"), "Reader",
                                    227, "ExecuteWithCapabilityCheck");
     },
     [](Bytes& b) {
         // The protocol message appears twice: in brackets at the end of block A's message, and on
         // its own in block B.
         PutBlockA(b, {"OrvantaException", "Operation 'GetCardData' failed [Protocol Exception: No card reply]",
                       "Reader", 227, "ExecuteWithCapabilityCheck"});
         b[kHasProtocolException.offset] = 1;
         PutText(b, kProtocolExceptionType, "OrvantaException");
         PutText(b, kProtocolMessage, "No card reply");
         PutText(b, kProtocolFile, "ProtocolFacade");
         PutInt(b, kProtocolLine, 412);
         PutText(b, kProtocolFunction, "GetCardReadPayload");
     }},
    {"ReaderExceptionCarryingForeignFailureLineMinusOne",
     [] {
         ProtocolCommandResult record = FailedProtocolRecord("bad_alloc");
         // A negative line must come through as it is, and must not be taken for a missing
         // protocol record.
         record.Line = -1;
         std::strcpy(record.ExceptionType, "StdException");
         throw Vel::ReaderException("Operation 'Beep' failed", record, "Reader", 227, "ExecuteWithCapabilityCheck");
     },
     [](Bytes& b) {
         PutBlockA(b, {"OrvantaException", "Operation 'Beep' failed [Protocol Exception: bad_alloc]", "Reader", 227,
                       "ExecuteWithCapabilityCheck"});
         b[kHasProtocolException.offset] = 1;
         PutText(b, kProtocolExceptionType, "StdException");
         PutText(b, kProtocolMessage, "bad_alloc");
         PutText(b, kProtocolFile, "ProtocolFacade");
         PutInt(b, kProtocolLine, -1);
         PutText(b, kProtocolFunction, "GetCardReadPayload");
     }},
    {"ReaderExceptionWithUnflaggedRecord",
     [] {
         ProtocolCommandResult record = FailedProtocolRecord("stale text");
         // The texts are still filled in, but the flag decides: they may appear neither as a
         // suffix nor in block B.
         record.HasException = false;
         throw Vel::ReaderException("Operation 'Beep' failed", record, "Reader", 227, "ExecuteWithCapabilityCheck");
     },
     [](Bytes& b) {
         PutBlockA(b, {"OrvantaException", "Operation 'Beep' failed", "Reader", 227, "ExecuteWithCapabilityCheck"});
         ExpectBlockBClearedOnlyAtFirstBytes(b);
     }},
    {"ReaderExceptionWithoutRecord",
     [] { throw Vel::ReaderException("Reader is being destroyed", "Reader", 61, "operator()"); },
     [](Bytes& b) {
         PutBlockA(b, {"OrvantaException", "Reader is being destroyed", "Reader", 61, "operator()"});
         ExpectBlockBClearedOnlyAtFirstBytes(b);
     }},
    {"ReaderExceptionLongTextsAreCut",
     [] {
         // The temporary strings end with the throw expression, so this case also depends on the
         // exception keeping its own copies of the file and function names.
         throw Vel::ReaderException(kLong, FailedProtocolRecord(kLong), std::string(300, 'f').c_str(), 5,
                                    std::string(300, 'g').c_str());
     },
     [](Bytes& b) {
         // The message keeps its first 2047 characters, all from kLong, so the protocol suffix no
         // longer fits. The 300-character file name fits its 2048-byte field, while the function
         // name is cut to 255.
         PutBlockA(b, {"OrvantaException", kLong, std::string(300, 'f'), 5, std::string(300, 'g')});
         b[kHasProtocolException.offset] = 1;
         PutText(b, kProtocolExceptionType, "OrvantaException");
         // The protocol record itself holds at most 2047 characters.
         PutText(b, kProtocolMessage, std::string(2047, 'x'));
         PutText(b, kProtocolFile, "ProtocolFacade");
         PutInt(b, kProtocolLine, 412);
         PutText(b, kProtocolFunction, "GetCardReadPayload");
     }},
    {"OrvantaExceptionLeavesBlockB",
     [] { throw OrvantaException("Brightness setting must be between 0 and 3 inclusive", "OrvantaException", 47,
                                 "ThrowExceptionForPropertyOutOfRange"); },
     [](Bytes& b) {
         // Nothing is applied to block B, so all of its prefilled bytes must still be there
         // afterwards.
         PutBlockA(b, {"OrvantaException", "Brightness setting must be between 0 and 3 inclusive", "OrvantaException",
                       47, "ThrowExceptionForPropertyOutOfRange"});
     }},
    {"ProtocolExceptionLeavesBlockB",
     [] { throw VelProtocol::ProtocolException("Command not supported", "CommandVisitor", 30, "Visit"); },
     [](Bytes& b) { PutBlockA(b, {"OrvantaException", "Command not supported", "CommandVisitor", 30, "Visit"}); }},
    {"StandardExceptionLeavesBlockB",
     [] { throw std::runtime_error("AbstractReader instance is being destroyed"); },
     [](Bytes& b) {
         PutBlockA(b, {"StdException", "Standard exception in Test: AbstractReader instance is being destroyed",
                       "Reader_C", 97, "ExecuteCppMethod"});
     }},
};

class VelResultConversion : public ::testing::TestWithParam<ExceptionCase> {};

TEST_P(VelResultConversion, WritesBothBlocksByteForByte)
{
    Bytes const prefilled = PrefilledBytes();
    VelResult result;
    // Needs VelResult to be exactly kRecordSize bytes long, since the copy takes its length from
    // the struct and the source holds 9226 bytes.
    std::memcpy(&result, prefilled.data(), sizeof result);

    RunInTestFrame(result, GetParam().thrower);

    // Starts from the same prefill as the record, so a stray write outside the expected fields
    // counts as a difference.
    Bytes expected = prefilled;
    GetParam().expect(expected);
    Bytes actual(kRecordSize);
    std::memcpy(actual.data(), &result, kRecordSize);
    // The halves are compared separately so that a failure names the block. The loop below then
    // adds the first differing offset and stops, which avoids thousands of messages.
    EXPECT_TRUE(std::equal(actual.begin(), actual.begin() + kBlockBStart, expected.begin())) << "block A differs";
    EXPECT_TRUE(std::equal(actual.begin() + kBlockBStart, actual.end(), expected.begin() + kBlockBStart))
        << "block B differs";
    for (std::size_t i = 0; i < kRecordSize; ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "first differing byte at offset " << i;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, VelResultConversion, ::testing::ValuesIn(kCases),
                         [](auto const& info) { return info.param.name; });

TEST(ReaderException, CarriesProtocolRecordAndSuffixOnlyWhenFlagged)
{
    Vel::ReaderException const carried("Operation 'Beep' failed", FailedProtocolRecord("Timeout"), "Reader", 227,
                                       "ExecuteWithCapabilityCheck");
    EXPECT_STREQ(carried.what(), "Operation 'Beep' failed [Protocol Exception: Timeout]");
    EXPECT_EQ(carried.GetMessage(), carried.what());
    EXPECT_EQ(carried.GetExceptionType(), "OrvantaException");
    EXPECT_TRUE(carried.HasProtocolException());
    EXPECT_EQ(carried.GetProtocolMessage(), "Timeout");
    EXPECT_EQ(carried.GetProtocolFile(), "ProtocolFacade");
    EXPECT_EQ(carried.GetProtocolLine(), 412);
    EXPECT_EQ(carried.GetProtocolFunction(), "GetCardReadPayload");

    // Same texts, flag off: the suffix disappears and the protocol getters return an empty text
    // and 0 instead of the record's contents.
    ProtocolCommandResult unflagged = FailedProtocolRecord("Timeout");
    unflagged.HasException = false;
    Vel::ReaderException const plain("Operation 'Beep' failed", unflagged, "Reader", 227, "Run");
    EXPECT_STREQ(plain.what(), "Operation 'Beep' failed");
    EXPECT_FALSE(plain.HasProtocolException());
    EXPECT_EQ(plain.GetProtocolMessage(), "");
    EXPECT_EQ(plain.GetProtocolLine(), 0);
}

TEST(ReaderException, UnterminatedProtocolTextsAreReadWithinTheirFields)
{
    ProtocolCommandResult record{};
    record.HasException = true;
    // Fills the fields to the last byte, leaving no terminator. Reading them as C strings would
    // run on into the next field, so the getters have to stop at 256 and 2048 characters.
    std::memset(record.ExceptionType, 'T', sizeof record.ExceptionType);
    std::memset(record.Message, 'M', sizeof record.Message);
    std::memset(record.File, 'F', sizeof record.File);
    std::memset(record.Function, 'N', sizeof record.Function);
    Vel::ReaderException const e("failed", record, "Reader", 1, "Run");
    EXPECT_EQ(e.GetProtocolExceptionType(), std::string(256, 'T'));
    EXPECT_EQ(e.GetProtocolMessage(), std::string(2048, 'M'));
    EXPECT_EQ(e.GetProtocolFile(), std::string(2048, 'F'));
    EXPECT_EQ(e.GetProtocolFunction(), std::string(256, 'N'));

    // The result's fields have the same sizes but must end in a zero, so one character is lost in
    // each: 2048 becomes 2047 and 256 becomes 255.
    VelResult result{};
    e.PopulateVelResult(result);
    EXPECT_EQ(std::string(result.ProtocolMessage), std::string(2047, 'M'));
    EXPECT_EQ(std::string(result.ProtocolExceptionType), std::string(255, 'T'));
}

TEST(ReaderException, IsCaughtAsTheFamilyBase)
{
    try {
        throw Vel::ReaderException("Reader is being destroyed", "Reader", 83, "operator()");
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetLine(), 83);
        // Catching by reference keeps the thrown object whole, so its real type can still be
        // recovered from the base.
        EXPECT_NE(dynamic_cast<Vel::ReaderException const*>(&e), nullptr);
        return;
    }
    FAIL() << "not caught as OrvantaException";
}

} // namespace
