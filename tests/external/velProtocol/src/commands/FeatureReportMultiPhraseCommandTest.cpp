/*
 * Tests the commands that exchange several feature-report phrases, by running them over a scripted
 * transport that hands out queued replies and records what was sent. Tables of phrase, failure and
 * result cases are built at static initialization, and short TEST bodies loop over them through
 * the Run helpers. The usual path is to queue replies, call Execute, optionally call
 * ValidateResponse, then call GetResult, with cases that leave out a step to show which check
 * still catches the bad reply. Separate tests cover the 256-page limit and the extended
 * configuration commands, which share one 128-byte image.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FeatureReportCommandTestSupport.h"
#include "ExtendedConfiguration.h"
#include "HashData.h"
#include "ProtocolTypes.h"
#include "commands/GetCardAnalyzerDataWithFeatureReportProtocol.h"
#include "commands/GetCardDataWithFeatureReportProtocol.h"
#include "commands/GetESNWithFeatureReportProtocol.h"
#include "commands/GetExtendedConfigurationWithFeatureReportProtocol.h"
#include "commands/GetPartNumberWithFeatureReportProtocol.h"
#include "commands/GetQueuedIdWithFeatureReportProtocol.h"
#include "commands/GetStringWithFeatureReportProtocol.h"
#include "commands/GetSupportedCardsWithFeatureReportProtocol.h"
#include "commands/SetExtendedConfigurationWithFeatureReportProtocol.h"

namespace {

using namespace FeatureReportCommandTest;
using namespace VelProtocol;

// Defers construction: the arguments are copied into the closure, and a new command is built on
// each call. A table row can therefore be created at static initialization while its command
// starts fresh when the case runs.
template <class C, class... A>
std::function<std::unique_ptr<Command>()> Make(A... args)
{
    // The capture must be by value, because the parameters of Make are gone by the time the row is
    // run.
    return [=]() { return std::unique_ptr<Command>(new C(args...)); };
}

// The records are value-initialized. The card analyzer command takes its card count separately, so
// a row can pass a count of 2 with Records(1) to reach the missing-record check.
std::vector<CardAnalyzerData> Records(size_t count)
{
    return std::vector<CardAnalyzerData>(count);
}

// The characters of a literal, embedded zero bytes included.
template <size_t N>
Bytes Text(char const (&text)[N])
{
    // N counts the terminating zero the compiler adds, hence N - 1. The length comes from the
    // array type and not from a search for a zero, so "67\0XYZWV" yields 8 bytes.
    return Bytes(text, text + N - 1);
}

// Eight bytes fit one phrase and 32 bytes take four.
auto const kSize1 = GetCardDataSizeParameters::EightBytes;
auto const kSize2 = GetCardDataSizeParameters::ThirtyTwoBytes;
auto const kString7 = GetStringIndex::String7;
// An enumerator value made by a cast, so that 0x5A can be recognized as the fourth byte of the
// status-page phrase.
auto const kFlags = static_cast<QueuedIdFlagParameters>(0x5A);

// Replies steer how many phrases follow. Supported cards stop at two adjacent zero bytes at any
// offset: 05 01 01 00 00 02 has them at bytes 3 and 4, although no aligned word there is zero. An
// analyzer header holds the card type and then the bit count, both low byte first: 26 00 1A 00 is
// type 0x26 with 26 bits, which need 4 bytes and so one data phrase. With 72 bits, 9 bytes need
// two. A card of 0 bits gets no data phrase, so the two-card example sends three phrases.
std::vector<PhraseCase> const kPhraseCases = {
    {"card data size 1", Make<GetCardDataWithFeatureReportProtocol>(kSize1), {P({1})}, {P({0x8F})}, 1},
    {"card data size 2", Make<GetCardDataWithFeatureReportProtocol>(kSize2), {P({1}), P({2}), P({3}), P({4})},
     {P({0x8D, 0}), P({0x8D, 1}), P({0x8D, 2}), P({0x8D, 3})}, 4},
    {"card data of another size sends nothing",
     Make<GetCardDataWithFeatureReportProtocol>(static_cast<GetCardDataSizeParameters>(3)), {}, {}, 0},
    {"ESN", Make<GetESNWithFeatureReportProtocol>(), {P({}), P({}), P({}), P({})},
     {P({0x8C, 0x05, 0}), P({0x8C, 0x05, 1}), P({0x8C, 0x05, 2}), P({0x8C, 0x05, 3})}, 4},
    {"part number", Make<GetPartNumberWithFeatureReportProtocol>(), {P({}), P({}), P({})},
     {P({0x8C, 0x01, 0}), P({0x8C, 0x01, 1}), P({0x8C, 0x01, 2})}, 3},
    {"queued ID: four data pages, then the status page with the flags", Make<GetQueuedIdWithFeatureReportProtocol>(kFlags),
     {P({}), P({}), P({}), P({}), P({})},
     {P({0x8C, 0x02, 0}), P({0x8C, 0x02, 1}), P({0x8C, 0x02, 2}), P({0x8C, 0x02, 3}), P({0x8C, 0x02, 4, 0x5A})}, 5},
    {"string ending in its first reply", Make<GetStringWithFeatureReportProtocol>(kString7), {P({0x41, 0x42, 0x43})},
     {P({0x8C, 0x04, 0x07, 0x00})}, 1},
    {"string ending on a zero byte at the start of the second reply", Make<GetStringWithFeatureReportProtocol>(kString7),
     {Text("ABCDEFGH"), P({})}, {P({0x8C, 0x04, 0x07, 0x00}), P({0x8C, 0x04, 0x07, 0x01})}, 2},
    {"string with a zero inside the reply", Make<GetStringWithFeatureReportProtocol>(kString7),
     {Bytes{0x41, 0x42, 0x00, 0x43, 0x44, 0x45, 0x46, 0x47}}, {P({0x8C, 0x04, 0x07, 0x00})}, 1},
    {"supported cards: aligned end mark", Make<GetSupportedCardsWithFeatureReportProtocol>(),
     {Bytes{0x05, 0x00, 0x00, 0x00, 0x07, 0x00, 0x08, 0x00}}, {P({0x89, 0x04, 0x00})}, 1},
    {"supported cards: no adjacent zeros, a second page", Make<GetSupportedCardsWithFeatureReportProtocol>(),
     {Bytes{0x05, 0x00, 0x06, 0x01, 0x00, 0x07, 0x08, 0x09}, P({})}, {P({0x89, 0x04, 0x00}), P({0x89, 0x04, 0x01})},
     2},
    {"supported cards: unaligned end mark (bytes 3 and 4)", Make<GetSupportedCardsWithFeatureReportProtocol>(),
     {Bytes{0x05, 0x01, 0x01, 0x00, 0x00, 0x02, 0x03, 0x04}}, {P({0x89, 0x04, 0x00})}, 1},
    {"card analyzer: the two-card example", Make<GetCardAnalyzerDataWithFeatureReportProtocol>(2, Records(2)),
     {P({0x26, 0x00, 0x1A, 0x00}), P({0x11, 0x22, 0x33, 0x44}), P({0x05, 0x00, 0x00, 0x00})},
     {P({0x8C, 0x09, 0x00, 0x00}), P({0x8C, 0x09, 0x00, 0x01}), P({0x8C, 0x09, 0x01, 0x00})}, 3},
    {"card analyzer: 72 bits take two data phrases", Make<GetCardAnalyzerDataWithFeatureReportProtocol>(1, Records(1)),
     {P({0x01, 0x00, 72, 0x00}), P({}), P({})},
     {P({0x8C, 0x09, 0x00, 0x00}), P({0x8C, 0x09, 0x00, 0x01}), P({0x8C, 0x09, 0x00, 0x02})}, 3},
};

// Compares the complete list of sent phrases, so a missing, extra or reordered phrase fails the
// row. The number of reads is compared separately from the phrases.
TEST(FeatureReportMultiPhraseCommands, SendThePhrasesOfTheirArgumentsAndReplies)
{
    // The checks in RunPhraseCase are non-fatal, so a mismatch in one row does not keep later rows
    // from running.
    for (auto const& c : kPhraseCases) {
        RunPhraseCase(c);
    }
}

// These names serve twice: as the file name the exception must report and as the name inside the
// shared short-reply and no-reply messages.
char const* const kCardData = "GetCardDataWithFeatureReportProtocol";
char const* const kEsn = "GetESNWithFeatureReportProtocol";
char const* const kPart = "GetPartNumberWithFeatureReportProtocol";
char const* const kQueued = "GetQueuedIdWithFeatureReportProtocol";
char const* const kString = "GetStringWithFeatureReportProtocol";
char const* const kCards = "GetSupportedCardsWithFeatureReportProtocol";
char const* const kAnalyzer = "GetCardAnalyzerDataWithFeatureReportProtocol";

// Runs Execute and swallows the transport's complaint when the script runs
// out, so a check can be made on what had arrived by then.
template <class C>
void ExecuteUntilScriptEnds(C& command, ScriptedTransport& transport)
{
    try {
        // Replies that arrived before the script ran out stay in the command, which is what lets
        // the caller go on to ValidateResponse. Normal completion is not reported either, so the
        // row's later check has to prove the point.
        command.Execute(transport);
    } catch (std::logic_error const&) {
    }
}

// The integer in a row must equal the line the exception reports, so code moved within a command
// can require an update here even if its behavior is the same. Analyzer header rows fail inside
// Execute, since the header decides the next phrase: 01 00 01 01 gives 0x0101 = 257 bits, one more
// than 32 bytes can hold. The row with two cards and one record passes its first header and fails
// on the second, which is why the message names card 1, counted from zero.
std::vector<FailureCase> const kFailureCases = {
    {"card data of another size refuses its phrase", {},
     [](ScriptedTransport&) {
         GetCardDataWithFeatureReportProtocol c{static_cast<GetCardDataSizeParameters>(3)};
         // Asked for directly, because Execute sends nothing for this size and would never reach
         // the refusal.
         c.NextCommandPhrase();
     },
     kCardData, "NextCommandPhrase", 24, "Unsupported card data read size requested by GetCardData command."},
    {"card data short slice", {P({}), Bytes{1, 2, 3, 4, 5, 6, 7}, P({}), P({})},
     [](ScriptedTransport& t) {
         GetCardDataWithFeatureReportProtocol c{kSize2};
         // Execute accepts the 7-byte second slice and reads on. The length is checked only when
         // GetResult assembles the slices.
         c.Execute(t);
         c.GetResult();
     },
     kCardData, "GetResult", 67, ShortReply(kCardData, 8, 7)},
    {"card data without reply", {},
     [](ScriptedTransport&) { GetCardDataWithFeatureReportProtocol{kSize1}.GetResult(); }, kCardData, "GetResult", 67,
     NoReply(kCardData)},
    {"ESN before the replies", {}, [](ScriptedTransport&) { GetESNWithFeatureReportProtocol{}.GetResult(); }, kEsn,
     "GetResult", 38, "Attempted to get result of GetESN before all responses were received"},
    {"ESN short page", {P({}), P({}), Bytes{1, 2}, P({})},
     [](ScriptedTransport& t) {
         GetESNWithFeatureReportProtocol c;
         // The 2-byte third page does not stop the exchange, so the page count is complete and
         // GetResult gets as far as its length check.
         c.Execute(t);
         c.GetResult();
     },
     kEsn, "GetResult", 43, ShortReply(kEsn, 8, 2)},
    {"part number before the replies", {}, [](ScriptedTransport&) { GetPartNumberWithFeatureReportProtocol{}.GetResult(); },
     kPart, "GetResult", 41,
     "GetPartNumberWithFeatureReportProtocol::GetResult called before all response phrases were added"},
    {"part number short page", {Text("ABCDEFGH"), Bytes{}, P({})},
     [](ScriptedTransport& t) {
         GetPartNumberWithFeatureReportProtocol c;
         // The first page has no zero byte, so the text cannot end before the empty second page is
         // reached. This gives "received 0" in the message.
         c.Execute(t);
         c.GetResult();
     },
     kPart, "GetResult", 47, ShortReply(kPart, 8, 0)},
    {"queued ID short status page", {P({}), P({}), P({}), P({}), Bytes{1, 2, 3, 4}},
     [](ScriptedTransport& t) {
         GetQueuedIdWithFeatureReportProtocol c{kFlags};
         // The four data pages are full length, so only the status page can trigger the check. Its
         // 4 bytes could not supply byte 7, which the result needs for ByteC.
         c.Execute(t);
         c.GetResult();
     },
     kQueued, "GetResult", 48, ShortReply(kQueued, 8, 4)},
    {"queued ID without replies", {}, [](ScriptedTransport&) { GetQueuedIdWithFeatureReportProtocol{kFlags}.GetResult(); },
     kQueued, "GetResult", 44, NoReply(kQueued)},
    {"string without reply", {},
     [](ScriptedTransport&) { GetStringWithFeatureReportProtocol{kString7}.ValidateResponse(); }, kString,
     "ValidateResponse", 45, "No response received from the device."},
    {"string empty reply ends the exchange", {Bytes{}},
     [](ScriptedTransport& t) { GetStringWithFeatureReportProtocol{kString7}.Execute(t); }, kString,
     "ReverseSeekNullTerminator", 77, "The byte array received by GetStringWithFeatureReportProtocol is empty."},
    {"string empty last reply found by the check", {Bytes{}},
     [](ScriptedTransport& t) {
         GetStringWithFeatureReportProtocol c{kString7};
         // Execute already throws on the empty reply, as the row above shows. The exception is
         // dropped here so that ValidateResponse can be seen to find the same reply on its own.
         // Had the reply not been stored, the message would be the one for no response at all.
         try {
             c.Execute(t);
         } catch (ProtocolException const&) {
         }
         c.ValidateResponse();
     },
     kString, "ReverseSeekNullTerminator", 77,
     "The byte array received by GetStringWithFeatureReportProtocol is empty."},
    {"string without terminator", {Text("ABCDEFGH")},
     [](ScriptedTransport& t) {
         GetStringWithFeatureReportProtocol c{kString7};
         // Eight non-zero bytes make the command ask for a second page, and the script has none.
         // One stored reply without a terminator remains for ValidateResponse to refuse.
         ExecuteUntilScriptEnds(c, t);
         c.ValidateResponse();
     },
     kString, "ValidateResponse", 52,
     "The response received from the device does not contain a null terminator. Did you read far enough?"},
    {"supported cards short page", {Bytes{0x05, 0x00, 0x00}},
     [](ScriptedTransport& t) {
         GetSupportedCardsWithFeatureReportProtocol c;
         // Bytes 1 and 2 are adjacent zeros, so even this 3-byte reply counts as the end of the
         // list. Execute finishes normally and the length is left to GetResult.
         c.Execute(t);
         c.GetResult();
     },
     kCards, "GetResult", 58, ShortReply(kCards, 8, 3)},
    {"card analyzer empty header", {Bytes{}},
     [](ScriptedTransport& t) { GetCardAnalyzerDataWithFeatureReportProtocol(1, Records(1)).Execute(t); }, kAnalyzer,
     "ParseCurrentCardTypeAndBits", 43, "Empty response phrase has been received from reader"},
    {"card analyzer 3-byte header", {Bytes{0x01, 0x00, 0x08}},
     [](ScriptedTransport& t) { GetCardAnalyzerDataWithFeatureReportProtocol(1, Records(1)).Execute(t); }, kAnalyzer,
     "ParseCurrentCardTypeAndBits", 74, "Card header received from reader is too short: expected 4 bytes, received 3"},
    {"card analyzer more cards than records", {P({0x01, 0x00, 0x00, 0x00}), P({0x01, 0x00, 0x00, 0x00})},
     [](ScriptedTransport& t) { GetCardAnalyzerDataWithFeatureReportProtocol(2, Records(1)).Execute(t); }, kAnalyzer,
     "ParseCurrentCardTypeAndBits", 79, "No result record for card 1"},
    {"card analyzer card beyond 32 bytes, before any data phrase", {P({0x01, 0x00, 0x01, 0x01})},
     [](ScriptedTransport& t) { GetCardAnalyzerDataWithFeatureReportProtocol(1, Records(1)).Execute(t); }, kAnalyzer,
     "ParseCurrentCardTypeAndBits", 86, "Card 0 has 257 bits, more than the 256 bits a card analyzer record holds"},
    {"card analyzer data replies missing", {P({0x01, 0x00, 0x40, 0x00})},
     [](ScriptedTransport& t) {
         GetCardAnalyzerDataWithFeatureReportProtocol c(1, Records(1));
         // The header announces 0x40 = 64 bits, which is 8 bytes or one data phrase. The script
         // ends after the header, so the stored replies fall one short of the expected number.
         ExecuteUntilScriptEnds(c, t);
         c.ValidateResponse();
     },
     kAnalyzer, "ValidateResponse", 64, "Number of response phrases are lesser than expected"},
    {"card analyzer empty data reply", {P({0x01, 0x00, 0x08, 0x00}), Bytes{}},
     [](ScriptedTransport& t) {
         GetCardAnalyzerDataWithFeatureReportProtocol c(1, Records(1));
         // The header asks for 8 bits and so for one data phrase. Its empty reply is stored by
         // Execute and refused only by ValidateResponse, whereas an empty header fails at once.
         c.Execute(t);
         c.ValidateResponse();
     },
     kAnalyzer, "ValidateResponse", 68, "Empty response phrase has been received from reader"},
    {"card analyzer short data reply", {P({0x01, 0x00, 0x20, 0x00}), Bytes{1, 2, 3}},
     [](ScriptedTransport& t) {
         GetCardAnalyzerDataWithFeatureReportProtocol c(1, Records(1));
         c.Execute(t);
         // 0x20 = 32 bits need 4 bytes, yet the message expects 8: a data reply must be a whole
         // phrase however few bits are used. GetResult makes this check itself, without
         // ValidateResponse having run.
         c.GetResult();
     },
     kAnalyzer, "GetResult", 131, ShortReply(kAnalyzer, 8, 3)},
};

// A row passes only if a ProtocolException arrives with the expected message, file, function and
// line. Returning normally is recorded as a failure.
TEST(FeatureReportMultiPhraseCommands, RefuseBadRepliesWithTheFirstFailingCheck)
{
    for (auto const& c : kFailureCases) {
        RunFailureCase(c);
    }
}

// Takes its argument by value and returns a new vector. It turns the order of arrival into the
// order of the analyzer's data field, where the first byte received stands last.
Bytes Reversed(Bytes bytes)
{
    return Bytes(bytes.rbegin(), bytes.rend());
}

// The run functions must return void, because a failing ASSERT leaves them with a plain return.
// That ends the one row, and the loop in the test goes on with the next.
std::vector<ResultCase> const kResultCases = {
    {"card data size 1 fills bytes 0 to 7", {P({1, 2, 3, 4, 5, 6, 7, 8})},
     [](ScriptedTransport& t) {
         GetCardDataWithFeatureReportProtocol c{kSize1};
         c.Execute(t);
         // The result has 32 bytes for the small size too: 1 to 8 at the front, then 24 zeros.
         Bytes expected(32, 0);
         for (uint8_t i = 0; i < 8; ++i) {
             expected[i] = static_cast<uint8_t>(i + 1);
         }
         EXPECT_EQ(c.GetResult(), expected);
     }},
    {"card data size 2 in slice order", {P({1}), P({2}), P({3}), P({4, 0, 0, 0, 0, 0, 0, 9})},
     [](ScriptedTransport& t) {
         GetCardDataWithFeatureReportProtocol c{kSize2};
         c.Execute(t);
         Bytes const r = c.GetResult();
         // Fatal, because the indexes below would read past the end of a shorter vector. Slice i
         // starts at 8 * i, so the slices begin at 0, 8, 16 and 24, and byte 7 of the last one
         // lands at 31.
         ASSERT_EQ(r.size(), 32u);
         EXPECT_EQ(r[0], 1);
         EXPECT_EQ(r[8], 2);
         EXPECT_EQ(r[16], 3);
         EXPECT_EQ(r[24], 4);
         EXPECT_EQ(r[31], 9);
     }},
    {"ESN keeps the zero padding", {Text("12345678"), Text("ABCD\0\0\0\0"), P({}), P({})},
     [](ScriptedTransport& t) {
         GetESNWithFeatureReportProtocol c;
         c.Execute(t);
         std::string const r = c.GetResult();
         // Four pages of 8 bytes are kept whole. Unlike the part number, this text is not cut at
         // its first zero, so callers get the padding as part of the string.
         EXPECT_EQ(r.size(), 32u);
         EXPECT_EQ(r.substr(0, 12), "12345678ABCD");
         EXPECT_EQ(r[12], '\0');
     }},
    {"part number up to the first zero", {Text("VX-12345"), Text("67\0XYZWV"), Text("ZZZZZZZZ")},
     [](ScriptedTransport& t) {
         GetPartNumberWithFeatureReportProtocol c;
         c.Execute(t);
         // Ten characters precede the zero in the second page. What follows it there, and the
         // whole third page, is dropped although it is not zero.
         EXPECT_EQ(c.GetResult(), "VX-1234567");
     }},
    {"part number of 24 characters without a zero", {Text("AAAAAAAA"), Text("BBBBBBBB"), Text("CCCCCCCC")},
     [](ScriptedTransport& t) {
         GetPartNumberWithFeatureReportProtocol c;
         c.Execute(t);
         // Three full pages are a valid part number, so the end of the data ends the text and no
         // terminator is required.
         EXPECT_EQ(c.GetResult(), "AAAAAAAABBBBBBBBCCCCCCCC");
     }},
    {"queued ID fields",
     {P({1, 2, 3, 4, 5, 6, 7, 8}), P({9}), P({10}), P({11, 0, 0, 0, 0, 0, 0, 12}), P({0x34, 0x12, 0xA1, 0xB2, 0, 0, 0, 0xC3})},
     [](ScriptedTransport& t) {
         GetQueuedIdWithFeatureReportProtocol c{kFlags};
         c.Execute(t);
         // The data pages fill CardData in order, 8 bytes each. In the status page, 34 12 is read
         // low byte first as 0x1234, bytes 2 and 3 give ByteA and ByteB, and byte 7 gives ByteC.
         QueuedIdInformation const r = c.GetResult();
         EXPECT_EQ(r.CardData[0], 1);
         EXPECT_EQ(r.CardData[7], 8);
         EXPECT_EQ(r.CardData[8], 9);
         EXPECT_EQ(r.CardData[16], 10);
         EXPECT_EQ(r.CardData[24], 11);
         EXPECT_EQ(r.CardData[31], 12);
         EXPECT_EQ(r.Value, 0x1234);
         EXPECT_EQ(r.ByteA, 0xA1);
         EXPECT_EQ(r.ByteB, 0xB2);
         EXPECT_EQ(r.ByteC, 0xC3);
     }},
    {"string of three characters", {P({0x41, 0x42, 0x43})},
     [](ScriptedTransport& t) {
         GetStringWithFeatureReportProtocol c{kString7};
         c.Execute(t);
         c.ValidateResponse();
         // The terminator comes from the zero fill of the reply, and neither it nor the padding
         // belongs to the result.
         EXPECT_EQ(c.GetResult(), "ABC");
     }},
    {"string of eight characters over two replies", {Text("ABCDEFGH"), P({})},
     [](ScriptedTransport& t) {
         GetStringWithFeatureReportProtocol c{kString7};
         c.Execute(t);
         c.ValidateResponse();
         // The second reply adds no characters. It is needed because a string that exactly fills a
         // phrase has its terminator at the start of the next one.
         EXPECT_EQ(c.GetResult(), "ABCDEFGH");
     }},
    {"string with a zero inside a reply stops there", {Text("AB\0CDEFG")},
     [](ScriptedTransport& t) {
         GetStringWithFeatureReportProtocol c{kString7};
         c.Execute(t);
         c.ValidateResponse();
         // The zero at index 2 ends the text, even though the last byte of the reply is a
         // character.
         EXPECT_EQ(c.GetResult(), "AB");
     }},
    {"supported cards skip zero words", {Bytes{0x05, 0x00, 0x00, 0x00, 0x07, 0x00, 0x08, 0x00}},
     [](ScriptedTransport& t) {
         GetSupportedCardsWithFeatureReportProtocol c;
         c.Execute(t);
         // The low-byte-first words are 5, 0, 7 and 8. The end mark stops further paging but does
         // not cut the page it is in: the zero word is left out and the 7 and 8 behind it are
         // kept.
         EXPECT_EQ(c.GetResult(), (std::vector<uint16_t>{5, 7, 8}));
     }},
    {"supported cards over two pages", {Bytes{0x05, 0x00, 0x06, 0x01, 0x00, 0x07, 0x08, 0x09}, P({0x0A})},
     [](ScriptedTransport& t) {
         GetSupportedCardsWithFeatureReportProtocol c;
         c.Execute(t);
         // The zeros at bytes 1 and 4 of the first page are not adjacent, so a second page is
         // read. The words 05 00, 06 01, 00 07 and 08 09 give 5, 0x0106, 0x0700 and 0x0908, and 0A
         // 00 adds 10. The remaining zero words are skipped.
         EXPECT_EQ(c.GetResult(), (std::vector<uint16_t>{5, 0x0106, 0x0700, 0x0908, 10}));
     }},
    {"card analyzer: the two-card example",
     {P({0x26, 0x00, 0x1A, 0x00}), P({0x11, 0x22, 0x33, 0x44}), P({0x05, 0x00, 0x00, 0x00})},
     [](ScriptedTransport& t) {
         GetCardAnalyzerDataWithFeatureReportProtocol c(2, Records(2));
         c.Execute(t);
         c.ValidateResponse();
         std::vector<CardAnalyzerData> const r = c.GetResult();
         ASSERT_EQ(r.size(), 2u);
         EXPECT_EQ(r[0].CardType, 0x26);
         EXPECT_EQ(r[0].BitCount, 26);
         // 26 bits round up to 4 bytes, which are placed in reverse at the end of the 32-byte
         // field: 0x11, received first, goes to index 31 and 0x44 to index 28. The fourth byte is
         // kept whole although only 2 of its bits are counted.
         Bytes expected(32, 0);
         expected[28] = 0x44;
         expected[29] = 0x33;
         expected[30] = 0x22;
         expected[31] = 0x11;
         EXPECT_EQ(Bytes(r[0].Data, r[0].Data + 32), expected);
         EXPECT_EQ(r[1].CardType, 5);
         EXPECT_EQ(r[1].BitCount, 0);
         // A card without bits still has its type filled in, and its data field stays zero.
         EXPECT_EQ(Bytes(r[1].Data, r[1].Data + 32), Bytes(32, 0));
     }},
    {"card analyzer: a 256-bit card fills the whole field",
     {P({0x07, 0x00, 0x00, 0x01}), P({1, 2, 3, 4, 5, 6, 7, 8}), P({9, 10, 11, 12, 13, 14, 15, 16}),
      P({17, 18, 19, 20, 21, 22, 23, 24}), P({25, 26, 27, 28, 29, 30, 31, 32})},
     [](ScriptedTransport& t) {
         GetCardAnalyzerDataWithFeatureReportProtocol c(1, Records(1));
         c.Execute(t);
         c.ValidateResponse();
         std::vector<CardAnalyzerData> const r = c.GetResult();
         Bytes received;
         for (uint8_t i = 1; i <= 32; ++i) {
             received.push_back(i);
         }
         // The header bytes 00 01 give 0x0100 = 256 bits, the largest size accepted: 32 bytes over
         // four data phrases. The first byte received ends at index 31 and the last at index 0,
         // leaving no padding.
         EXPECT_EQ(Bytes(r[0].Data, r[0].Data + 32), Reversed(received));
     }},
    {"card analyzer: the second card's data follows the first card's", {P({0x01, 0x00, 0x08, 0x00}), P({0xAA, 0xEE}),
                                                                        P({0x02, 0x00, 0x10, 0x00}), P({0xBB, 0xCC, 0xEE})},
     [](ScriptedTransport& t) {
         GetCardAnalyzerDataWithFeatureReportProtocol c(2, Records(2));
         c.Execute(t);
         std::vector<CardAnalyzerData> const r = c.GetResult();
         // 8 bits use one byte of the first data reply and 16 bits use two of the second. The 0xEE
         // behind them marks bytes beyond the bit count, which must not reach the records, so the
         // next lower index has to be zero.
         EXPECT_EQ(r[0].Data[31], 0xAA);
         EXPECT_EQ(r[0].Data[30], 0x00);
         EXPECT_EQ(r[1].Data[31], 0xBB);
         EXPECT_EQ(r[1].Data[30], 0xCC);
         EXPECT_EQ(r[1].Data[29], 0x00);
     }},
};

// Rows do their own checking inside run. An exception that leaves a row is not handled here and
// ends the test before the remaining rows.
TEST(FeatureReportMultiPhraseCommands, ParseTheirReplies)
{
    for (auto const& c : kResultCases) {
        RunResultCase(c);
    }
}

// A reader that never sends the end mark: exactly 256 pages are asked for,
// then the command gives up.
struct PageCapCase {
    char const* name;
    std::function<std::unique_ptr<Command>()> make;
    // The reply repeated for each request. It must hold nothing the command takes as an end: no
    // zero byte for the string, no two adjacent zeros for the card list.
    Bytes page;
    // Where the page number stands in the sent phrase: byte 3 for the string, after the string
    // index, and byte 2 for the supported cards.
    size_t pageIndexByte;
    char const* file;
    int line;
    std::string message;
};

// The limit is enforced when the 257th phrase is requested, so the exception comes from
// NextCommandPhrase after 256 complete exchanges.
TEST(FeatureReportMultiPhraseCommands, PagedReadsStopAfter256Pages)
{
    std::vector<PageCapCase> const cases = {
        {"string", Make<GetStringWithFeatureReportProtocol>(kString7), Text("ZZZZZZZZ"), 3, kString, 28,
         "The response received from the device holds no null terminator within 256 pages"},
        {"supported cards", Make<GetSupportedCardsWithFeatureReportProtocol>(), P({1, 1, 1, 1, 1, 1, 1, 1}), 2, kCards, 35,
         "The supported card list received from the device has no end mark within 256 pages"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport transport;
        // More replies than the limit allows, so that the command's own limit ends the exchange
        // and not an exhausted script.
        transport.QueueReplies(std::vector<Bytes>(300, c.page));
        std::unique_ptr<Command> command = c.make();
        try {
            command->Execute(transport);
            ADD_FAILURE() << "no exception";
        } catch (ProtocolException const& error) {
            EXPECT_EQ(error.GetMessage(), c.message);
            EXPECT_EQ(error.GetFile(), c.file);
            EXPECT_EQ(error.GetLine(), c.line);
            EXPECT_EQ(error.GetFunction(), "NextCommandPhrase");
        }
        auto const sent = transport.Transmitted();
        ASSERT_EQ(sent.size(), 256u);
        // Pages count from 0 in a single byte, so the 256th page has index 255 = 0xFF. One more
        // would wrap round to page 0.
        EXPECT_EQ(sent.back().data.at(c.pageIndexByte), 0xFF) << "last page index";
        // The replies read before the refusal remain stored in the command.
        EXPECT_EQ(command->GetResponsePhraseCount(), 256u);
    }
}

// ---------------------------------------------------------------------------
// Extended configuration.

// The image of a configuration with one field entry (bits 8 to 33) and one
// separator of two characters; the rest is filler up to the application data.
Bytes ExtendedImage(uint8_t maxStorageSize = 0x10)
{
    // 128 bytes are 16 pages of 8, matching the default storage size 0x10. The head takes 12
    // bytes: a 4-byte header, one 4-byte field entry, one 2-byte separator entry and its 2
    // characters. A caller can pass another storage size without changing the length of the image.
    Bytes image(128, 0xFF);
    Bytes const head = {0x14, 0x41, 0x21, maxStorageSize, 0xCA, 0x42, 0x08, 0x1A, 0x82, 0x00, 0x2C, 0x2D};
    std::copy(head.begin(), head.end(), image.begin());
    image[126] = 0x81;
    image[127] = 0x24;
    return image;
}

std::vector<Bytes> Pages(Bytes const& image)
{
    std::vector<Bytes> pages;
    // Only whole pages are produced, so a remainder shorter than 8 bytes would be left out. The
    // 128-byte image gives 16 pages with none left over.
    for (size_t offset = 0; offset + 8 <= image.size(); offset += 8) {
        pages.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(offset),
                           image.begin() + static_cast<std::ptrdiff_t>(offset + 8));
    }
    return pages;
}

char const* const kGetExtended = "GetExtendedConfigurationWithFeatureReportProtocol";
char const* const kSetExtended = "SetExtendedConfigurationWithFeatureReportProtocol";

// Covers the good path in full: one request per page with the page number in byte 1, then
// validation, then decoding.
TEST(FeatureReportExtendedConfiguration, ReadsSixteenPagesAndDecodesThem)
{
    ScriptedTransport transport;
    transport.QueueReplies(Pages(ExtendedImage()));
    GetExtendedConfigurationWithFeatureReportProtocol command;
    command.Execute(transport);
    command.ValidateResponse();

    auto const sent = transport.Transmitted();
    ASSERT_EQ(sent.size(), 16u);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].data, P({0x85, static_cast<uint8_t>(i), 0x00, 0x10})) << i;
    }
    VelCommon::ExtendedConfiguration const configuration = command.GetResult();
    EXPECT_EQ(configuration.Header.FieldEntryCount, 1);
    EXPECT_EQ(configuration.Header.SeparatorEntryCount, 1);
    // Converting the decoded configuration back must reproduce the filler and the last two bytes
    // as well, not just the decoded entries.
    EXPECT_EQ(configuration.ToVector(), ExtendedImage());
}

// The header is checked as soon as the first reply arrives, before that reply is stored. A refused
// header therefore costs one phrase and leaves the command without responses.
TEST(FeatureReportExtendedConfiguration, RefusesItsHeaderAfterTheFirstPhrase)
{
    struct Case {
        char const* name;
        Bytes header;
        int line;
        std::string message;
    };
    std::string const badData = "Invalid Header data received from reader while executing GetExtendedConfiguration command";
    // The content rows each change one value of the valid header 14 41 21 10. Sizes stand in the
    // high half of the second and third bytes: 0x21 in place of 0x41 makes the field entry size 2
    // and leaves the count at 1. A reply of the wrong length fails an earlier check with its own
    // line and message.
    std::vector<Case> const cases = {
        {"storage size 15", P({0x14, 0x41, 0x21, 0x0F}), 49, badData},
        {"storage size 17", P({0x14, 0x41, 0x21, 0x11}), 49, badData},
        {"version 0", P({0x04, 0x41, 0x21, 0x10}), 49, badData},
        {"header size 2", P({0x12, 0x41, 0x21, 0x10}), 49, badData},
        {"field entry size 2", P({0x14, 0x21, 0x21, 0x10}), 49, badData},
        {"separator entry size 4", P({0x14, 0x41, 0x41, 0x10}), 49, badData},
        {"7-byte header reply", Bytes{0x14, 0x41, 0x21, 0x10, 0, 0, 0}, 42,
         "Invalid Header response received from reader while executing GetExtendedConfiguration command"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport transport;
        transport.QueueReply(c.header);
        // Fifteen more replies are ready, so a command that went on after a bad header would find
        // them and be caught by the phrase count below.
        transport.QueueReplies(std::vector<Bytes>(15, P({})));
        GetExtendedConfigurationWithFeatureReportProtocol command;
        try {
            command.Execute(transport);
            ADD_FAILURE() << "no exception";
        } catch (ProtocolException const& error) {
            EXPECT_EQ(error.GetMessage(), c.message);
            EXPECT_EQ(error.GetFile(), kGetExtended);
            EXPECT_EQ(error.GetLine(), c.line);
            EXPECT_EQ(error.GetFunction(), "validateAndParseHeaderResponse");
        }
        EXPECT_EQ(transport.Transmitted().size(), 1u);
        EXPECT_EQ(command.GetResponsePhraseCount(), 0u);
    }
}

// The replies column stays empty, because the rows that need replies build them from the valid
// image, damage them and queue them in run.
TEST(FeatureReportExtendedConfiguration, ChecksTheStoredPages)
{
    std::vector<FailureCase> const cases = {
        {"a short page after the header", {},
         [](ScriptedTransport& t) {
             std::vector<Bytes> pages = Pages(ExtendedImage());
             // Leaves 7 bytes in a page after the header. Execute checks only the header, so the
             // exchange completes and ValidateResponse has to find the page.
             pages[3].pop_back();
             t.QueueReplies(pages);
             GetExtendedConfigurationWithFeatureReportProtocol c;
             c.Execute(t);
             c.ValidateResponse();
         },
         kGetExtended, "ValidateResponse", 63,
         "Invalid response phrase received from reader while executing GetExtendedConfiguration command"},
        {"pages missing", {},
         [](ScriptedTransport& t) {
             std::vector<Bytes> pages = Pages(ExtendedImage());
             // With 5 of 16 pages the script runs out in the middle of Execute. ValidateResponse
             // then fails on the number of pages, before it looks at their lengths.
             pages.resize(5);
             t.QueueReplies(pages);
             GetExtendedConfigurationWithFeatureReportProtocol c;
             ExecuteUntilScriptEnds(c, t);
             c.ValidateResponse();
         },
         kGetExtended, "ValidateResponse", 57,
         "Invalid response has been received from reader while executing GetExtendedConfiguration command"},
        {"result of a short page, unchecked", {},
         [](ScriptedTransport& t) {
             std::vector<Bytes> pages = Pages(ExtendedImage());
             pages[9].pop_back();
             t.QueueReplies(pages);
             GetExtendedConfigurationWithFeatureReportProtocol c;
             // ValidateResponse is left out on purpose: GetResult must refuse the 7-byte page by
             // itself instead of decoding a shifted image.
             c.Execute(t);
             (void)c.GetResult();
         },
         kGetExtended, "GetResult", 84, ShortReply(kGetExtended, 8, 7)},
        {"result without the exchange", {},
         [](ScriptedTransport&) { (void)GetExtendedConfigurationWithFeatureReportProtocol{}.GetResult(); },
         kGetExtended, "GetResult", 84, NoReply(kGetExtended)},
        {"a further phrase after the last", {},
         [](ScriptedTransport& t) {
             VelCommon::ExtendedConfiguration const configuration =
                 VelCommon::ExtendedConfiguration::FromVector(ExtendedImage());
             SetExtendedConfigurationWithFeatureReportProtocol c(configuration, VelCommon::HashData{});
             c.Execute(t);
             // Execute has used up the phrases by now, so one more request must throw.
             c.NextCommandPhrase();
         },
         kSetExtended, "NextCommandPhrase", 58, "More command phrases requested than available data to send"},
        {"a storage size beyond the image", {},
         [](ScriptedTransport& t) {
             // The header claims 0x11 = 17 pages, or 136 bytes, while the image has 128.
             // FromVector accepts this, and the mismatch surfaces during Execute when a phrase
             // finds no data left.
             VelCommon::ExtendedConfiguration const configuration =
                 VelCommon::ExtendedConfiguration::FromVector(ExtendedImage(0x11));
             SetExtendedConfigurationWithFeatureReportProtocol c(configuration, VelCommon::HashData{});
             c.Execute(t);
         },
         kSetExtended, "NextCommandPhrase", 58, "More command phrases requested than available data to send"},
    };
    for (auto const& c : cases) {
        RunFailureCase(c);
    }
}

// Builds two 16-byte parts with recognizable contents: a start of 0x20 gives 0x20 to 0x2F, so a
// swapped or shifted half shows up. A start of 0 means an empty part.
VelCommon::HashData Hash(uint8_t first, uint8_t second, uint8_t enhanceSecurity)
{
    VelCommon::HashData hash{};
    for (uint8_t i = 0; i < 16; ++i) {
        // Zero needs its own branch, since counting up from it would give 0, 1, 2 and so on, and
        // the part would no longer be empty.
        hash.FirstHashPart[i] = first == 0 ? 0 : static_cast<uint8_t>(first + i);
        hash.SecondHashPart[i] = second == 0 ? 0 : static_cast<uint8_t>(second + i);
    }
    hash.EnhanceSecurityFirmwareState = enhanceSecurity;
    return hash;
}

// Checks which hash parts are sent after the image, in which order, and that only phrases carrying
// hash bytes are marked secret.
TEST(FeatureReportExtendedConfiguration, WritesTheImageAndTheHashPartsToBeSent)
{
    struct Case {
        char const* name;
        VelCommon::HashData hash;
        // The image takes 16 pairs of address and data phrases, 32 in all. A hash part adds two
        // such pairs, so one part makes 36 phrases and both make 40.
        size_t phrases;
        bool first;
        bool second;
    };
    std::vector<Case> const cases = {
        {"no hash parts", Hash(0, 0, 0), 32, false, false},
        {"only the second part is not empty", Hash(0, 0x40, 0), 36, false, true},
        {"only the first part is not empty", Hash(0x20, 0, 0), 36, true, false},
        {"both parts", Hash(0x20, 0x40, 0), 40, true, true},
        {"enhanced security sends both, empty or not", Hash(0, 0, 1), 40, true, true},
    };
    Bytes const image = ExtendedImage();
    VelCommon::ExtendedConfiguration const configuration = VelCommon::ExtendedConfiguration::FromVector(image);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport transport;
        SetExtendedConfigurationWithFeatureReportProtocol command(configuration, c.hash);
        command.Execute(transport);
        // The write sends phrases without reading replies, which is why none were queued.
        EXPECT_TRUE(transport.ReceiveLengths().empty());
        auto const sent = transport.Transmitted();
        // Fatal, because the indexes below rely on this exact number of phrases.
        ASSERT_EQ(sent.size(), c.phrases);
        for (uint8_t k = 0; k < 16; ++k) {
            // Page k occupies phrases 2k and 2k + 1. For k = 15 these are 30 and 31, carrying
            // image bytes 120 to 127.
            EXPECT_EQ(sent[2 * k].data, P({0x85, k, 0x00, 0x10}));
            EXPECT_EQ(sent[2 * k + 1].data, Bytes(image.begin() + 8 * k, image.begin() + 8 * k + 8));
            EXPECT_FALSE(sent[2 * k + 1].secret);
        }
        // Pairs the third byte of the address phrase with the bytes to expect. The pointers refer
        // to the case's own hash, which outlives this list. Insertion order is the expected
        // sending order, first part before second.
        std::vector<std::pair<uint8_t, uint8_t const*>> parts;
        if (c.first) {
            parts.emplace_back(0x01, c.hash.FirstHashPart);
        }
        if (c.second) {
            parts.emplace_back(0x11, c.hash.SecondHashPart);
        }
        // The hash phrases start right behind the 32 image phrases. If only the second part is
        // sent, it begins here too, without a gap for the first.
        size_t next = 32;
        for (auto const& part : parts) {
            for (uint8_t j = 0; j < 2; ++j) {
                EXPECT_EQ(sent[next].data, P({0x85, j, part.first}));
                EXPECT_FALSE(sent[next].secret);
                // Half j of the part covers bytes 8j to 8j + 7, so the 16 bytes go out in two data
                // phrases.
                EXPECT_EQ(sent[next + 1].data, Bytes(part.second + 8 * j, part.second + 8 * j + 8));
                EXPECT_TRUE(sent[next + 1].secret) << "hash bytes are key material";
                next += 2;
            }
        }
    }
}

} // namespace
