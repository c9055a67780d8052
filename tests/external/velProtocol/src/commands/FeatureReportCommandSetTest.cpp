/*
 * Exercises the feature report command classes against a scripted transport, without a reader
 * attached. Three tables drive the tests: the first pairs constructor arguments with the phrases a
 * command must send, the second pairs bad replies with the failure they must raise, the third
 * pairs good replies with the decoded fields. A command is built, Execute sends its phrases and
 * takes its replies from the transport, then ValidateResponse judges the reply and a getter such
 * as GetResult or ParseResult decodes it. Some classes check a reply while Execute is still
 * running, so the method that reports a failure is part of what is tested. Replies are queued
 * before Execute and used in queue order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FeatureReportCommandTestSupport.h"
#include "FirmwareVersions.h"
#include "ProtocolTypes.h"
#include "commands/BeepWithFeatureReportProtocol.h"
#include "commands/ConfigureModuleStateWithFeatureReportProtocol.h"
#include "commands/CopyConfigurationWithFeatureReportProtocol.h"
#include "commands/EnableTransparentModeWithFeatureReportProtocol.h"
#include "commands/GetActiveConfigurationWithFeatureReportProtocol.h"
#include "commands/GetBeeperVolumeWithFeatureReportProtocol.h"
#include "commands/GetBleConfigurationWithFeatureReportProtocol.h"
#include "commands/GetCardAnalyzerStatusWithFeatureReportProtocol.h"
#include "commands/GetCardBitCountWithFeatureReportProtocol.h"
#include "commands/GetBluetoothFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/GetControlFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/GetRadioFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/GetSamFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock1WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock2WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock3WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock4WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock5WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock1WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock2WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock3WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock4WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock5WithFeatureReportProtocol.h"
#include "commands/GetInstalledHardwareWithFeatureReportProtocol.h"
#include "commands/GetLuidWithFeatureReportProtocol.h"
#include "commands/GetMifareWriterStatusWithFeatureReportProtocol.h"
#include "commands/GetSystemUptimeWithFeatureReportProtocol.h"
#include "commands/GetTransparentModeStatusWithFeatureReportProtocol.h"
#include "commands/LoadStoredDefaultsWithFeatureReportProtocol.h"
#include "commands/MifareWriterChangeKeyWithFeatureReportProtocol.h"
#include "commands/MifareWriterCreateAidWithFeatureReportProtocol.h"
#include "commands/MifareWriterCreateFileWithFeatureReportProtocol.h"
#include "commands/MifareWriterFormatCardWithFeatureReportProtocol.h"
#include "commands/SetActiveConfigurationWithFeatureReportProtocol.h"
#include "commands/SetBeeperVolumeWithFeatureReportProtocol.h"
#include "commands/SetBleConfigurationWithFeatureReportProtocol.h"
#include "commands/SetCardAnalyzerControlWithFeatureReportProtocol.h"
#include "commands/SetLuidWithFeatureReportProtocol.h"
#include "commands/WriteConfigurationWithFeatureReportProtocol.h"

namespace {

using namespace FeatureReportCommandTest;
using namespace VelProtocol;

// Turns constructor arguments into a factory, so a table row can hold the recipe for a command
// instead of a live object. The command class is given explicitly and the argument types are
// deduced. Each call of the returned function builds a new command, owned by the caller through a
// Command pointer, so C must derive from Command.
template <class C, class... A>
std::function<std::unique_ptr<Command>()> Make(A... args)
{
    // The arguments are captured by value because the factory outlives this call; references would
    // dangle by the time the test runs. Parentheses rather than braces let an int such as the 2 in
    // the beep rows convert to a narrower constructor parameter, which braces would reject as
    // narrowing.
    return [=]() { return std::unique_ptr<Command>(new C(args...)); };
}

// Casts a raw id, so that a row can be written with the same number that appears in its phrase:
// Module(3) goes out as byte 3 of 8C 0B 02 03 09, and a reply with 04 in that place is refused.
ReaderModuleId Module(uint8_t id)
{
    return static_cast<ReaderModuleId>(id);
}
// Same idea for states. State(9) is sent as 09 by a write, while a read puts 00 in that place
// whatever state it was given.
ReaderModuleState State(uint8_t state)
{
    return static_cast<ReaderModuleState>(state);
}

// Input of the create AID cases, which expect 88 81 AB CD EF 55 E2 0C. The values are chosen so
// that a swapped byte or nibble shows up in the phrase.
MifareWriterAidInformation Aid()
{
    MifareWriterAidInformation aid;
    // Three bytes of this value are sent, high byte first: AB CD EF. The leading 00 of the 32-bit
    // literal does not appear in the phrase.
    aid.AID = 0x00ABCDEF;
    aid.FifthByte = 0x55;
    // Key number and operation share one byte, with the key number in the high nibble: 14 is 0xE
    // and the operation is 2, giving 0xE2. Both have to fit in four bits for this packing to keep
    // them apart.
    aid.CardKeyNo = 14;
    aid.OperationType = 2;
    aid.KeyType = 12;
    return aid;
}

// Input of the change key cases. The four fields follow the code 88 82 in declaration order as
// used here, giving 03 11 22 02, and the remaining bytes of the phrase are zero.
MifareWriterKeyInformation Key()
{
    MifareWriterKeyInformation key;
    key.CardKeyNo = 3;
    key.SecondByte = 0x11;
    key.ThirdByte = 0x22;
    key.FeatureFlag = 2;
    return key;
}

// Input of the create file cases. The fields are sent one byte each after 88 83: 01 80 0E 04 03
// 03. The last two share the value 3, so this row would not notice if those two were exchanged.
MifareWriterFileInformation File()
{
    MifareWriterFileInformation file;
    file.FirstByte = 1;
    // 128 is sent as the single byte 0x80. It has the top bit set, so the row also shows that the
    // length is handled as an unsigned byte.
    file.FileLength = 128;
    file.WriteKey = 14;
    file.FourthByte = 4;
    file.EncryptionMode = 3;
    file.FeatureFlag = 3;
    return file;
}

// Signed levels travel as two's complement bytes: -30 becomes 256 - 30 = 226 = 0xE2 and -4 becomes
// 0xFC. The settings byte is masked by the write command, which clears bits 5 and 6, so 0xFF is
// sent as 0x9F. Ble(0xFF, -30, -4) therefore ends up as 9F E2 FC behind 8C 87.
BleConfiguration Ble(uint8_t settings, int8_t rssi, int8_t power)
{
    BleConfiguration ble;
    ble.Settings = settings;
    ble.TapInRssi = rssi;
    ble.TxPower = power;
    return ble;
}

// Lets the firmware version cases give the module type as a raw number. It is the last meaningful
// byte of the request, after 89 03 and a byte that differs per command: 00 for control, 01 for
// radio, 02 for Bluetooth. ModuleType(2) on the control command gives 89 03 00 02.
FirmwareVersionModuleType ModuleType(uint8_t type)
{
    return static_cast<FirmwareVersionModuleType>(type);
}

// Block 3 with leading count 2 and trailing count 1: byte 4 is 0x12.
ReaderConfigurationBlock3 Block3()
{
    // Fields not assigned below have to start out as zero, since the expected phrase 02 10 0D 00
    // 12 00 00 41 has 00 in bytes 3, 5 and 6. If the block stopped initialising its members, the
    // row would fail or turn unpredictable.
    ReaderConfigurationBlock3 block;
    block.EnableGreenLed = 1;
    block.EnableBeepOnCardRead = 1;
    block.CardGoneCharacter1 = 0x0D;
    // The two counts share byte 4, the leading count in the low nibble and the trailing count in
    // the high one: 2 + (1 << 4) = 0x12. Different values are used so that swapped nibbles would
    // give 0x21 and be noticed.
    block.LeadingCharacterCount = 2;
    block.TrailingCharacterCount = 1;
    block.LeadingTrailingCharacter2 = 0x41;
    return block;
}

// Neutral reply for commands that do not examine content while Execute runs. It has full length,
// since it gets past the eight-byte size check of the transparent mode command and is then read
// there as "not supported". The BLE read row cannot use it: that command checks the header on
// arrival, so its row answers with 8C 07 instead.
Bytes const kZero = P({});

// ---------------------------------------------------------------------------
// Arguments in, phrases out.

std::vector<PhraseCase> const kPhraseCases = {
    {"beep short", Make<BeepWithFeatureReportProtocol>(2, BEEP_DURATION::Short), {kZero}, {P({0x8C, 0x03, 0x02})}, 1},
    {"beep long sets bit 7", Make<BeepWithFeatureReportProtocol>(2, BEEP_DURATION::Long), {kZero},
     {P({0x8C, 0x03, 0x82})}, 1},
    {"beep with another duration value is short", Make<BeepWithFeatureReportProtocol>(5, static_cast<BEEP_DURATION>(7)),
     {kZero}, {P({0x8C, 0x03, 0x05})}, 1},
    {"module state write sends the state",
     Make<ConfigureModuleStateWithFeatureReportProtocol>(ReaderModuleAction::Write, Module(3), State(9)), {kZero},
     {P({0x8C, 0x0B, 0x02, 0x03, 0x09})}, 1},
    {"module state read sends 00 for the state",
     Make<ConfigureModuleStateWithFeatureReportProtocol>(ReaderModuleAction::Read, Module(3), State(9)), {kZero},
     {P({0x8C, 0x0B, 0x01, 0x03, 0x00})}, 1},
    {"copy configuration",
     Make<CopyConfigurationWithFeatureReportProtocol>(ConfigurationLocation::Stored1, ConfigurationLocation::Stored2,
                                                      uint8_t{0x07}, uint8_t{0x08}),
     {kZero}, {P({0x89, 0x82, 0x01, 0x02, 0x07, 0x08})}, 1},
    {"enable transparent mode", Make<EnableTransparentModeWithFeatureReportProtocol>(uint8_t{1}), {kZero},
     {P({0x8C, 0x80, 0x01})}, 1},
    {"get active configuration", Make<GetActiveConfigurationWithFeatureReportProtocol>(), {kZero}, {P({0x89, 0x01})},
     1},
    {"get beeper volume", Make<GetBeeperVolumeWithFeatureReportProtocol>(), {kZero}, {P({0x8C, 0x06})}, 1},
    {"get BLE configuration", Make<GetBleConfigurationWithFeatureReportProtocol>(), {P({0x8C, 0x07})},
     {P({0x8C, 0x07})}, 1},
    {"get card analyzer status", Make<GetCardAnalyzerStatusWithFeatureReportProtocol>(), {kZero}, {P({0x8C, 0x08})},
     1},
    {"get card bit count", Make<GetCardBitCountWithFeatureReportProtocol>(), {kZero}, {P({0x8E})}, 1},
    {"get installed hardware", Make<GetInstalledHardwareWithFeatureReportProtocol>(), {kZero}, {P({0x89, 0x05})}, 1},
    {"get LUID", Make<GetLuidWithFeatureReportProtocol>(), {kZero}, {P({0x8A})}, 1},
    {"get MIFARE writer status", Make<GetMifareWriterStatusWithFeatureReportProtocol>(), {kZero}, {P({0x88, 0x88})},
     1},
    {"get system uptime", Make<GetSystemUptimeWithFeatureReportProtocol>(), {kZero}, {P({0x89, 0x06})}, 1},
    {"get transparent mode status", Make<GetTransparentModeStatusWithFeatureReportProtocol>(), {kZero},
     {P({0x8C, 0x00})}, 1},
    {"load stored defaults reads nothing", Make<LoadStoredDefaultsWithFeatureReportProtocol>(), {}, {P({0xA0})}, 0},
    {"write configuration reads nothing", Make<WriteConfigurationWithFeatureReportProtocol>(), {}, {P({0x90})}, 0},
    {"MIFARE change key", Make<MifareWriterChangeKeyWithFeatureReportProtocol>(Key()), {kZero},
     {P({0x88, 0x82, 0x03, 0x11, 0x22, 0x02})}, 1},
    {"MIFARE create AID: AID high byte first, key number and operation as nibbles",
     Make<MifareWriterCreateAidWithFeatureReportProtocol>(Aid()), {kZero},
     {P({0x88, 0x81, 0xAB, 0xCD, 0xEF, 0x55, 0xE2, 0x0C})}, 1},
    {"MIFARE create file", Make<MifareWriterCreateFileWithFeatureReportProtocol>(File()), {kZero},
     {P({0x88, 0x83, 0x01, 0x80, 0x0E, 0x04, 0x03, 0x03})}, 1},
    {"MIFARE format card", Make<MifareWriterFormatCardWithFeatureReportProtocol>(), {kZero}, {P({0x88, 0x87})}, 1},
    {"set active configuration", Make<SetActiveConfigurationWithFeatureReportProtocol>(uint8_t{3}), {kZero},
     {P({0x89, 0x81, 0x03})}, 1},
    {"set beeper volume", Make<SetBeeperVolumeWithFeatureReportProtocol>(BeepVolume::Level2), {kZero},
     {P({0x8C, 0x86, 0x02})}, 1},
    {"set BLE configuration clears bits 5 and 6",
     Make<SetBleConfigurationWithFeatureReportProtocol>(Ble(0xFF, -30, -4)), {kZero},
     {P({0x8C, 0x87, 0x9F, 0xE2, 0xFC})}, 1},
    {"set card analyzer control",
     Make<SetCardAnalyzerControlWithFeatureReportProtocol>(CardAnalyzerControlParameter::Value2), {kZero},
     {P({0x8C, 0x88, 0x02})}, 1},
    {"set LUID: code, then 00 lo hi, nothing read", Make<SetLuidWithFeatureReportProtocol>(uint16_t{0x1234}), {},
     {P({0x8A}), P({0x00, 0x34, 0x12})}, 0},
    {"get configuration block 1", Make<GetConfigurationBlock1WithFeatureReportProtocol>(), {kZero}, {P({0x80})}, 1},
    {"get configuration block 2", Make<GetConfigurationBlock2WithFeatureReportProtocol>(), {kZero}, {P({0x81})}, 1},
    {"get configuration block 3", Make<GetConfigurationBlock3WithFeatureReportProtocol>(), {kZero}, {P({0x82})}, 1},
    {"get configuration block 4", Make<GetConfigurationBlock4WithFeatureReportProtocol>(), {kZero}, {P({0x83})}, 1},
    {"get configuration block 5", Make<GetConfigurationBlock5WithFeatureReportProtocol>(), {kZero}, {P({0x84})}, 1},
    {"set configuration block 1: code, then the block, nothing read",
     Make<SetConfigurationBlock1WithFeatureReportProtocol>(
         ReaderConfigurationBlock1::FromVector(Bytes{0x1A, 0x0A, 0x53, 0x1A, 0x22, 0x2C, 0x0D, 0x81})),
     {}, {P({0x80}), Bytes{0x1A, 0x0A, 0x53, 0x1A, 0x22, 0x2C, 0x0D, 0x81}}, 0},
    {"set configuration block 2", Make<SetConfigurationBlock2WithFeatureReportProtocol>(
                                      ReaderConfigurationBlock2::FromVector(P({0, 0, 0x14, 0, 0, 0, 0x01, 0xF0}))),
     {}, {P({0x81}), P({0, 0, 0x14, 0, 0, 0, 0x01, 0xF0})}, 0},
    {"set configuration block 3", Make<SetConfigurationBlock3WithFeatureReportProtocol>(Block3()), {},
     {P({0x82}), P({0x02, 0x10, 0x0D, 0x00, 0x12, 0x00, 0x00, 0x41})}, 0},
    {"set configuration block 4", Make<SetConfigurationBlock4WithFeatureReportProtocol>(
                                      ReaderConfigurationBlock4::FromVector(P({1, 2, 3, 4, 5, 0xFE, 7, 8}))),
     {}, {P({0x83}), P({1, 2, 3, 4, 5, 0xFE, 7, 8})}, 0},
    {"set configuration block 5", Make<SetConfigurationBlock5WithFeatureReportProtocol>(
                                      ReaderConfigurationBlock5::FromVector(P({0x01, 0x34, 0x12}))),
     {}, {P({0x84}), P({0x01, 0x34, 0x12})}, 0},
    {"control firmware version", Make<GetControlFirmwareVersionWithFeatureReportProtocol>(ModuleType(2)), {kZero},
     {P({0x89, 0x03, 0x00, 0x02})}, 1},
    {"radio firmware version", Make<GetRadioFirmwareVersionWithFeatureReportProtocol>(ModuleType(1)), {kZero},
     {P({0x89, 0x03, 0x01, 0x01})}, 1},
    {"Bluetooth firmware version", Make<GetBluetoothFirmwareVersionWithFeatureReportProtocol>(ModuleType(0)), {kZero},
     {P({0x89, 0x03, 0x02, 0x00})}, 1},
    {"FeliCa SAM firmware version", Make<GetSamFirmwareVersionWithFeatureReportProtocol>(uint8_t{3}), {kZero},
     {P({0x89, 0x03, 0x04, 0x03})}, 1},
};

// A row holds a name, a factory, the replies to queue, the phrases expected on the wire in order,
// and a number that is 1 where a reply is queued and 0 where nothing is read. Two expected phrases
// mean that the code and the data are sent separately: SetLuid with 0x1234 sends 8A, then 00 34
// 12, low byte first. The beep rows show that bit 7 is set for Long and not for other durations: 2
// becomes 0x82 for Long, while 5 with the duration value 7 stays 0x05.
TEST(FeatureReportCommandSet, SendsThePhrasesOfItsArguments)
{
    for (auto const& c : kPhraseCases) {
        RunPhraseCase(c);
    }
}

// ---------------------------------------------------------------------------
// Replies in, failures out. Where a class checks several things, the first
// failing check is the one reported.

template <class C>
void ExecuteAndValidate(C& command, ScriptedTransport& transport)
{
    // Execute has to come first, because ValidateResponse judges the reply stored by it. If
    // Execute itself throws, as with the replies checked on arrival, ValidateResponse is not
    // reached and the failure carries the name of the earlier method. Taking C by reference leaves
    // the command with the caller, who can read its result afterwards.
    command.Execute(transport);
    command.ValidateResponse();
}

// Expands to a lambda without captures, so the constructor arguments are evaluated inside it on
// each run and may use namespace-scope names and constants, not locals. Commas in a call such as
// Ble(1, -30, 0) are protected by its parentheses; commas inside braces would not be, though the
// ellipsis collects and restores them.
#define VALIDATE(Class, ...)                                                                                           \
    [](ScriptedTransport& t) {                                                                                         \
        Class command{__VA_ARGS__};                                                                                    \
        ExecuteAndValidate(command, t);                                                                                \
    }
// Calls a method on a command that was never executed; the transport parameter has no name because
// it is not used. The cast to void allows the same macro for ValidateResponse and for getters
// whose return value would otherwise be dropped with a possible warning.
#define UNEXECUTED(Class, call, ...)                                                                                   \
    [](ScriptedTransport&) {                                                                                           \
        Class command{__VA_ARGS__};                                                                                    \
        (void)command.call();                                                                                          \
    }
// Form for commands built without arguments. Before C++20 the ellipsis of a variadic macro had to
// receive at least one argument, so VALIDATE(Class) alone would not be portable.
#define VALIDATE0(Class)                                                                                               \
    [](ScriptedTransport& t) {                                                                                         \
        Class command;                                                                                                 \
        ExecuteAndValidate(command, t);                                                                                \
    }
// Counterpart of UNEXECUTED for default-constructed commands. The outcome depends on the class:
// most rows expect a failure naming the missing reply, while the BLE read getter, tested in the
// result table, returns zeros.
#define UNEXECUTED0(Class, call)                                                                                       \
    [](ScriptedTransport&) {                                                                                           \
        Class command;                                                                                                 \
        (void)command.call();                                                                                          \
    }
// Skips ValidateResponse on purpose and goes from Execute straight to the getter, so that the
// getter's own check is the one that fires. With the 3-byte reply 89 01 00, VALIDATE0 on
// GetActiveConfiguration ends in ValidateResponse, whereas this form ends in ParseResult with a
// short reply of 3 bytes where 8 are needed.
#define EXECUTED0(Class, call)                                                                                         \
    [](ScriptedTransport& t) {                                                                                         \
        Class command;                                                                                                 \
        command.Execute(t);                                                                                            \
        (void)command.call();                                                                                          \
    }
// Same path for commands with constructor arguments. A getter reached this way can't rely on
// ValidateResponse having run, so it must guard its own reads of the reply.
#define EXECUTED(Class, call, ...)                                                                                     \
    [](ScriptedTransport& t) {                                                                                         \
        Class command{__VA_ARGS__};                                                                                    \
        command.Execute(t);                                                                                            \
        (void)command.call();                                                                                          \
    }

// These names are compared with the class name a failure reports, so they must follow a renaming
// of the class. For this command ValidateResponse looks for an empty reply first, then for the
// length, then at the content. GetResult needs 5 bytes because the state is in byte 4: the reply
// 8C 0B FF 03 ends at byte 3 and is reported as 4 bytes instead of 5.
char const* const kModule = "ConfigureModuleStateWithFeatureReportProtocol";
// A copy request is answered by an echo of the request. The rows use one method and one message
// for this class, since a missing, short or altered echo all count as a mismatch.
char const* const kCopy = "CopyConfigurationWithFeatureReportProtocol";
// The order of the checks matters here: reply present, size exactly 8, then the all-zero reply,
// then the echo. An all-zero reply means that the device lacks the mode; tested after the echo it
// would be reported as invalid ACK data instead. A 9-byte reply is refused too, so the size is not
// merely a minimum.
char const* const kTransparent = "EnableTransparentModeWithFeatureReportProtocol";
// Three situations are told apart by ValidateResponse: exchange not finished, reply too short,
// wrong header. The read code 89 01 is expected back, so 89 81, which belongs to the set command,
// is refused.
char const* const kGetActive = "GetActiveConfigurationWithFeatureReportProtocol";
// Mirror image of the get command: 89 81 is accepted and 89 01 refused. ParseResult checks for
// itself, first that a reply exists and then that it has 8 bytes, so calling it without
// ValidateResponse still ends in a defined failure.
char const* const kSetActive = "SetActiveConfigurationWithFeatureReportProtocol";
// The size and header checks of this class sit in AddResponsePhrase, which runs inside Execute.
// That is why two of its rows call Execute alone and expect the exception from there; what is left
// for ValidateResponse is to notice that no reply was kept.
char const* const kGetBle = "GetBleConfigurationWithFeatureReportProtocol";
// Here the size alone is checked on arrival, and the content waits for ValidateResponse. The write
// code 8C 87 must come back, not the read code 8C 07, and the last byte must be 0. Byte 2 is left
// out of the comparison, as a row in the result table shows with 0x55.
char const* const kSetBle = "SetBleConfigurationWithFeatureReportProtocol";
// ValidateResponse insists on 8 bytes, but GetResult works from 4. GetResult looks at the header
// before the length: 8C 00 01 has the right header and is reported as 3 bytes instead of 4, while
// 8C 01 01 02 and the lone byte 8C are reported as invalid ACK data. Swapping these checks would
// change which failure callers see.
char const* const kStatus = "GetTransparentModeStatusWithFeatureReportProtocol";
// All checks of this class are in GetResult. The header is compared first, and a reply too short
// to hold one counts as a wrong header; after that 4 bytes are needed, because the status occupies
// bytes 2 and 3. So 8C 08 01 passes the header check and fails on length.
char const* const kAnalyzer = "GetCardAnalyzerStatusWithFeatureReportProtocol";
// The acknowledgement repeats the requested value in byte 2. A command built with Value1 expects
// 01 there, so the otherwise well-formed answer 8C 88 02 is refused.
char const* const kControl = "SetCardAnalyzerControlWithFeatureReportProtocol";
// The acknowledgement of this write carries the read code 8C 06 followed by zeros. Both plausible
// alternatives are refused: the write code 8C 86, and the read code with the volume in byte 2.
// Keep this in mind before aligning the class with the other setters, which expect their own write
// code.
char const* const kVolume = "SetBeeperVolumeWithFeatureReportProtocol";
// ValidateResponse and GetResult guard separately: the first reports a missing reply, the second
// an unfinished exchange and then a reply below 8 bytes. A 7-byte reply therefore reaches the
// length check of GetResult.
char const* const kLuid = "GetLuidWithFeatureReportProtocol";
// Bytes 6 and 7 of the reply have to be present and zero. A reply that stops after byte 5 is
// refused with the same message as one with byte 6 set, although the four status bytes are
// complete in both.
char const* const kMifareStatus = "GetMifareWriterStatusWithFeatureReportProtocol";
// The error code is printed in decimal, 05 as 5. A 7-byte acknowledgement is refused even though
// its header is right and its code is 0, so the length is part of the check.
char const* const kChangeKey = "MifareWriterChangeKeyWithFeatureReportProtocol";
// The code 0xC8 is reported as 200, which holds only if the byte is treated as unsigned; as a
// signed value it would read -56. Operation 83, which belongs to create file, is not accepted as
// an answer to 81.
char const* const kCreateAid = "MifareWriterCreateAidWithFeatureReportProtocol";
// The group byte is checked along with the operation: 89 83 has the right operation but the wrong
// group and is refused.
char const* const kCreateFile = "MifareWriterCreateFileWithFeatureReportProtocol";
// A zero code is not enough for success: 88 87 00 00 is refused because the acknowledgement is too
// short. The code 0x10 appears in the message as 16.
char const* const kFormat = "MifareWriterFormatCardWithFeatureReportProtocol";

// Shared by two rows, because one check covers both conditions: byte 2 must be FF and byte 3 must
// repeat the requested module. The caller can't tell from the message which of them failed.
std::string const kModuleInvalid = "Invalid response packet received from reader after ConfigureModuleState command. "
                                   "(Does the reader support this command?)";
// Expected in three rows: no reply at all, an echo of just the six bytes 89 82 01 02 07 08, and a
// full-length echo whose last parameter is 09 instead of 08. The short echo fails although the
// bytes it has are right, so the length takes part in the comparison.
std::string const kCopyMismatch = "Response from reader did not match expected response for CopyConfiguration command.";
// Expected for the 3-byte reply 89 01 00. A reply that arrived but is too short is thus reported
// in the same words as a missing one.
std::string const kGetActiveNoReply = "Response validation of ActiveConfigurationInformation failed because the "
                                      "command did not receive a response from the reader.";
// Counterpart for the set command, expected for a 7-byte reply. The opening words differ from the
// get command's text, so the two strings can't be merged.
std::string const kSetActiveNoReply = "Result parsing of ActiveConfigurationInformation failed because the command "
                                      "did not receive a response from the reader.";

// Stands for three constructor arguments. The name is expanded before it is placed between the
// braces of VALIDATE, UNEXECUTED or EXECUTED, so its commas separate the arguments there. The
// state is a filler, since a read sends 00 in its place.
#define MODULE_READ ReaderModuleAction::Read, Module(3), State(0)
// Arguments whose request is 89 82 01 02 07 08. Four distinct values make sure that an echo with
// two bytes exchanged would not match. The uint8_t braces fix the type at the call, as in the
// phrase table.
#define COPY_1_2 ConfigurationLocation::Stored1, ConfigurationLocation::Stored2, uint8_t{7}, uint8_t{8}

// A row holds a name, the queued replies, the action, and the class, method, number and message
// expected from the exception. Mind the difference between {} and {{}}: the first queues no reply,
// the second queues one reply of zero bytes. Classes may treat them differently, which is why
// NoReply and a ShortReply with length 0 both occur. Replies written as plain Bytes have exactly
// the length shown, which the length checks depend on.
std::vector<FailureCase> const kFailureCases = {
    // ConfigureModuleState
    {"module state without reply", {}, UNEXECUTED(ConfigureModuleStateWithFeatureReportProtocol, ValidateResponse,
                                                  MODULE_READ),
     kModule, "ValidateResponse", 50, "No response has been received"},
    {"module state empty reply", {{}}, VALIDATE(ConfigureModuleStateWithFeatureReportProtocol, MODULE_READ), kModule,
     "ValidateResponse", 50, "No response has been received"},
    {"module state 7-byte reply", {Bytes{0x8C, 0x0B, 0xFF, 0x03, 0, 0, 0}},
     VALIDATE(ConfigureModuleStateWithFeatureReportProtocol, MODULE_READ), kModule, "ValidateResponse", 55,
     "Response packet is too short"},
    {"module state byte 2 not FF", {P({0x8C, 0x0B, 0x00, 0x03})},
     VALIDATE(ConfigureModuleStateWithFeatureReportProtocol, MODULE_READ), kModule, "ValidateResponse", 65,
     kModuleInvalid},
    {"module state other module echoed", {P({0x8C, 0x0B, 0xFF, 0x04})},
     VALIDATE(ConfigureModuleStateWithFeatureReportProtocol, MODULE_READ), kModule, "ValidateResponse", 65,
     kModuleInvalid},
    {"module state result from a short reply", {Bytes{0x8C, 0x0B, 0xFF, 0x03}},
     EXECUTED(ConfigureModuleStateWithFeatureReportProtocol, GetResult, MODULE_READ), kModule, "GetResult", 62,
     ShortReply(kModule, 5, 4)},
    // CopyConfiguration
    {"copy without reply", {}, UNEXECUTED(CopyConfigurationWithFeatureReportProtocol, ValidateResponse, COPY_1_2),
     kCopy, "ValidateResponse", 59, kCopyMismatch},
    {"copy short echo", {Bytes{0x89, 0x82, 0x01, 0x02, 0x07, 0x08}},
     VALIDATE(CopyConfigurationWithFeatureReportProtocol, COPY_1_2), kCopy, "ValidateResponse", 59, kCopyMismatch},
    {"copy with a different fourth byte", {P({0x89, 0x82, 0x01, 0x02, 0x07, 0x09})},
     VALIDATE(CopyConfigurationWithFeatureReportProtocol, COPY_1_2), kCopy, "ValidateResponse", 59, kCopyMismatch},
    // EnableTransparentMode
    {"transparent mode without reply", {},
     UNEXECUTED(EnableTransparentModeWithFeatureReportProtocol, ValidateResponse, uint8_t{1}), kTransparent,
     "ValidateResponse", 39, "No response has been received."},
    {"transparent mode 9-byte reply", {Bytes{0x8C, 0x80, 0x01, 0, 0, 0, 0, 0, 0}},
     VALIDATE(EnableTransparentModeWithFeatureReportProtocol, uint8_t{1}), kTransparent, "ValidateResponse", 43,
     "Invalid response phrase size. Expected 8 bytes."},
    {"transparent mode not supported", {kZero}, VALIDATE(EnableTransparentModeWithFeatureReportProtocol, uint8_t{1}),
     kTransparent, "ValidateResponse", 47, "Transparent mode is not supported on this device."},
    {"transparent mode other enable echoed", {P({0x8C, 0x80, 0x00})},
     VALIDATE(EnableTransparentModeWithFeatureReportProtocol, uint8_t{1}), kTransparent, "ValidateResponse", 52,
     "Invalid ACK data has been received."},
    // GetActiveConfiguration
    {"get active before the exchange", {},
     UNEXECUTED0(GetActiveConfigurationWithFeatureReportProtocol, ValidateResponse), kGetActive, "ValidateResponse", 41,
     "Response validation of ActiveConfigurationInformation cannot occur until the command is finished."},
    {"get active short reply", {Bytes{0x89, 0x01, 0x00}}, VALIDATE0(GetActiveConfigurationWithFeatureReportProtocol),
     kGetActive, "ValidateResponse", 47, kGetActiveNoReply},
    {"get active wrong header", {P({0x89, 0x81})}, VALIDATE0(GetActiveConfigurationWithFeatureReportProtocol),
     kGetActive, "ValidateResponse", 51, "Invalid response packet received for GetActiveConfiguration command."},
    {"get active parse of a short reply", {Bytes{0x89, 0x01, 0x00}},
     EXECUTED0(GetActiveConfigurationWithFeatureReportProtocol, ParseResult), kGetActive, "ParseResult", 56,
     ShortReply(kGetActive, 8, 3)},
    // SetActiveConfiguration
    {"set active before the exchange", {},
     UNEXECUTED(SetActiveConfigurationWithFeatureReportProtocol, ValidateResponse, uint8_t{1}), kSetActive,
     "ValidateResponse", 40,
     "Result parsing of ActiveConfigurationInformation cannot occur until the command is finished."},
    {"set active 7-byte reply", {Bytes{0x89, 0x81, 0, 0, 0, 0, 0}},
     VALIDATE(SetActiveConfigurationWithFeatureReportProtocol, uint8_t{1}), kSetActive, "ValidateResponse", 46,
     kSetActiveNoReply},
    {"set active read code echoed", {P({0x89, 0x01})},
     VALIDATE(SetActiveConfigurationWithFeatureReportProtocol, uint8_t{1}), kSetActive, "ValidateResponse", 50,
     "Invalid response packet received for SetActiveConfiguration command."},
    {"set active parse without reply", {},
     UNEXECUTED(SetActiveConfigurationWithFeatureReportProtocol, ParseResult, uint8_t{1}), kSetActive, "ParseResult",
     59, "Result parsing of ActiveConfigurationInformation cannot occur because no response was received."},
    {"set active parse of a short reply", {Bytes{0x89, 0x81}},
     EXECUTED(SetActiveConfigurationWithFeatureReportProtocol, ParseResult, uint8_t{1}), kSetActive, "ParseResult",
     65, ShortReply(kSetActive, 8, 2)},
    // GetBeeperVolume, GetCardBitCount, GetCardAnalyzerStatus
    {"beeper volume without reply", {}, UNEXECUTED0(GetBeeperVolumeWithFeatureReportProtocol, GetResult),
     "GetBeeperVolumeWithFeatureReportProtocol", "GetResult", 40,
     "No response has been received. Did you execute the command?"},
    {"beeper volume 2-byte reply", {Bytes{0x8C, 0x06}}, EXECUTED0(GetBeeperVolumeWithFeatureReportProtocol, GetResult),
     "GetBeeperVolumeWithFeatureReportProtocol", "GetResult", 41,
     ShortReply("GetBeeperVolumeWithFeatureReportProtocol", 3, 2)},
    {"bit count without reply", {}, UNEXECUTED0(GetCardBitCountWithFeatureReportProtocol, GetResult),
     "GetCardBitCountWithFeatureReportProtocol", "GetResult", 39,
     "No response has been received. Did you execute the comand?"},
    {"bit count empty reply", {{}}, EXECUTED0(GetCardBitCountWithFeatureReportProtocol, GetResult),
     "GetCardBitCountWithFeatureReportProtocol", "GetResult", 40,
     ShortReply("GetCardBitCountWithFeatureReportProtocol", 1, 0)},
    {"analyzer status without reply", {}, UNEXECUTED0(GetCardAnalyzerStatusWithFeatureReportProtocol, GetResult),
     kAnalyzer, "GetResult", 35, "No response has been received."},
    {"analyzer status one-byte reply", {Bytes{0x8C}}, EXECUTED0(GetCardAnalyzerStatusWithFeatureReportProtocol, GetResult),
     kAnalyzer, "GetResult", 40, "Invalid response packet received for GetCardAnalyzerStatus command."},
    {"analyzer status wrong operation", {P({0x8C, 0x88})},
     EXECUTED0(GetCardAnalyzerStatusWithFeatureReportProtocol, GetResult), kAnalyzer, "GetResult", 40,
     "Invalid response packet received for GetCardAnalyzerStatus command."},
    {"analyzer status 3-byte reply", {Bytes{0x8C, 0x08, 0x01}},
     EXECUTED0(GetCardAnalyzerStatusWithFeatureReportProtocol, GetResult), kAnalyzer, "GetResult", 45,
     ShortReply(kAnalyzer, 4, 3)},
    // GetBleConfiguration: the first two checks run as the reply arrives.
    {"BLE read 7-byte reply ends the exchange", {Bytes{0x8C, 0x07, 0, 0, 0, 0, 0}},
     [](ScriptedTransport& t) { GetBleConfigurationWithFeatureReportProtocol c; c.Execute(t); }, kGetBle,
     "AddResponsePhrase", 30, "Invalid response phrase size for GetBleConfiguration command"},
    {"BLE read wrong header ends the exchange", {P({0x8C, 0x87})},
     [](ScriptedTransport& t) { GetBleConfigurationWithFeatureReportProtocol c; c.Execute(t); }, kGetBle,
     "AddResponsePhrase", 35, "Invalid response header for GetBleConfiguration command"},
    {"BLE read validate without reply", {}, UNEXECUTED0(GetBleConfigurationWithFeatureReportProtocol, ValidateResponse),
     kGetBle, "ValidateResponse", 44,
     "Attempted to get result of GetBleConfiguration before all responses were received"},
    // SetBleConfiguration
    {"BLE write 9-byte reply ends the exchange", {Bytes{0x8C, 0x87, 0, 0, 0, 0, 0, 0, 0}},
     [](ScriptedTransport& t) { SetBleConfigurationWithFeatureReportProtocol c{Ble(1, -30, 0)}; c.Execute(t); },
     kSetBle, "AddResponsePhrase", 45, "Invalid response phrase size for SetBleConfiguration command"},
    {"BLE write without reply", {},
     UNEXECUTED(SetBleConfigurationWithFeatureReportProtocol, ValidateResponse, Ble(1, -30, 0)), kSetBle,
     "ValidateResponse", 54, "No response received"},
    {"BLE write trailing byte set", {P({0x8C, 0x87, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01})},
     VALIDATE(SetBleConfigurationWithFeatureReportProtocol, Ble(1, -30, 0)), kSetBle, "ValidateResponse", 66,
     "Invalid response received"},
    {"BLE write read code echoed", {P({0x8C, 0x07})}, VALIDATE(SetBleConfigurationWithFeatureReportProtocol, Ble(1, -30, 0)),
     kSetBle, "ValidateResponse", 66, "Invalid response received"},
    // GetTransparentModeStatus
    {"status without reply", {}, UNEXECUTED0(GetTransparentModeStatusWithFeatureReportProtocol, ValidateResponse),
     kStatus, "ValidateResponse", 39, "No response has been received."},
    {"status 4-byte reply", {Bytes{0x8C, 0x00, 0x01, 0x02}},
     VALIDATE0(GetTransparentModeStatusWithFeatureReportProtocol), kStatus, "ValidateResponse", 43,
     "Invalid response phrase size. Expected 8 bytes."},
    {"status wrong operation", {P({0x8C, 0x01})}, EXECUTED0(GetTransparentModeStatusWithFeatureReportProtocol, GetResult),
     kStatus, "GetResult", 55, "Invalid ACK data has been received."},
    {"status result from a reply too short for the state and status", {Bytes{0x8C, 0x00, 0x01}},
     EXECUTED0(GetTransparentModeStatusWithFeatureReportProtocol, GetResult), kStatus, "GetResult", 50,
     ShortReply(kStatus, 4, 3)},
    {"status result from a short reply with another header", {Bytes{0x8C, 0x01, 0x01, 0x02}},
     EXECUTED0(GetTransparentModeStatusWithFeatureReportProtocol, GetResult), kStatus, "GetResult", 55,
     "Invalid ACK data has been received."},
    {"status result from a one-byte reply", {Bytes{0x8C}},
     EXECUTED0(GetTransparentModeStatusWithFeatureReportProtocol, GetResult), kStatus, "GetResult", 55,
     "Invalid ACK data has been received."},
    {"status result without reply", {}, UNEXECUTED0(GetTransparentModeStatusWithFeatureReportProtocol, GetResult),
     kStatus, "GetResult", 50, NoReply(kStatus)},
    // SetBeeperVolume, SetCardAnalyzerControl
    {"volume write without reply", {}, UNEXECUTED(SetBeeperVolumeWithFeatureReportProtocol, ValidateResponse,
                                                  BeepVolume::Level1),
     kVolume, "ValidateResponse", 34, "No response received"},
    {"volume write answered with the volume", {P({0x8C, 0x06, 0x01})},
     VALIDATE(SetBeeperVolumeWithFeatureReportProtocol, BeepVolume::Level1), kVolume, "ValidateResponse", 44,
     "Invalid response received"},
    {"volume write answered with the write code", {P({0x8C, 0x86})},
     VALIDATE(SetBeeperVolumeWithFeatureReportProtocol, BeepVolume::Level1), kVolume, "ValidateResponse", 44,
     "Invalid response received"},
    {"analyzer control without reply", {},
     UNEXECUTED(SetCardAnalyzerControlWithFeatureReportProtocol, ValidateResponse, CardAnalyzerControlParameter::Value1),
     kControl, "ValidateResponse", 33, "No response has been received"},
    {"analyzer control other value echoed", {P({0x8C, 0x88, 0x02})},
     VALIDATE(SetCardAnalyzerControlWithFeatureReportProtocol, CardAnalyzerControlParameter::Value1), kControl,
     "ValidateResponse", 44, "Invalid response packet received from reader after SetCardAnalyzerControl command"},
    // GetLuid
    {"LUID without reply", {}, UNEXECUTED0(GetLuidWithFeatureReportProtocol, ValidateResponse), kLuid,
     "ValidateResponse", 39, "No response received from device. Was this command actually executed?"},
    {"LUID result before the exchange", {}, UNEXECUTED0(GetLuidWithFeatureReportProtocol, GetResult), kLuid,
     "GetResult", 48, "Command is not finished. Please complete the command before retrieving the result."},
    {"LUID result from a short reply", {Bytes{1, 2, 3, 4, 5, 6, 7}}, EXECUTED0(GetLuidWithFeatureReportProtocol, GetResult),
     kLuid, "GetResult", 49, ShortReply(kLuid, 8, 7)},
    // Results of the classes without a check of their own.
    {"installed hardware 5-byte reply", {Bytes{0x05, 0, 0, 0, 0xFF}},
     EXECUTED0(GetInstalledHardwareWithFeatureReportProtocol, GetResult), "GetInstalledHardwareWithFeatureReportProtocol",
     "GetResult", 36, ShortReply("GetInstalledHardwareWithFeatureReportProtocol", 6, 5)},
    {"uptime 3-byte reply", {Bytes{1, 2, 3}}, EXECUTED0(GetSystemUptimeWithFeatureReportProtocol, GetResult),
     "GetSystemUptimeWithFeatureReportProtocol", "GetResult", 36,
     ShortReply("GetSystemUptimeWithFeatureReportProtocol", 4, 3)},
    {"uptime without reply", {}, UNEXECUTED0(GetSystemUptimeWithFeatureReportProtocol, GetResult),
     "GetSystemUptimeWithFeatureReportProtocol", "GetResult", 36,
     NoReply("GetSystemUptimeWithFeatureReportProtocol")},
    // GetMifareWriterStatus
    {"MIFARE status empty reply", {{}}, VALIDATE0(GetMifareWriterStatusWithFeatureReportProtocol), kMifareStatus,
     "ValidateResponse", 33, "Empty response has been received."},
    {"MIFARE status byte 6 set", {P({0x88, 0x88, 1, 2, 3, 4, 0x01})},
     VALIDATE0(GetMifareWriterStatusWithFeatureReportProtocol), kMifareStatus, "ValidateResponse", 37,
     "Invalid ACK data received for GetMifareWriterStatus command."},
    {"MIFARE status reply too short for bytes 6 and 7", {Bytes{0x88, 0x88, 1, 2, 3, 4}},
     VALIDATE0(GetMifareWriterStatusWithFeatureReportProtocol), kMifareStatus, "ValidateResponse", 37,
     "Invalid ACK data received for GetMifareWriterStatus command."},
    // MIFARE writer acknowledgements: error code in byte 2.
    {"change key empty reply", {{}}, VALIDATE(MifareWriterChangeKeyWithFeatureReportProtocol, Key()), kChangeKey,
     "ValidateResponse", 39, "Invalid response size"},
    {"change key error code", {P({0x88, 0x82, 0x05})}, VALIDATE(MifareWriterChangeKeyWithFeatureReportProtocol, Key()),
     kChangeKey, "ValidateResponse", 49, "Command failed with error code: 5"},
    {"change key 7-byte acknowledgement", {Bytes{0x88, 0x82, 0, 0, 0, 0, 0}},
     VALIDATE(MifareWriterChangeKeyWithFeatureReportProtocol, Key()), kChangeKey, "ValidateResponse", 44,
     "Invalid ACK data"},
    {"create AID without reply", {}, UNEXECUTED(MifareWriterCreateAidWithFeatureReportProtocol, ValidateResponse, Aid()),
     kCreateAid, "ValidateResponse", 39, "Empty response has been received for MifareWriterCreateAid command."},
    {"create AID error code", {P({0x88, 0x81, 0xC8})}, VALIDATE(MifareWriterCreateAidWithFeatureReportProtocol, Aid()),
     kCreateAid, "ValidateResponse", 48, "MifareWriterCreateAid command was failed with error code: 200"},
    {"create AID other operation", {P({0x88, 0x83})}, VALIDATE(MifareWriterCreateAidWithFeatureReportProtocol, Aid()),
     kCreateAid, "ValidateResponse", 43, "Invalid ACK data has been received for MifareWriterCreateAid command."},
    {"create file error code", {P({0x88, 0x83, 0x01})}, VALIDATE(MifareWriterCreateFileWithFeatureReportProtocol, File()),
     kCreateFile, "ValidateResponse", 49, "Command was failed with error code: 1"},
    {"create file wrong group", {P({0x89, 0x83})}, VALIDATE(MifareWriterCreateFileWithFeatureReportProtocol, File()),
     kCreateFile, "ValidateResponse", 44, "Invalid ACK data"},
    {"create file empty reply", {{}}, VALIDATE(MifareWriterCreateFileWithFeatureReportProtocol, File()), kCreateFile,
     "ValidateResponse", 39, "Invalid response size"},
    {"format card empty reply", {{}}, VALIDATE0(MifareWriterFormatCardWithFeatureReportProtocol), kFormat,
     "ValidateResponse", 34, "Empty response has been received for MifareWriterFormatCard command."},
    {"format card error code", {P({0x88, 0x87, 0x10})}, VALIDATE0(MifareWriterFormatCardWithFeatureReportProtocol),
     kFormat, "ValidateResponse", 42, "MifareWriterFormatCard command was failed with error code: 16"},
    {"format card 4-byte acknowledgement", {Bytes{0x88, 0x87, 0x00, 0x00}},
     VALIDATE0(MifareWriterFormatCardWithFeatureReportProtocol), kFormat, "ValidateResponse", 38,
     "Invalid ACK data has been received for MifareWriterFormatCard command."},
    // Decoders of whole replies.
    {"block 1 from a short reply", {Bytes{1, 2, 3, 4, 5, 6, 7}}, EXECUTED0(GetConfigurationBlock1WithFeatureReportProtocol, GetResult),
     "GetConfigurationBlock1WithFeatureReportProtocol", "GetResult", 37,
     ShortReply("GetConfigurationBlock1WithFeatureReportProtocol", 8, 7)},
    {"block 5 without reply", {}, UNEXECUTED0(GetConfigurationBlock5WithFeatureReportProtocol, GetResult),
     "GetConfigurationBlock5WithFeatureReportProtocol", "GetResult", 37,
     NoReply("GetConfigurationBlock5WithFeatureReportProtocol")},
    {"control version from a short reply", {Bytes{0x89, 0x03, 0x00, 0x02}},
     EXECUTED(GetControlFirmwareVersionWithFeatureReportProtocol, GetResult, ModuleType(2)),
     "GetControlFirmwareVersionWithFeatureReportProtocol", "GetResult", 41,
     ShortReply("GetControlFirmwareVersionWithFeatureReportProtocol", 8, 4)},
    {"Bluetooth version from an empty reply", {{}},
     EXECUTED(GetBluetoothFirmwareVersionWithFeatureReportProtocol, GetResult, ModuleType(0)),
     "GetBluetoothFirmwareVersionWithFeatureReportProtocol", "GetResult", 41,
     ShortReply("GetBluetoothFirmwareVersionWithFeatureReportProtocol", 8, 0)},
    {"FeliCa SAM version without reply", {},
     UNEXECUTED(GetSamFirmwareVersionWithFeatureReportProtocol, GetFelicaSamResult, uint8_t{3}),
     "GetSamFirmwareVersionWithFeatureReportProtocol", "GetFelicaSamResult", 40,
     NoReply("GetSamFirmwareVersionWithFeatureReportProtocol")},
    {"SAM versions from a short reply", {Bytes{0x89, 0x03, 0x04, 0x01, 1}},
     [](ScriptedTransport& t) {
         // Written out by hand because GetSamResult returns through two arguments, which the
         // macros above can't supply.
         GetSamFirmwareVersionWithFeatureReportProtocol c{uint8_t{1}};
         c.Execute(t);
         NxpSamFirmwareVersion nxp;
         HidSeSamFirmwareVersion se;
         // This call must throw before decoding: version bytes occupy positions 4 to 7, while the
         // 5-byte reply ends at position 4. The expected message says 8 needed, 5 received.
         c.GetSamResult(nxp, se);
     },
     "GetSamFirmwareVersionWithFeatureReportProtocol", "GetSamResult", 49,
     ShortReply("GetSamFirmwareVersionWithFeatureReportProtocol", 8, 5)},
};

// Runs the whole table in one test, so the row name is what identifies a failing row. For a reply
// with more than one defect, the row fixes which check has to speak first; reordering checks in a
// command class will show up here even if the reply is still refused.
TEST(FeatureReportCommandSet, RefusesBadRepliesWithTheFirstFailingCheck)
{
    for (auto const& c : kFailureCases) {
        RunFailureCase(c);
    }
}

// ---------------------------------------------------------------------------
// Replies in, results out.

std::vector<ResultCase> const kResultCases = {
    {"module state from byte 4", {P({0x8C, 0x0B, 0xFF, 0x03, 0x07})},
     [](ScriptedTransport& t) {
         // Built with state 1 while the reply carries 7, so the final comparison proves that the
         // result comes from the reply and not from the constructor argument.
         ConfigureModuleStateWithFeatureReportProtocol c{ReaderModuleAction::Read, Module(3), State(1)};
         ExecuteAndValidate(c, t);
         EXPECT_EQ(c.GetResult(), State(7));
     }},
    {"copy echo accepted", {P({0x89, 0x82, 0x03, 0x02, 0x00, 0x00})},
     [](ScriptedTransport& t) {
         // The source and the destination are echoed as 03 and 02, which differ from the 01 and 02
         // of the phrase table. The two zero parameters show that zeros in the echo are valid
         // content.
         CopyConfigurationWithFeatureReportProtocol c{ConfigurationLocation::FactoryDefaults,
                                                      ConfigurationLocation::Stored2, uint8_t{0}, uint8_t{0}};
         // This command is checked by acceptance alone: a ValidateResponse that returns without
         // throwing is the whole outcome.
         EXPECT_NO_THROW(ExecuteAndValidate(c, t));
     }},
    {"transparent mode acknowledged", {P({0x8C, 0x80, 0x00})},
     [](ScriptedTransport& t) {
         // Uses 0 as the value to be echoed. The reply 8C 80 00 must still be told apart from the
         // all-zero "not supported" reply, which works because the two header bytes are not zero.
         EnableTransparentModeWithFeatureReportProtocol c{uint8_t{0}};
         EXPECT_NO_THROW(ExecuteAndValidate(c, t));
     }},
    {"active configuration fields", {P({0x89, 0x01, 0x02, 0x04, 0xFF, 0x34, 0x12, 0x07})},
     [](ScriptedTransport& t) {
         GetActiveConfigurationWithFeatureReportProtocol c;
         ExecuteAndValidate(c, t);
         ActiveConfigurationInformation const r = c.ParseResult();
         EXPECT_EQ(r.FirstValue, 2);
         EXPECT_EQ(r.ConfigurationCount, 4);
         // The word is in bytes 5 and 6, low byte first: 0x34 + (0x12 << 8) = 0x1234. Byte 4, 0xFF
         // in this reply, lies between the count and the word and must not leak into either.
         EXPECT_EQ(r.WordValue, 0x1234);
         EXPECT_EQ(r.LastValue, 7);
     }},
    {"set active configuration fields", {P({0x89, 0x81, 0x01, 0x04, 0x00, 0x01, 0x00, 0x09})},
     [](ScriptedTransport& t) {
         SetActiveConfigurationWithFeatureReportProtocol c{uint8_t{1}};
         ExecuteAndValidate(c, t);
         ActiveConfigurationInformation const r = c.ParseResult();
         EXPECT_EQ(r.FirstValue, 1);
         // Bytes 5 and 6 are 01 00. Read low byte first they give 1; read the other way round they
         // would give 256.
         EXPECT_EQ(r.WordValue, 1);
         EXPECT_EQ(r.LastValue, 9);
     }},
    {"beeper volume byte 2 unchanged", {P({0x8C, 0x06, 0x09})},
     [](ScriptedTransport& t) {
         GetBeeperVolumeWithFeatureReportProtocol c;
         c.Execute(t);
         // The byte is handed through without limiting it to a range, so 9 comes back as 9.
         // Casting to int compares the raw number and makes a failure readable.
         EXPECT_EQ(static_cast<int>(c.GetResult()), 9);
     }},
    {"BLE settings", {P({0x8C, 0x07, 0x41, 0xE2, 0xFC})},
     [](ScriptedTransport& t) {
         GetBleConfigurationWithFeatureReportProtocol c;
         ExecuteAndValidate(c, t);
         BleConfiguration const r = c.GetResult();
         EXPECT_EQ(r.Settings, 0x41);
         // The byte 0xE2 is 226 unsigned and must be read as signed: 226 - 256 = -30. In the same
         // way 0xFC, 252, becomes -4 in the next check.
         EXPECT_EQ(r.TapInRssi, -30);
         EXPECT_EQ(r.TxPower, -4);
     }},
    {"BLE settings are zero without a reply", {},
     [](ScriptedTransport&) {
         // Execute is left out on purpose. This getter answers with zeros when there is no reply,
         // unlike the getters that throw, so callers who need to know whether a reply came have to
         // use ValidateResponse.
         GetBleConfigurationWithFeatureReportProtocol c;
         BleConfiguration const r = c.GetResult();
         EXPECT_EQ(r.Settings, 0);
         EXPECT_EQ(r.TapInRssi, 0);
     }},
    {"BLE write acknowledgement: byte 2 is not compared", {P({0x8C, 0x87, 0x55})},
     [](ScriptedTransport& t) {
         SetBleConfigurationWithFeatureReportProtocol c{Ble(1, -30, 0)};
         // The command was built with settings 1, yet 0x55 in byte 2 passes. The acknowledgement
         // confirms the write code, not the value written.
         EXPECT_NO_THROW(ExecuteAndValidate(c, t));
     }},
    {"analyzer status little-endian", {P({0x8C, 0x08, 0x34, 0x12})},
     [](ScriptedTransport& t) {
         GetCardAnalyzerStatusWithFeatureReportProtocol c;
         c.Execute(t);
         // Bytes 2 and 3, low byte first: 0x34 + (0x12 << 8).
         EXPECT_EQ(c.GetResult(), 0x1234);
     }},
    {"bit count byte 0", {P({0x1A})},
     [](ScriptedTransport& t) {
         GetCardBitCountWithFeatureReportProtocol c;
         c.Execute(t);
         // The count is byte 0 itself, 0x1A = 26; this reply has no header in front of the data,
         // so there is nothing that could be compared with the request code.
         EXPECT_EQ(c.GetResult(), 26);
     }},
    {"installed hardware flags", {P({0x05, 0x00, 0x00, 0x00, 0xFF, 0x03})},
     [](ScriptedTransport& t) {
         GetInstalledHardwareWithFeatureReportProtocol c;
         c.Execute(t);
         InstalledHardwareInformation const r = c.GetResult();
         // The supported flags come from bytes 4 and 5: 0xFF sets the eight bits of the first and
         // 0x03 the two low bits of the second.
         for (bool supported : r.Supported) {
             EXPECT_TRUE(supported);
         }
         // Byte 0 holds the installed flags, lowest bit first: 0x05 is binary 101, so entries 0
         // and 2 are set.
         bool const installed[8] = {true, false, true, false, false, false, false, false};
         for (size_t i = 0; i < 8; ++i) {
             EXPECT_EQ(r.Installed[i], installed[i]) << i;
         }
     }},
    {"installed hardware: bits above 1 of byte 5 are not flags", {P({0x00, 0x00, 0x00, 0x00, 0x00, 0xFE})},
     [](ScriptedTransport& t) {
         GetInstalledHardwareWithFeatureReportProtocol c;
         c.Execute(t);
         InstalledHardwareInformation const r = c.GetResult();
         // Byte 5 is 0xFE, binary 11111110. Bit 0 is clear and belongs to entry 8, bit 1 is set
         // and belongs to entry 9. A test for a nonzero byte instead of the single bit would
         // wrongly set entry 8.
         EXPECT_FALSE(r.Supported[8]);
         EXPECT_TRUE(r.Supported[9]);
     }},
    {"LUID last four bytes reversed", {P({1, 2, 3, 4, 5, 6, 7, 8})},
     [](ScriptedTransport& t) {
         GetLuidWithFeatureReportProtocol c;
         ExecuteAndValidate(c, t);
         LuidResponseInformation const r = c.GetResult();
         // The first four bytes keep their order and the last four are reversed: 5 6 7 8 becomes 8
         // 7 6 5. Copying the array into Bytes compares contents instead of pointers, and the
         // parentheses around the expected list keep its commas from splitting the macro
         // arguments.
         EXPECT_EQ(Bytes(r.Luid, r.Luid + 8), (Bytes{1, 2, 3, 4, 8, 7, 6, 5}));
     }},
    {"MIFARE status bytes 4, 3, 2, 5", {P({0x88, 0x88, 0x0A, 0x0B, 0x0C, 0x0D})},
     [](ScriptedTransport& t) {
         GetMifareWriterStatusWithFeatureReportProtocol c;
         ExecuteAndValidate(c, t);
         MifareWriterStatus const r = c.GetResult();
         // The status takes reply bytes 4, 3, 2 and then 5. With 0A 0B 0C 0D in bytes 2 to 5 this
         // gives 0C 0B 0A 0D: the first three are reversed and the last stays in place.
         EXPECT_EQ(Bytes(r.Status, r.Status + 4), (Bytes{0x0C, 0x0B, 0x0A, 0x0D}));
     }},
    {"MIFARE acknowledgements with code 0 pass", {P({0x88, 0x82}), P({0x88, 0x81}), P({0x88, 0x83}), P({0x88, 0x87})},
     [](ScriptedTransport& t) {
         // Four commands share one transport, so they must run in the order of the queued replies:
         // 82, 81, 83, 87. Since each class checks the operation byte, exchanging two commands
         // without exchanging their replies would make both fail.
         MifareWriterChangeKeyWithFeatureReportProtocol key{Key()};
         EXPECT_NO_THROW(ExecuteAndValidate(key, t));
         MifareWriterCreateAidWithFeatureReportProtocol aid{Aid()};
         EXPECT_NO_THROW(ExecuteAndValidate(aid, t));
         MifareWriterCreateFileWithFeatureReportProtocol file{File()};
         EXPECT_NO_THROW(ExecuteAndValidate(file, t));
         MifareWriterFormatCardWithFeatureReportProtocol format;
         EXPECT_NO_THROW(ExecuteAndValidate(format, t));
     }},
    {"uptime little-endian, kept", {P({0x78, 0x56, 0x34, 0x12})},
     [](ScriptedTransport& t) {
         GetSystemUptimeWithFeatureReportProtocol c;
         c.Execute(t);
         // Four bytes, low byte first: 78 56 34 12 gives 0x12345678. The unsigned suffix avoids a
         // comparison between signed and unsigned values.
         EXPECT_EQ(c.GetResult(), 0x12345678u);
     }},
    {"transparent mode not supported: all zero", {kZero},
     [](ScriptedTransport& t) {
         GetTransparentModeStatusWithFeatureReportProtocol c;
         // The all-zero reply passes validation here, whereas the command that enables the mode
         // throws on it. For a status query "not supported" is an answer, reported through
         // Supported being 0, and not an error.
         ExecuteAndValidate(c, t);
         TransparentModeStatusInformation const r = c.GetResult();
         EXPECT_EQ(r.Supported, 0);
         EXPECT_EQ(static_cast<int>(r.State), 0);
         EXPECT_EQ(static_cast<int>(r.Status), 0);
     }},
    {"transparent mode status bytes 2 and 3", {P({0x8C, 0x00, 0x01, 0x02})},
     [](ScriptedTransport& t) {
         GetTransparentModeStatusWithFeatureReportProtocol c;
         ExecuteAndValidate(c, t);
         TransparentModeStatusInformation const r = c.GetResult();
         // Supported is not a byte of the reply; it becomes 1 because the header 8C 00 came back
         // in place of an all-zero reply. State and status are then bytes 2 and 3.
         EXPECT_EQ(r.Supported, 1);
         EXPECT_EQ(static_cast<int>(r.State), 1);
         EXPECT_EQ(static_cast<int>(r.Status), 2);
     }},
    {"transparent mode status from a 4-byte acknowledgement", {Bytes{0x8C, 0x00, 0x03, 0x04}},
     [](ScriptedTransport& t) {
         GetTransparentModeStatusWithFeatureReportProtocol c;
         // ValidateResponse is left out because it would refuse a reply that is not 8 bytes long.
         // GetResult alone accepts these 4 bytes, since the header is right and bytes 2 and 3
         // exist.
         c.Execute(t);
         TransparentModeStatusInformation const r = c.GetResult();
         EXPECT_EQ(r.Supported, 1);
         EXPECT_EQ(static_cast<int>(r.State), 3);
         EXPECT_EQ(static_cast<int>(r.Status), 4);
     }},
    {"volume acknowledgement echoes the read code", {P({0x8C, 0x06})},
     [](ScriptedTransport& t) {
         // Level3 is requested, but the accepted reply is the bare read code with no trace of the
         // level, so this check confirms the exchange and not the volume that was set.
         SetBeeperVolumeWithFeatureReportProtocol c{BeepVolume::Level3};
         EXPECT_NO_THROW(ExecuteAndValidate(c, t));
     }},
    {"analyzer control echo", {P({0x8C, 0x88, 0x01})},
     [](ScriptedTransport& t) {
         SetCardAnalyzerControlWithFeatureReportProtocol c{CardAnalyzerControlParameter::Value1};
         EXPECT_NO_THROW(ExecuteAndValidate(c, t));
     }},
    {"block 1 decoded from the whole reply", {Bytes{0x1A, 0x0A, 0x53, 0x1A, 0x22, 0x2C, 0x0D, 0x81}},
     [](ScriptedTransport& t) {
         GetConfigurationBlock1WithFeatureReportProtocol c;
         c.Execute(t);
         ReaderConfigurationBlock1 const b = c.GetResult();
         EXPECT_EQ(b.FacDigitCount, 26);
         // One byte, 0x53, holds both counts: the low nibble 3 is the leading one, the high nibble
         // 5 the trailing one.
         EXPECT_EQ(b.StripLeadingParityCount, 3);
         EXPECT_EQ(b.StripTrailingParityCount, 5);
         EXPECT_EQ(b.TerminationCharacter, 13);
         EXPECT_EQ(b.DisableKeystroking, 1);
         // Encoding the decoded block again has to give back the same eight bytes. This covers the
         // fields not compared one by one above: a bit that decoding dropped or moved would show
         // up here.
         EXPECT_EQ(b.ToVector(), (Bytes{0x1A, 0x0A, 0x53, 0x1A, 0x22, 0x2C, 0x0D, 0x81}));
     }},
    {"block 5 card type little-endian", {P({0x01, 0x34, 0x12})},
     [](ScriptedTransport& t) {
         GetConfigurationBlock5WithFeatureReportProtocol c;
         c.Execute(t);
         ReaderConfigurationBlock5 const b = c.GetResult();
         EXPECT_EQ(b.DisableCardConfiguration, 1);
         // The card type follows the flag byte 01 and is sent low byte first: 34 12 is 0x1234. The
         // braces copy the field into a plain uint16_t for the comparison.
         EXPECT_EQ(uint16_t{b.CardType}, 0x1234);
     }},
    {"blocks 2 to 4 decode their reply", {P({0, 0, 0x14, 0, 0, 0, 0x01, 0xF0}), P({0x02, 0x10, 0x0D, 0, 0x12}),
                                          P({1, 2, 3, 4, 5, 0xFE, 7, 8})},
     [](ScriptedTransport& t) {
         // Three commands take the three queued replies in turn, so the order of the Execute calls
         // has to match the queue. Here byte 2, 0x14, is the hold time 20.
         GetConfigurationBlock2WithFeatureReportProtocol c2;
         c2.Execute(t);
         EXPECT_EQ(c2.GetResult().DataHoldTime, 20);
         GetConfigurationBlock3WithFeatureReportProtocol c3;
         c3.Execute(t);
         // Byte 4 is 0x12 and its low nibble is the leading count, matching what the set command
         // sends for the same counts.
         EXPECT_EQ(c3.GetResult().LeadingCharacterCount, 2);
         GetConfigurationBlock4WithFeatureReportProtocol c4;
         c4.Execute(t);
         EXPECT_EQ(c4.GetResult().EnableFacExtendedPrecision, 1);
     }},
    {"control and radio versions in order", {P({0x89, 0x03, 0x00, 0x02, 1, 2, 3, 4}), P({0x89, 0x03, 0x01, 0x00, 5, 6, 7, 8})},
     [](ScriptedTransport& t) {
         // The control command has to run first, as its reply is at the head of the queue. The
         // version is bytes 4 to 7 in the order received.
         GetControlFirmwareVersionWithFeatureReportProtocol control{ModuleType(2)};
         control.Execute(t);
         MicrocontrollerFirmwareVersion const c = control.GetResult();
         EXPECT_EQ(Bytes(c.VersionBytes, c.VersionBytes + 4), (Bytes{1, 2, 3, 4}));
         // Kind 0 and module type 2 agree with bytes 2 and 3 of the reply; the radio reply below
         // differs in byte 2, which gives kind 1.
         EXPECT_EQ(c.FirmwareKind, 0);
         EXPECT_EQ(c.ModuleType, 2);
         GetRadioFirmwareVersionWithFeatureReportProtocol radio{ModuleType(0)};
         radio.Execute(t);
         MicrocontrollerFirmwareVersion const r = radio.GetResult();
         EXPECT_EQ(Bytes(r.VersionBytes, r.VersionBytes + 4), (Bytes{5, 6, 7, 8}));
         EXPECT_EQ(r.FirmwareKind, 1);
     }},
    {"Bluetooth version parts", {P({0x89, 0x03, 0x02, 0x05, 0x01, 0x02, 0x01, 0x2C})},
     [](ScriptedTransport& t) {
         GetBluetoothFirmwareVersionWithFeatureReportProtocol c{ModuleType(5)};
         c.Execute(t);
         BluetoothFirmwareVersion const v = c.GetResult();
         EXPECT_EQ(uint32_t{v.VersionPart1}, 1u);
         EXPECT_EQ(uint32_t{v.VersionPart2}, 2u);
         // The third part spans two bytes with the high byte first: 01 2C is 256 + 44 = 300. This
         // is the opposite of the byte order used for the card analyzer status, the uptime and the
         // card type, so a shared helper for those can't be used here.
         EXPECT_EQ(uint32_t{v.VersionPart3}, 300u);
         EXPECT_EQ(v.FirmwareKind, 2);
         EXPECT_EQ(v.ModuleType, 5);
     }},
    {"SAM versions: FeliCa reversed, NXP and SE in order", {P({0x89, 0x03, 0x04, 0x03, 1, 2, 3, 4})},
     [](ScriptedTransport& t) {
         GetSamFirmwareVersionWithFeatureReportProtocol c{uint8_t{3}};
         c.Execute(t);
         FelicaSamFirmwareVersion const felica = c.GetFelicaSamResult();
         // Bytes 4 to 7 are reversed for this result, 1 2 3 4 becoming 4 3 2 1, while the two
         // results below keep the order of the reply.
         EXPECT_EQ(Bytes(felica.VersionBytes, felica.VersionBytes + 4), (Bytes{4, 3, 2, 1}));
         EXPECT_EQ(felica.FirmwareKind, 4);
         EXPECT_EQ(felica.ModuleType, 3);
         NxpSamFirmwareVersion nxp;
         HidSeSamFirmwareVersion se;
         // Reads the same stored reply a second time; the earlier getter did not use it up. Both
         // outputs are filled from the same four version bytes.
         c.GetSamResult(nxp, se);
         EXPECT_EQ(Bytes(nxp.VersionBytes, nxp.VersionBytes + 4), (Bytes{1, 2, 3, 4}));
         EXPECT_EQ(Bytes(se.VersionBytes, se.VersionBytes + 4), (Bytes{1, 2, 3, 4}));
         EXPECT_EQ(se.ModuleType, 3);
     }},
};

// A row holds a name, the replies to queue and a function that runs the command and does its own
// comparisons. Some functions skip ValidateResponse, either because the class has no such step in
// these cases or because the getter is meant to cope with the reply alone; adding the call
// everywhere would lose that coverage.
TEST(FeatureReportCommandSet, ParsesItsReplies)
{
    for (auto const& c : kResultCases) {
        RunResultCase(c);
    }
}

// A bad reply checked as it arrives stops the exchange: nothing more is sent
// and the reply is not kept.
TEST(FeatureReportCommandSet, ReplyCheckedOnArrivalKeepsNothing)
{
    ScriptedTransport transport;
    // The second byte is 0x17 where 0x07 is expected, so the header check refuses a reply that has
    // passed the size check.
    transport.QueueReply(P({0x8C, 0x17}));
    GetBleConfigurationWithFeatureReportProtocol command;
    // The exception comes out of Execute itself, before any separate validation step could run.
    EXPECT_THROW(command.Execute(transport), ProtocolException);
    // A refused phrase must not be stored; otherwise a caller who caught the exception could still
    // decode it through GetResult.
    EXPECT_EQ(command.GetResponsePhraseCount(), 0u);
    // The one phrase is the request 8C 07, sent before the reply was read.
    EXPECT_EQ(transport.Transmitted().size(), 1u);
}

} // namespace
