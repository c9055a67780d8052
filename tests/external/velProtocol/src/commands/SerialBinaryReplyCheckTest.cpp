// What each SerialBinary command's reply check accepts and the exact failure
// (message, line, function, file) of every test it makes.

#include <gtest/gtest.h>

#include "SerialBinaryTestSupport.h"
#include "commands/BeepWithSerialBinaryProtocol.h"
#include "commands/CopyConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetActiveConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetBaudRateWithSerialBinaryProtocol.h"
#include "commands/GetBeeperVolumeWithSerialBinaryProtocol.h"
#include "commands/GetCardAnalyzerDataWithSerialBinaryProtocol.h"
#include "commands/GetCardAnalyzerStatusWithSerialBinaryProtocol.h"
#include "commands/GetCardDataWithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock2WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock2WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock4WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock4WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock5WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock5WithSerialBinaryProtocol.h"
#include "commands/GetControlFirmwareVersionWithSerialBinaryProtocol.h"
#include "commands/GetRadioFirmwareVersionWithSerialBinaryProtocol.h"
#include "commands/GetESNWithSerialBinaryProtocol.h"
#include "commands/GetInstalledHardwareWithSerialBinaryProtocol.h"
#include "commands/GetLuidWithSerialBinaryProtocol.h"
#include "commands/GetPartNumberWithSerialBinaryProtocol.h"
#include "commands/GetQueuedIdWithSerialBinaryProtocol.h"
#include "commands/GetStringWithSerialBinaryProtocol.h"
#include "commands/GetSupportedCardsWithSerialBinaryProtocol.h"
#include "commands/GetSystemUptimeWithSerialBinaryProtocol.h"
#include "commands/LoadStoredDefaultsWithSerialBinaryProtocol.h"
#include "commands/SetActiveConfigurationWithSerialBinaryProtocol.h"
#include "commands/SetBaudRateWithSerialBinaryProtocol.h"
#include "commands/SetBeeperVolumeWithSerialBinaryProtocol.h"
#include "commands/SetCardAnalyzerControlWithSerialBinaryProtocol.h"
#include "commands/SetLuidWithSerialBinaryProtocol.h"
#include "commands/WriteConfigurationWithSerialBinaryProtocol.h"

namespace {

using namespace SerialBinaryTest;
using namespace VelProtocol;

// One row of the table: the run is given the replies, and its outcome is compared with the
// expected failure.
struct CheckCase {
    // Becomes the test name through TestName, so it has to differ from the other labels after that
    // conversion as well.
    std::string label;
    Run run;
    // One entry per phrase, in sending order. An empty entry is a reader that stays silent for
    // that phrase; an empty list goes with runs that never execute the command.
    std::vector<Bytes> replies;
    std::optional<Failure> expected; // nullopt: the reply passes
};

// Gives the passing rows a readable last column in place of a bare nullopt.
std::optional<Failure> const kPass = std::nullopt;

/// A failure of ValidateResponse in the named command class.
Failure V(std::string const& command, int line, std::string const& message)
{
    // The file name is the command name plus the common suffix, so V("Beep", 44, ...) expects
    // BeepWithSerialBinaryProtocol. The line is part of the comparison: when a check moves within
    // a command's source, the number in the table has to move too. Failures raised in other
    // functions are written out as Failure instead.
    return Failure{message, line, "ValidateResponse", command + "WithSerialBinaryProtocol"};
}

/// Checks the replies without running an exchange at all: the count tests.
template <class C, class... A>
Run CheckOnly(A... args)
{
    // The arguments are captured by value, because the run is called long after CheckOnly has
    // returned. The transport goes unused, and so the command reaches ValidateResponse with no
    // reply stored.
    return [=](VelTestSupport::ScriptedTransport&) {
        C command(args...);
        command.ValidateResponse();
    };
}

// CopyConfiguration gets a run of its own because its constructor takes a delay. With the
// recording delay a case does not spend real time waiting between the phrase and its reply.
Run Copy12()
{
    return [](VelTestSupport::ScriptedTransport& transport) {
        // Needed only to build the delay; what it recorded is not looked at here.
        std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> record;
        CopyConfigurationWithSerialBinaryProtocol command(ConfigurationLocation::Stored1,
            ConfigurationLocation::Stored2, 0, 0, VelTestSupport::MakeRecordingDelay(record));
        command.Execute(transport);
        command.ValidateResponse();
    };
}

// The counterpart of Copy12 without Execute. A null delay is enough, since nothing is sent and
// there is no wait.
Run CopyUnexecuted()
{
    return [](VelTestSupport::ScriptedTransport&) {
        CopyConfigurationWithSerialBinaryProtocol command(
            ConfigurationLocation::Stored1, ConfigurationLocation::Stored2, 0, 0, nullptr);
        command.ValidateResponse();
    };
}

// Runs the card analyzer exchange for the given card count. Leaving out the records gives one
// blank record per card; passing them allows a list that does not match the count.
Run Analyzer(int32_t count, std::vector<CardAnalyzerData> records = {})
{
    return [=](VelTestSupport::ScriptedTransport& transport) {
        // The test for empty records picks the default: Analyzer(2) starts with two blank records,
        // while a list given by the caller is used as it is.
        GetCardAnalyzerDataWithSerialBinaryProtocol command(
            count, records.empty() ? std::vector<CardAnalyzerData>(count) : records);
        command.Execute(transport);
        command.ValidateResponse();
    };
}

// Builds a card data reply: 5 leading bytes, the data, then the status word. 8 data bytes give 15
// bytes with SW1 at index 13, and 32 give 39 bytes with SW1 at index 37, the lengths and indexes
// named in the expected messages.
Bytes CardReply(size_t dataSize, uint8_t sw1, uint8_t sw2, size_t extra = 0)
{
    Bytes reply{0x00, 0x00, 0x1A, 0x00, 0x00};
    reply.insert(reply.end(), dataSize, 0x11);
    reply.push_back(sw1);
    reply.push_back(sw2);
    // Extra bytes go behind the status word, so SW1 keeps its index and the reply is wrong by
    // length alone.
    reply.insert(reply.end(), extra, 0x00);
    return reply;
}

// Exactly 11 bytes: the acknowledge, eight data bytes and the status word. The cases below change
// one of these at a time.
Bytes const kQueued{0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00};
// Byte 3 is the bit count, 0x0C = 12, so one data phrase follows this header and a case needs one
// data reply behind it.
Bytes const kAnalyzerHeader12{0x0C, 0x22, 0x11, 0x0C, 0, 0, 0, 0, 0, 0x90, 0x00};
// 12 bits need only two bytes, hence 0xAA and 0xBB followed by filler up to the fixed reply
// length.
Bytes const kAnalyzerData{0x0C, 0xAA, 0xBB, 0, 0, 0, 0, 0, 0, 0x90, 0x00};
// The zeros from byte 6 on form the end mark, so paging stops after this page.
Bytes const kSupportedEnd{0x09, 0x04, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00};
// Has no zero pair ahead of the status word, which makes the command ask for another page. A list
// that starts with this reply therefore needs a second one.
Bytes const kSupportedMore{0x09, 0x04, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x90, 0x00};

// Declared ahead because Cases calls it, while the long table itself is defined last.
std::vector<CheckCase> BaseCases();

// Shared by the five configuration blocks, whose read replies all begin with 0x01 and have the
// status word at bytes 9 and 10.
Bytes const kBlockReply{0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00};
// Ten bytes: 09 03, two more bytes, four version bytes and the status word at bytes 8 and 9. Both
// firmware version commands accept it.
Bytes const kVersionReply{0x09, 0x03, 0x00, 0x02, 1, 2, 3, 4, 0x90, 0x00};

// Adds twelve cases for one configuration block, seven for reading and five for writing. The
// blocks differ only in their types and in the number placed in names and messages; reply layout
// and expected lines are the same for each. A block whose check is changed on its own can no
// longer go through this template.
template <class Get, class Set, class Block>
void AddBlockCases(std::vector<CheckCase>& cases, int number)
{
    std::string const n = std::to_string(number);
    std::string const get = "GetConfigurationBlock" + n;
    std::string const set = "SetConfigurationBlock" + n;
    auto const read = ExchangeAndCheck<Get>();
    // A value-initialised block will do, because these cases look at the answer and not at what
    // was written.
    auto const write = ExchangeAndCheck<Set>(Block{});
    // The two messages are built differently: reading spells out "Get Configuration block 1",
    // while writing uses the command name, "SetConfigurationBlock1".
    std::string const readAck = "Invalid ACK data received from reader after Get Configuration block " + n + " command";
    std::string const writeAck = "Invalid ACK data received from reader after " + set + " command";
    // The checks run in a fixed order, first whether there is a reply, then whether it is empty,
    // then acknowledge and status word, each with its own line. Reading answers with 0x01 and
    // writing with 0x81, so a write that receives the read acknowledge has to fail. Bytes behind
    // the status word of a read reply are tolerated.
    std::vector<CheckCase> more{
        {get, read, {kBlockReply}, kPass},
        {get + " and more", read, {Bytes{0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00, 0x00}}, kPass},
        {get + " not executed", CheckOnly<Get>(), {},
            V(get, 33,
                "Attempted to get result of Get Configuration block " + n + " before all responses were received")},
        {get + " empty", read, {{}}, V(get, 36, "Get Configuration block " + n + " command response was empty.")},
        {get + " other ack", read, {Bytes{0x81, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00}}, V(get, 39, readAck)},
        {get + " error word", read, {Bytes{0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x6A, 0x82}}, V(get, 39, readAck)},
        {get + " bare status", read, {{0x6B, 0x00}}, V(get, 39, readAck)},
        {set, write, {{0x81, 0x90, 0x00}}, kPass},
        {set + " not executed", CheckOnly<Set>(Block{}), {},
            V(set, 37, "Attempted to get result of " + set + " before all responses were received")},
        {set + " empty", write, {{}}, V(set, 40, set + " command response was empty.")},
        {set + " read ack", write, {{0x01, 0x90, 0x00}}, V(set, 43, writeAck)},
        {set + " bare status", write, {{0x67, 0x00}}, V(set, 43, writeAck)},
    };
    // Appended and not assigned, since the list already holds the cases of earlier calls.
    cases.insert(cases.end(), more.begin(), more.end());
}

// Adds six cases for one firmware version command. Both commands share lines and messages; the
// name shows up only in the labels, in the class name and in the message for a command that was
// not executed.
template <class C>
void AddVersionCases(std::vector<CheckCase>& cases, std::string const& name)
{
    // The module type is given as the plain value 2, the same number that stands in byte 3 of the
    // reply.
    auto const run = ExchangeAndCheck<C>(static_cast<FirmwareVersionModuleType>(2));
    std::vector<CheckCase> more{
        {name, run, {kVersionReply}, kPass},
        {name + " not executed", CheckOnly<C>(static_cast<FirmwareVersionModuleType>(2)), {},
            V(name, 33, "Attempted to get result of " + name + " before all responses were received")},
        {name + " empty", run, {{}}, V(name, 36, "Response phrase is empty")},
        {name + " other ack", run, {{0x09, 0x04, 0x00, 0x02, 1, 2, 3, 4, 0x90, 0x00}},
            V(name, 40, "Invalid response phrase")},
        {name + " error word", run, {{0x09, 0x03, 0x00, 0x02, 1, 2, 3, 4, 0x6A, 0x82}},
            V(name, 40, "Invalid response phrase")},
        {name + " 9 bytes", run, {{0x09, 0x03, 0x00, 0x02, 1, 2, 3, 4, 0x90}}, V(name, 40, "Invalid response phrase")},
    };
    cases.insert(cases.end(), more.begin(), more.end());
}

// Collects the full table: the hand-written cases first, then 5 * 12 = 60 for the configuration
// blocks and 2 * 6 = 12 for the firmware versions. The template arguments and the number of a call
// have to name the same block, since the number alone decides which class name and message are
// expected.
std::vector<CheckCase> Cases()
{
    std::vector<CheckCase> cases = BaseCases();
    AddBlockCases<GetConfigurationBlock1WithSerialBinaryProtocol, SetConfigurationBlock1WithSerialBinaryProtocol,
        ReaderConfigurationBlock1>(cases, 1);
    AddBlockCases<GetConfigurationBlock2WithSerialBinaryProtocol, SetConfigurationBlock2WithSerialBinaryProtocol,
        ReaderConfigurationBlock2>(cases, 2);
    AddBlockCases<GetConfigurationBlock3WithSerialBinaryProtocol, SetConfigurationBlock3WithSerialBinaryProtocol,
        ReaderConfigurationBlock3>(cases, 3);
    AddBlockCases<GetConfigurationBlock4WithSerialBinaryProtocol, SetConfigurationBlock4WithSerialBinaryProtocol,
        ReaderConfigurationBlock4>(cases, 4);
    AddBlockCases<GetConfigurationBlock5WithSerialBinaryProtocol, SetConfigurationBlock5WithSerialBinaryProtocol,
        ReaderConfigurationBlock5>(cases, 5);
    // The name is passed as text because it cannot be taken from the type; it must match the class
    // name without its suffix, or V expects the wrong file.
    AddVersionCases<GetControlFirmwareVersionWithSerialBinaryProtocol>(cases, "GetControlFirmwareVersion");
    AddVersionCases<GetRadioFirmwareVersionWithSerialBinaryProtocol>(cases, "GetRadioFirmwareVersion");
    return cases;
}

// Defines one run per command up front and then lists the replies for each. A run is used by
// several rows, so the rows must not depend on one another or on their order.
std::vector<CheckCase> BaseCases()
{
    auto const beep = ExchangeAndCheck<BeepWithSerialBinaryProtocol>(BEEP_DURATION::Short, uint8_t{1});
    // The rows for a bad status word differ only in the name at the end of the message. That name
    // depends on both bytes: 6A 82 is CARD_NOT_FOUND, but 6A 00 and 90 01 are UNKNOWN_ERROR.
    auto const beepError
        = [](char const* name) { return V("Beep", 75, std::string("Beep command received error response: ") + name); };
    auto const active = ExchangeAndCheck<GetActiveConfigurationWithSerialBinaryProtocol>();
    auto const baud = ExchangeAndCheck<GetBaudRateWithSerialBinaryProtocol>();
    auto const volume = ExchangeAndCheck<GetBeeperVolumeWithSerialBinaryProtocol>();
    // Needs five bytes and no more: a sixth byte behind an otherwise good reply fails, unlike in
    // the commands that tolerate a longer reply.
    auto const status = ExchangeAndCheck<GetCardAnalyzerStatusWithSerialBinaryProtocol>();
    // Twelve bytes are the least that reach the second status byte at index 11. A reply of 11
    // fails and one of 13 passes, so this check has a lower limit but no upper one.
    auto const hardware = ExchangeAndCheck<GetInstalledHardwareWithSerialBinaryProtocol>();
    // Even one byte behind the status word makes this fail, with the same message as a bare status
    // word.
    auto const luid = ExchangeAndCheck<GetLuidWithSerialBinaryProtocol>();
    // Seven bytes fail because the status word would end at index 7. The message for a command
    // that was not executed says "Get System Uptime" in separate words, and the comparison is
    // exact.
    auto const uptime = ExchangeAndCheck<GetSystemUptimeWithSerialBinaryProtocol>();
    // A reply that merely begins with 90 00 is enough here. WriteConfiguration, further down,
    // refuses the very same 90 00 00.
    auto const defaults = ExchangeAndCheck<LoadStoredDefaultsWithSerialBinaryProtocol>();
    auto const setActive = ExchangeAndCheck<SetActiveConfigurationWithSerialBinaryProtocol>(uint8_t{2});
    auto const setBaud = ExchangeAndCheck<SetBaudRateWithSerialBinaryProtocol>(SerialReaderBaudRate::Code2);
    auto const setVolume = ExchangeAndCheck<SetBeeperVolumeWithSerialBinaryProtocol>(BeepVolume::Level1);
    // Expects the same three bytes as SetBeeperVolume but reports with messages and lines of its
    // own, so the two sets of rows cannot be merged.
    auto const control
        = ExchangeAndCheck<SetCardAnalyzerControlWithSerialBinaryProtocol>(CardAnalyzerControlParameter::Value1);
    // The reply must match in length as well, so a trailing zero is an error and not padding.
    auto const write = ExchangeAndCheck<WriteConfigurationWithSerialBinaryProtocol>(true);
    // The length is tested before the status word, which is why a bare 6A 82 of two bytes fails by
    // length although a full reply ending in 6A 82 passes. With 0x90 as SW1 the second byte is not
    // looked at: 90 01 passes, while 6A 83 fails.
    auto const card8 = ExchangeAndCheck<GetCardDataWithSerialBinaryProtocol>(GetCardDataSizeParameters::EightBytes);
    // Follows the same rules as the small size but at lines of its own, 87 and 100. A reply that
    // is correct for the small size has 15 bytes and is refused here for its length.
    auto const card32
        = ExchangeAndCheck<GetCardDataWithSerialBinaryProtocol>(GetCardDataSizeParameters::ThirtyTwoBytes);
    // Five phrases, each answered by a reply that must begin with 08. Nothing behind the
    // acknowledge is required, so a reply of just 08 passes. Indexes in messages start at 0, so
    // the third reply is reported as index 2.
    auto const esn = ExchangeAndCheck<GetESNWithSerialBinaryProtocol>();
    // Three phrases with the acknowledge 0C. The row with ten bytes uses Bytes(10, 0x0C) in round
    // brackets, which means ten copies and not a list of two values.
    auto const part = ExchangeAndCheck<GetPartNumberWithSerialBinaryProtocol>();
    auto const queued = ExchangeAndCheck<GetQueuedIdWithSerialBinaryProtocol>(QueuedIdFlagParameters::None);
    // A page that does not end in zero makes the command ask for the next, so 0C 41 needs a second
    // reply. An empty page fails in ReverseSeekNullTerminator and not in ValidateResponse. Error
    // words are matched on both bytes: 67 00 and 6B 00 have messages of their own, and 67 01 falls
    // through to the general one. That row ends in a zero so that paging stops after it.
    auto const text = ExchangeAndCheck<GetStringWithSerialBinaryProtocol>(GetStringIndex::String1);
    // An empty page ends the exchange, and its index tells how many pages came before: after
    // kSupportedMore the silent page is index 1. The error row carries an end mark too, so that
    // one reply is enough and the status at byte 11 is what fails.
    auto const cards = ExchangeAndCheck<GetSupportedCardsWithSerialBinaryProtocol>();
    auto const setLuid = ExchangeAndCheck<SetLuidWithSerialBinaryProtocol>(uint16_t{0x1234});

    // The rows append the length received, so a reply of 14 bytes ends the message with "14
    // bytes". Both sentences name the expected length, which makes a separate prefix necessary for
    // each size.
    std::string const cardSizeMessage = "Response phrase at index 0 is not 15 bytes long. Expected 15 bytes, got ";
    std::string const largeCardSizeMessage = "Response phrase at index 0 is not 39 bytes long. Expected 39 bytes, got ";

    CardAnalyzerData pending{};
    pending.BitCount = 64;

    // In the third column {{}} is one silent answer and {} means nothing is queued, which goes
    // with the runs that skip Execute. Rows marked as not executed expect the failure for missing
    // replies, those marked empty the failure for a reply without bytes; swapping the two
    // notations changes which check is reached. Two analyzer cards of 0 bits also end in a
    // missing-reply failure, since headers are not stored.
    return {
        // Beep: the status word at bytes 0 and 1, named on failure.
        {"Beep 9000", beep, {{0x90, 0x00}}, kPass},
        {"Beep 9000 and more", beep, {{0x90, 0x00, 0xFF}}, kPass},
        {"Beep empty", beep, {{}}, V("Beep", 44, "Beep command response was empty.")},
        {"Beep 6A82", beep, {{0x6A, 0x82}}, beepError("CARD_NOT_FOUND")},
        {"Beep 6200", beep, {{0x62, 0x00}}, beepError("EEPROM_ERROR")},
        {"Beep 6700", beep, {{0x67, 0x00}}, beepError("P3_INCORRECT")},
        {"Beep 6B00", beep, {{0x6B, 0x00}}, beepError("P1_OR_P2_INCORRECT")},
        {"Beep 6D00", beep, {{0x6D, 0x00}}, beepError("INVALID_INSTRUCTION")},
        {"Beep 6E00", beep, {{0x6E, 0x00}}, beepError("INVALID_CLASS")},
        {"Beep 6A00", beep, {{0x6A, 0x00}}, beepError("UNKNOWN_ERROR")},
        {"Beep 9001", beep, {{0x90, 0x01}}, beepError("UNKNOWN_ERROR")},
        {"Beep 6300", beep, {{0x63, 0x00}}, beepError("UNKNOWN_ERROR")},
        {"Beep one byte", beep, {{0x90}}, beepError("UNKNOWN_ERROR")},

        // CopyConfiguration: the echo of all four arguments between 09 00 and 90 00.
        {"Copy echo", Copy12(), {{0x09, 0x00, 0x01, 0x02, 0x00, 0x00, 0x90, 0x00}}, kPass},
        {"Copy echo and more", Copy12(), {{0x09, 0x00, 0x01, 0x02, 0x00, 0x00, 0x90, 0x00, 0x01}}, kPass},
        {"Copy not executed", CopyUnexecuted(), {},
            V("CopyConfiguration", 38, "CopyConfiguration did not get response data to validate response.")},
        {"Copy empty", Copy12(), {{}}, V("CopyConfiguration", 41, "CopyConfiguration command response was empty.")},
        {"Copy swapped locations", Copy12(), {{0x09, 0x00, 0x02, 0x01, 0x00, 0x00, 0x90, 0x00}},
            V("CopyConfiguration", 50,
                "Response from reader did not match expected response for CopyConfiguration command.")},
        {"Copy short", Copy12(), {{0x09, 0x00, 0x01, 0x02, 0x00, 0x00, 0x90}},
            V("CopyConfiguration", 50,
                "Response from reader did not match expected response for CopyConfiguration command.")},
        {"Copy bare status", Copy12(), {{0x6B, 0x00}},
            V("CopyConfiguration", 50,
                "Response from reader did not match expected response for CopyConfiguration command.")},

        // GetActiveConfiguration: at least 9 bytes, 09 01; no status word test.
        {"Active full", active, {{0x09, 0x01, 0x02, 0x04, 0x00, 0x01, 0x02, 0x03, 0x90, 0x00}}, kPass},
        {"Active 9 bytes without status", active, {{0x09, 0x01, 0x02, 0x04, 0x00, 0x01, 0x02, 0x03, 0x00}}, kPass},
        {"Active not executed", CheckOnly<GetActiveConfigurationWithSerialBinaryProtocol>(), {},
            V("GetActiveConfiguration", 50, "No response received for GetActiveConfiguration command.")},
        {"Active empty", active, {{}},
            V("GetActiveConfiguration", 55, "Response too short for GetActiveConfiguration command.")},
        {"Active 8 bytes", active, {{0x09, 0x01, 0x02, 0x04, 0x00, 0x01, 0x02, 0x03}},
            V("GetActiveConfiguration", 55, "Response too short for GetActiveConfiguration command.")},
        {"Active other ack", active, {{0x09, 0x81, 0x02, 0x04, 0x00, 0x01, 0x02, 0x03, 0x90, 0x00}},
            V("GetActiveConfiguration", 59,
                "Invalid ACK data received from reader after GetActiveConfiguration command.")},

        // GetBaudRate: 0D and a code below 5.
        {"Baud code 4", baud, {{0x0D, 0x04}}, kPass},
        {"Baud empty", baud, {{}}, V("GetBaudRate", 44, "GetBaudRate command response is empty")},
        {"Baud other ack", baud, {{0x0C, 0x01}}, V("GetBaudRate", 48, "GetBaudRate command ACK is invalid")},
        {"Baud code 5", baud, {{0x0D, 0x05}},
            V("GetBaudRate", 55, "GetBaudRate command response contains an invalid baud rate 0x5")},
        {"Baud code FF", baud, {{0x0D, 0xFF}},
            V("GetBaudRate", 55, "GetBaudRate command response contains an invalid baud rate 0xFF")},
        {"Baud ack only", baud, {{0x0D}},
            V("GetBaudRate", 55, "GetBaudRate command response contains an invalid baud rate 0x--")},
        {"Baud other ack alone", baud, {{0x0C}}, V("GetBaudRate", 48, "GetBaudRate command ACK is invalid")},
        {"Baud bare status", baud, {{0x6D, 0x00}}, V("GetBaudRate", 48, "GetBaudRate command ACK is invalid")},

        // GetBeeperVolume: 0C and the volume byte.
        {"Volume", volume, {{0x0C, 0x02}}, kPass},
        {"Volume not executed", CheckOnly<GetBeeperVolumeWithSerialBinaryProtocol>(), {},
            V("GetBeeperVolume", 32, "Attempted to get result of GetBeeperVolume before all responses were received")},
        {"Volume empty", volume, {{}}, V("GetBeeperVolume", 35, "Response phrase is empty")},
        {"Volume other ack", volume, {{0x0D, 0x02}}, V("GetBeeperVolume", 38, "Invalid response phrase")},
        {"Volume ack only", volume, {{0x0C}}, V("GetBeeperVolume", 38, "Invalid response phrase")},
        {"Volume bare status", volume, {{0x6D, 0x00}}, V("GetBeeperVolume", 38, "Invalid response phrase")},

        // GetCardAnalyzerStatus: exactly 0C x x 90 00.
        {"Analyzer status", status, {{0x0C, 0x34, 0x12, 0x90, 0x00}}, kPass},
        {"Analyzer status empty", status, {{}}, V("GetCardAnalyzerStatus", 33, "No response has been received.")},
        {"Analyzer status 6 bytes", status, {{0x0C, 0x34, 0x12, 0x90, 0x00, 0x00}},
            V("GetCardAnalyzerStatus", 37, "Invalid response packet received for GetCardAnalyzerStatus command.")},
        {"Analyzer status error word", status, {{0x0C, 0x34, 0x12, 0x6A, 0x82}},
            V("GetCardAnalyzerStatus", 37, "Invalid response packet received for GetCardAnalyzerStatus command.")},
        {"Analyzer status bare status", status, {{0x6D, 0x00}},
            V("GetCardAnalyzerStatus", 37, "Invalid response packet received for GetCardAnalyzerStatus command.")},

        // GetInstalledHardware: 09 05 and 90 00 at bytes 10 and 11.
        {"Hardware", hardware, {{0x09, 0x05, 0x40, 0, 0, 0, 0x81, 0x02, 0, 0, 0x90, 0x00}}, kPass},
        {"Hardware not executed", CheckOnly<GetInstalledHardwareWithSerialBinaryProtocol>(), {},
            V("GetInstalledHardware", 33,
                "Attempted to get result of GetInstalledHardware before all responses were received")},
        {"Hardware empty", hardware, {{}}, V("GetInstalledHardware", 36, "Response phrase is empty")},
        {"Hardware 11 bytes", hardware, {{0x09, 0x05, 0x40, 0, 0, 0, 0x81, 0x02, 0, 0, 0x90}},
            V("GetInstalledHardware", 40, "Invalid response phrase")},
        {"Hardware other ack", hardware, {{0x09, 0x06, 0x40, 0, 0, 0, 0x81, 0x02, 0, 0, 0x90, 0x00}},
            V("GetInstalledHardware", 40, "Invalid response phrase")},
        {"Hardware and more", hardware, {{0x09, 0x05, 0x40, 0, 0, 0, 0x81, 0x02, 0, 0, 0x90, 0x00, 0x00}}, kPass},
        {"Hardware bare status", hardware, {{0x6D, 0x00}}, V("GetInstalledHardware", 40, "Invalid response phrase")},

        // GetLuid: exactly 11 bytes.
        {"Luid", luid, {{0x05, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00}}, kPass},
        {"Luid not executed", CheckOnly<GetLuidWithSerialBinaryProtocol>(), {},
            V("GetLuid", 33, "Attempted to get result of GetLuid before all responses were received.")},
        {"Luid empty", luid, {{}}, V("GetLuid", 36, "Empty response has been received after GetLuid command.")},
        {"Luid 12 bytes", luid, {{0x05, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00, 0x00}},
            V("GetLuid", 39, "Invalid ACK data received from reader after GetLuid command")},
        {"Luid bare status", luid, {{0x6D, 0x00}},
            V("GetLuid", 39, "Invalid ACK data received from reader after GetLuid command")},

        // GetSystemUptime: 09 06 and 90 00 at bytes 6 and 7.
        {"Uptime", uptime, {{0x09, 0x06, 0x78, 0x56, 0x34, 0x12, 0x90, 0x00}}, kPass},
        {"Uptime and more", uptime, {{0x09, 0x06, 0x78, 0x56, 0x34, 0x12, 0x90, 0x00, 0xEE}}, kPass},
        {"Uptime not executed", CheckOnly<GetSystemUptimeWithSerialBinaryProtocol>(), {},
            V("GetSystemUptime", 33,
                "Attempted to get result of Get System Uptime before all responses were received")},
        {"Uptime empty", uptime, {{}}, V("GetSystemUptime", 37, "Response phrase is empty")},
        {"Uptime error word", uptime, {{0x09, 0x06, 0x78, 0x56, 0x34, 0x12, 0x6A, 0x82}},
            V("GetSystemUptime", 42, "Invalid response phrase")},
        {"Uptime 7 bytes", uptime, {{0x09, 0x06, 0x78, 0x56, 0x34, 0x12, 0x90}},
            V("GetSystemUptime", 42, "Invalid response phrase")},
        {"Uptime bare status", uptime, {{0x6D, 0x00}}, V("GetSystemUptime", 42, "Invalid response phrase")},

        // LoadStoredDefaults: 90 00 first.
        {"Defaults", defaults, {{0x90, 0x00}}, kPass},
        {"Defaults and more", defaults, {{0x90, 0x00, 0x00}}, kPass},
        {"Defaults not executed", CheckOnly<LoadStoredDefaultsWithSerialBinaryProtocol>(), {},
            V("LoadStoredDefaults", 34, "LoadStoredDefaults did not get response data to validate response.")},
        {"Defaults empty", defaults, {{}},
            V("LoadStoredDefaults", 37, "LoadStoredDefaults command response was empty.")},
        {"Defaults 6A82", defaults, {{0x6A, 0x82}},
            V("LoadStoredDefaults", 40, "Invalid ACK data received from reader after LoadStoredDefaults command")},

        // SetActiveConfiguration: 09 81 and 90 00 at bytes 8 and 9.
        {"Set active", setActive, {{0x09, 0x81, 0x02, 0x04, 0, 0, 0, 0, 0x90, 0x00}}, kPass},
        {"Set active not executed", CheckOnly<SetActiveConfigurationWithSerialBinaryProtocol>(uint8_t{2}), {},
            V("SetActiveConfiguration", 34,
                "Attempted to get result of SetActiveConfiguration before all responses were received")},
        {"Set active empty", setActive, {{}},
            V("SetActiveConfiguration", 37, "SetActiveConfiguration command response was empty.")},
        {"Set active read ack", setActive, {{0x09, 0x01, 0x02, 0x04, 0, 0, 0, 0, 0x90, 0x00}},
            V("SetActiveConfiguration", 40,
                "Invalid ACK data received from reader after SetActiveConfiguration command")},
        {"Set active bare status", setActive, {{0x6B, 0x00}},
            V("SetActiveConfiguration", 40,
                "Invalid ACK data received from reader after SetActiveConfiguration command")},

        // SetBaudRate: 0D, then 90, then 00, each with its own message.
        {"Set baud", setBaud, {{0x0D, 0x90, 0x00}}, kPass},
        {"Set baud empty", setBaud, {{}}, V("SetBaudRate", 43, "SetBaudRate command response is empty")},
        {"Set baud other ack", setBaud, {{0x0C, 0x90, 0x00}},
            V("SetBaudRate", 47, "Invalid ACK data received from reader after SetBaudRate command")},
        {"Set baud 6B00", setBaud, {{0x0D, 0x6B, 0x00}},
            V("SetBaudRate", 51, "Invalid response code received from reader after SetBaudRate command")},
        {"Set baud ack only", setBaud, {{0x0D}},
            V("SetBaudRate", 51, "Invalid response code received from reader after SetBaudRate command")},
        {"Set baud 9001", setBaud, {{0x0D, 0x90, 0x01}}, V("SetBaudRate", 55, "SetBaudRate command failed")},
        {"Set baud no SW2", setBaud, {{0x0D, 0x90}}, V("SetBaudRate", 55, "SetBaudRate command failed")},

        // SetBeeperVolume and SetCardAnalyzerControl: 0C 90 00 first.
        {"Set volume", setVolume, {{0x0C, 0x90, 0x00}}, kPass},
        {"Set volume and more", setVolume, {{0x0C, 0x90, 0x00, 0xFF}}, kPass},
        {"Set volume empty", setVolume, {{}}, V("SetBeeperVolume", 32, "SetBeeperVolume command response was empty.")},
        {"Set volume error word", setVolume, {{0x0C, 0x6A, 0x82}},
            V("SetBeeperVolume", 39, "Invalid response received")},
        {"Set volume bare status", setVolume, {{0x6B, 0x00}}, V("SetBeeperVolume", 39, "Invalid response received")},
        {"Control", control, {{0x0C, 0x90, 0x00}}, kPass},
        {"Control empty", control, {{}},
            V("SetCardAnalyzerControl", 33,
                "Empty response has been received from reader after SetCardAnalyzerControl command")},
        {"Control other ack", control, {{0x0D, 0x90, 0x00}},
            V("SetCardAnalyzerControl", 37,
                "Invalid ACK data has been received from reader after SetCardAnalyzerControl command")},
        {"Control bare status", control, {{0x6D, 0x00}},
            V("SetCardAnalyzerControl", 37,
                "Invalid ACK data has been received from reader after SetCardAnalyzerControl command")},

        // WriteConfiguration: exactly 90 00.
        {"Write", write, {{0x90, 0x00}}, kPass},
        {"Write empty", write, {{}},
            V("WriteConfiguration", 40,
                "Empty response has been received from reader after WriteConfiguration command")},
        {"Write 900000", write, {{0x90, 0x00, 0x00}},
            V("WriteConfiguration", 44,
                "Invalid response has been received from reader after WriteConfiguration command")},
        {"Write 6A82", write, {{0x6A, 0x82}},
            V("WriteConfiguration", 44,
                "Invalid response has been received from reader after WriteConfiguration command")},

        // GetCardData: exact length by size, status at its position; 6A 82 is no card.
        {"Card 8", card8, {CardReply(8, 0x90, 0x00)}, kPass},
        {"Card 8 9001 passes on SW1", card8, {CardReply(8, 0x90, 0x01)}, kPass},
        {"Card 8 no card", card8, {CardReply(8, 0x6A, 0x82)}, kPass},
        {"Card 8 6A83", card8, {CardReply(8, 0x6A, 0x83)},
            V("GetCardData", 78, "Response phrase at index 13 is not a valid response. Expected 0x90, got 0x6a")},
        {"Card 8 14 bytes", card8, {Bytes(14, 0x00)}, V("GetCardData", 65, cardSizeMessage + "14 bytes")},
        {"Card 8 16 bytes", card8, {CardReply(8, 0x90, 0x00, 1)}, V("GetCardData", 65, cardSizeMessage + "16 bytes")},
        {"Card 8 bare status", card8, {{0x6A, 0x82}}, V("GetCardData", 65, cardSizeMessage + "2 bytes")},
        {"Card empty", card8, {{}}, V("GetCardData", 57, "Response phrase at index 0 is empty")},
        {"Card not executed", CheckOnly<GetCardDataWithSerialBinaryProtocol>(GetCardDataSizeParameters::EightBytes), {},
            V("GetCardData", 53, "Attempted to get result of GetCardData before all responses were received")},
        {"Card 32", card32, {CardReply(32, 0x90, 0x00)}, kPass},
        {"Card 32 no card", card32, {CardReply(32, 0x6A, 0x82)}, kPass},
        {"Card 32 38 bytes", card32, {Bytes(38, 0x00)}, V("GetCardData", 87, largeCardSizeMessage + "38 bytes")},
        {"Card 32 6B00", card32, {CardReply(32, 0x6B, 0x00)},
            V("GetCardData", 100, "Response phrase at index 37 is not a valid response. Expected 0x90, got 0x6b")},
        {"Card 32 given a size 1 reply", card32, {CardReply(8, 0x90, 0x00)},
            V("GetCardData", 87, largeCardSizeMessage + "15 bytes")},

        // GetESN, GetPartNumber: counts, emptiness per reply, acknowledge per reply.
        {"ESN", esn, {{0x08, 0x41}, {0x08}, {0x08}, {0x08}, {0x08}}, kPass},
        {"ESN not executed", CheckOnly<GetESNWithSerialBinaryProtocol>(), {},
            V("GetESN", 40, "Attempted to get result of GetESN before all responses were received")},
        {"ESN third empty", esn, {{0x08}, {0x08}, {}, {0x08}, {0x08}},
            V("GetESN", 46, "Response phrase at index 2 is empty")},
        {"ESN other ack", esn, {{0x08}, {0x0C}, {0x08}, {0x08}, {0x08}},
            V("GetESN", 50, "Invalid ACK data received from reader after GetESN command")},
        {"ESN bare status", esn, {{0x6D, 0x00}, {0x6D, 0x00}, {0x6D, 0x00}, {0x6D, 0x00}, {0x6D, 0x00}},
            V("GetESN", 50, "Invalid ACK data received from reader after GetESN command")},
        {"Part number", part, {{0x0C, 0x41}, {0x0C}, {0x0C}}, kPass},
        {"Part number not executed", CheckOnly<GetPartNumberWithSerialBinaryProtocol>(), {},
            V("GetPartNumber", 39, "Attempted to get result of GetPartNumber before all responses were received")},
        {"Part number second empty", part, {{0x0C}, {}, {0x0C}},
            V("GetPartNumber", 45, "Response phrase at index 1 is empty")},
        {"Part number bare status", part, {{0x6D, 0x00}, {0x6D, 0x00}, {0x6D, 0x00}},
            V("GetPartNumber", 49, "Invalid ACK data received from reader after GetPartNumber command")},
        {"Part number 10 bytes passes the check", part, {Bytes(10, 0x0C), {0x0C}, {0x0C}}, kPass},

        // GetQueuedId: per reply emptiness, exact length 11, acknowledge and status.
        {"Queued", queued, {kQueued, kQueued, kQueued, kQueued, kQueued}, kPass},
        {"Queued not executed", CheckOnly<GetQueuedIdWithSerialBinaryProtocol>(QueuedIdFlagParameters::None), {},
            V("GetQueuedId", 38, "Attempted to get result of GetQueuedID before all responses were received")},
        {"Queued first empty", queued, {{}, kQueued, kQueued, kQueued, kQueued},
            V("GetQueuedId", 44, "Response phrase at index 0 is empty")},
        {"Queued fourth 12 bytes", queued,
            {kQueued, kQueued, kQueued, Bytes{0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0, 0}, kQueued},
            V("GetQueuedId", 48, "Response phrase at index 3 is 12 bytes but should be 11")},
        {"Queued last error word", queued,
            {kQueued, kQueued, kQueued, kQueued, Bytes{0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 0x6A, 0x82}},
            V("GetQueuedId", 52, "Invalid ACK data received from reader after GetQueuedID command")},
        {"Queued bare status", queued, {kQueued, kQueued, {0x6D, 0x00}, kQueued, kQueued},
            V("GetQueuedId", 48, "Response phrase at index 2 is 2 bytes but should be 11")},
        {"Queued other ack", queued,
            {kQueued, Bytes{0x0D, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00}, kQueued, kQueued, kQueued},
            V("GetQueuedId", 52, "Invalid ACK data received from reader after GetQueuedID command")},

        // GetString: the first reply's acknowledge or error word, the last reply's terminator.
        {"String", text, {{0x0C, 0x41, 0x00}}, kPass},
        {"String 6700", text, {{0x67, 0x00}},
            V("GetString", 56, "Provided index is invalid - out of range for Get String command")},
        {"String 6B00", text, {{0x6B, 0x00}},
            V("GetString", 53, "Requested string is invalid - out of range for Get String command")},
        {"String 6D00", text, {{0x6D, 0x00}},
            V("GetString", 59, "Invalid ACK received from reader after Get String command")},
        {"String 6701 not named", text, {{0x67, 0x01, 0x00}},
            V("GetString", 59, "Invalid ACK received from reader after Get String command")},
        {"String not executed", CheckOnly<GetStringWithSerialBinaryProtocol>(GetStringIndex::String1), {},
            V("GetString", 41, "No response received from the device.")},
        {"String empty reply ends the exchange", text, {{}},
            Failure{"The byte array received by GetStringWithSerialBinaryProtocol is empty.", 81,
                "ReverseSeekNullTerminator", "GetStringWithSerialBinaryProtocol"}},
        {"String second page empty", text, {{0x0C, 0x41}, {}},
            Failure{"The byte array received by GetStringWithSerialBinaryProtocol is empty.", 81,
                "ReverseSeekNullTerminator", "GetStringWithSerialBinaryProtocol"}},

        // GetSupportedCards: per page emptiness, then 09 04 and SW1 at byte 11.
        {"Cards", cards, {kSupportedEnd}, kPass},
        {"Cards two pages", cards, {kSupportedMore, kSupportedEnd}, kPass},
        {"Cards not executed", CheckOnly<GetSupportedCardsWithSerialBinaryProtocol>(), {},
            V("GetSupportedCards", 50, "No response received from reader after GetSupportedCards command")},
        {"Cards silent", cards, {{}}, V("GetSupportedCards", 56, "Response phrase at index 0 is empty")},
        {"Cards second page silent", cards, {kSupportedMore, {}},
            V("GetSupportedCards", 56, "Response phrase at index 1 is empty")},
        {"Cards bare status", cards, {{0x6D, 0x00}},
            V("GetSupportedCards", 61, "Invalid ACK data received from reader after GetSupportedCards command")},
        {"Cards error word at byte 11", cards,
            {{0x09, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6A, 0x82}},
            V("GetSupportedCards", 61, "Invalid ACK data received from reader after GetSupportedCards command")},

        // GetCardAnalyzerData: headers checked on arrival, data replies afterwards.
        {"Analyzer one card", Analyzer(1), {kAnalyzerHeader12, kAnalyzerData}, kPass},
        {"Analyzer empty header", Analyzer(1), {{}},
            Failure{"Empty response phrase has been received from reader.", 68, "validateCardTypeAndBitsResponse",
                "GetCardAnalyzerDataWithSerialBinaryProtocol"}},
        {"Analyzer not supported", Analyzer(1), {{0x6D, 0x00}},
            Failure{"Feature not supported for this reader.", 72, "validateCardTypeAndBitsResponse",
                "GetCardAnalyzerDataWithSerialBinaryProtocol"}},
        {"Analyzer short header", Analyzer(1), {{0x0C, 0x22, 0x11, 0x0C, 0, 0, 0, 0, 0, 0x90}},
            Failure{"Invalid ACK data received from reader for GetCardAnalyzerData command.", 76,
                "validateCardTypeAndBitsResponse", "GetCardAnalyzerDataWithSerialBinaryProtocol"}},
        {"Analyzer empty data", Analyzer(1), {kAnalyzerHeader12, {}},
            V("GetCardAnalyzerData", 92, "Empty card data response has been received from reader.")},
        {"Analyzer bad data", Analyzer(1), {kAnalyzerHeader12, {0x0C, 0xAA, 0xBB, 0, 0, 0, 0, 0, 0, 0x6A, 0x82}},
            V("GetCardAnalyzerData", 96, "Invalid ACK data received from reader after GetCardAnalyzerData command.")},
        {"Analyzer only empty cards", Analyzer(2),
            {{0x0C, 0x22, 0x11, 0x00, 0, 0, 0, 0, 0, 0x90, 0x00}, {0x0C, 0x22, 0x11, 0x00, 0, 0, 0, 0, 0, 0x90, 0x00}},
            V("GetCardAnalyzerData", 86,
                "Result parsing of CardAnalyzerData failed because the command did not receive a response from the "
                "reader.")},
        {"Analyzer records wanting more data", Analyzer(1, {CardAnalyzerData{}, pending}),
            {kAnalyzerHeader12, kAnalyzerData},
            V("GetCardAnalyzerData", 109, "Response phrases received are lesser than expected")},

        // SetLuid: the acknowledge 06 (6B the reader's time-out), then 90 00.
        {"Set LUID", setLuid, {{0x06}, {0x90, 0x00}}, kPass},
        {"Set LUID not executed", CheckOnly<SetLuidWithSerialBinaryProtocol>(uint16_t{1}), {},
            V("SetLuid", 45, "Attempted to get result of SetLuid before all responses were received")},
        {"Set LUID first empty", setLuid, {{}, {0x90, 0x00}},
            V("SetLuid", 49, "Empty response has been received from reader after SetLuid command")},
        {"Set LUID second empty", setLuid, {{0x06}, {}},
            V("SetLuid", 49, "Empty response has been received from reader after SetLuid command")},
        {"Set LUID timeout", setLuid, {{0x6B}, {0x90, 0x00}},
            V("SetLuid", 56,
                "Reader reports a timeout error (no followup within 100ms => 0x6B) after sending SetLuid command")},
        {"Set LUID other ack", setLuid, {{0x07}, {0x90, 0x00}},
            V("SetLuid", 58, "Invalid ACK received from reader after SetLuid command")},
        {"Set LUID data refused", setLuid, {{0x06}, {0x6A, 0x82}},
            V("SetLuid", 63, "Invalid response received from reader after sending LUID data")},
        {"Set LUID data status cut", setLuid, {{0x06}, {0x90}},
            V("SetLuid", 63, "Invalid response received from reader after sending LUID data")},
    };
}

class SerialBinaryReplyCheckTest : public ::testing::TestWithParam<CheckCase> { };

// Runs one row and compares the complete failure, so a right message from the wrong line or
// function still counts as an error.
TEST_P(SerialBinaryReplyCheckTest, PassesOrFailsExactly)
{
    CheckCase const& c = GetParam();
    // Gives nullopt when the run finishes without a failure.
    std::optional<Failure> const failure = RunWithReplies(c.run, c.replies);
    if (c.expected) {
        // Must end the test when there is no failure, because the next line dereferences it.
        ASSERT_TRUE(failure.has_value()) << "expected " << *c.expected;
        EXPECT_EQ(*failure, *c.expected);
    } else {
        // The streamed text is evaluated only when the expectation is not met, so the empty
        // optional is not dereferenced on a pass.
        EXPECT_FALSE(failure.has_value()) << "unexpected " << *failure;
    }
}

// The rows are built by Cases, so a new command needs only its rows there or in BaseCases and no
// further test.
INSTANTIATE_TEST_SUITE_P(AllCommands, SerialBinaryReplyCheckTest, ::testing::ValuesIn(Cases()),
    [](auto const& info) { return TestName(info.param.label); });

} // namespace
