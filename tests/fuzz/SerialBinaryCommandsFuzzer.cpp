// Every SerialBinary command: arbitrary replies through Execute on a scripted
// transport, then every check and getter the class offers. The first input
// byte picks the command, the next ones its arguments, the rest its replies.

#include "support/CommandArguments.h"
#include "support/CommandRun.h"

#include "commands/BeepWithSerialBinaryProtocol.h"
#include "commands/CopyConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetActiveConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetBaudRateWithSerialBinaryProtocol.h"
#include "commands/GetBeeperVolumeWithSerialBinaryProtocol.h"
#include "commands/GetCardAnalyzerDataWithSerialBinaryProtocol.h"
#include "commands/GetCardAnalyzerStatusWithSerialBinaryProtocol.h"
#include "commands/GetCardDataWithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock2WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock4WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock5WithSerialBinaryProtocol.h"
#include "commands/GetControlFirmwareVersionWithSerialBinaryProtocol.h"
#include "commands/GetESNWithSerialBinaryProtocol.h"
#include "commands/GetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetInstalledHardwareWithSerialBinaryProtocol.h"
#include "commands/GetLuidWithSerialBinaryProtocol.h"
#include "commands/GetPartNumberWithSerialBinaryProtocol.h"
#include "commands/GetQueuedIdWithSerialBinaryProtocol.h"
#include "commands/GetRadioFirmwareVersionWithSerialBinaryProtocol.h"
#include "commands/GetStringWithSerialBinaryProtocol.h"
#include "commands/GetSupportedCardsWithSerialBinaryProtocol.h"
#include "commands/GetSystemUptimeWithSerialBinaryProtocol.h"
#include "commands/LoadStoredDefaultsWithSerialBinaryProtocol.h"
#include "commands/SetActiveConfigurationWithSerialBinaryProtocol.h"
#include "commands/SetBaudRateWithSerialBinaryProtocol.h"
#include "commands/SetBeeperVolumeWithSerialBinaryProtocol.h"
#include "commands/SetCardAnalyzerControlWithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock2WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock4WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock5WithSerialBinaryProtocol.h"
#include "commands/SetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "commands/SetLuidWithSerialBinaryProtocol.h"
#include "commands/WriteConfigurationWithSerialBinaryProtocol.h"

using namespace VelProtocol;
using namespace VelFuzz;

// The table relies on finding each class's checks and getters by name.
static_assert(detail::HasValidateResponse<GetCardDataWithSerialBinaryProtocol>::value, "the getters are found");
// Card data is a useful class to probe because it offers a response check, a result getter and a
// bit count, each found through a trait of its own.
static_assert(detail::HasGetResult<GetCardDataWithSerialBinaryProtocol>::value, "the getters are found");
// The bit count has a separate trait, so the two assertions above would still hold if this getter
// alone were renamed.
static_assert(detail::HasGetBitCount<GetCardDataWithSerialBinaryProtocol>::value, "the getters are found");

namespace {

// Maps each SerialBinary command to a lambda that reads what the command needs and calls
// RunCommand with the class as template argument. The reads in a lambda define the layout of a
// stored input for that command: adding, removing or swapping one shifts the meaning of all bytes
// behind it, replies included.
std::vector<CommandEntry> const& Table()
{
    // Initialised on first use and kept for the life of the process, so a long fuzzing run pays
    // for building the list once.
    static std::vector<CommandEntry> const table = {
    {"BeepWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The duration comes first and the count second, the reverse of the Kly36 and
         // FeatureReport beep commands. Copying an entry from one of those tables would therefore
         // swap the arguments.
         auto a0 = input.Enum<BEEP_DURATION>();
         auto a1 = input.U8();
         RunCommand<BeepWithSerialBinaryProtocol>(transport, std::move(a0), std::move(a1));
     }},
    {"CopyConfigurationWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         auto a0 = input.Enum<ConfigurationLocation>();
         auto a1 = input.Enum<ConfigurationLocation>();
         // Both bytes are passed on unchecked, and each is read in its own statement so that a
         // given input always assigns them the same way.
         auto a2 = input.U8();
         auto a3 = input.U8();
         // This fifth argument is absent from the FeatureReport copy command. It takes nothing
         // from the input, so both entries still read the same four values in the same order.
         auto a4 = NoWaiting();
         RunCommand<CopyConfigurationWithSerialBinaryProtocol>(transport, std::move(a0), std::move(a1), std::move(a2), std::move(a3), std::move(a4));
     }},
    {"GetActiveConfigurationWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         // With no arguments to read, the input behind the selecting byte is left entirely to the
         // replies.
         RunCommand<GetActiveConfigurationWithSerialBinaryProtocol>(transport);
     }},
    {"GetBaudRateWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetBaudRateWithSerialBinaryProtocol>(transport);
     }},
    {"GetBeeperVolumeWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetBeeperVolumeWithSerialBinaryProtocol>(transport);
     }},
    {"GetCardAnalyzerDataWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The count must be read ahead of the records, because the records take their bytes from
         // whatever follows it.
         auto a0 = SmallCount(input);
         auto a1 = CardAnalyzerRecords(input);
         // Count and records are passed on as drawn, so the command has to bear a count that
         // differs from the records supplied.
         RunCommand<GetCardAnalyzerDataWithSerialBinaryProtocol>(transport, std::move(a0), std::move(a1));
     }},
    {"GetCardAnalyzerStatusWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetCardAnalyzerStatusWithSerialBinaryProtocol>(transport);
     }},
    {"GetCardDataWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The size parameter only shapes the request; the reply comes from later input bytes and
         // need not have that size. The response check, the result getter and the bit count, all
         // asserted above, are then tried on such replies.
         RunCommand<GetCardDataWithSerialBinaryProtocol>(transport, input.Enum<GetCardDataSizeParameters>());
     }},
    {"GetConfigurationBlock1WithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         // The block readers take no arguments, so the five entries differ only in the class,
         // which has to be known at compile time.
         RunCommand<GetConfigurationBlock1WithSerialBinaryProtocol>(transport);
     }},
    {"GetConfigurationBlock2WithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetConfigurationBlock2WithSerialBinaryProtocol>(transport);
     }},
    {"GetConfigurationBlock3WithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetConfigurationBlock3WithSerialBinaryProtocol>(transport);
     }},
    {"GetConfigurationBlock4WithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetConfigurationBlock4WithSerialBinaryProtocol>(transport);
     }},
    {"GetConfigurationBlock5WithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetConfigurationBlock5WithSerialBinaryProtocol>(transport);
     }},
    {"GetControlFirmwareVersionWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // Here and in the radio entry the module type is chosen by the input and not by the
         // class, so a type that does not fit the command can be requested.
         RunCommand<GetControlFirmwareVersionWithSerialBinaryProtocol>(transport, input.Enum<FirmwareVersionModuleType>());
     }},
    {"GetESNWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetESNWithSerialBinaryProtocol>(transport);
     }},
    {"GetExtendedConfigurationWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetExtendedConfigurationWithSerialBinaryProtocol>(transport);
     }},
    {"GetInstalledHardwareWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetInstalledHardwareWithSerialBinaryProtocol>(transport);
     }},
    {"GetLuidWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetLuidWithSerialBinaryProtocol>(transport);
     }},
    {"GetPartNumberWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetPartNumberWithSerialBinaryProtocol>(transport);
     }},
    {"GetQueuedIdWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<GetQueuedIdWithSerialBinaryProtocol>(transport, input.Enum<QueuedIdFlagParameters>());
     }},
    {"GetRadioFirmwareVersionWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<GetRadioFirmwareVersionWithSerialBinaryProtocol>(transport, input.Enum<FirmwareVersionModuleType>());
     }},
    {"GetStringWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<GetStringWithSerialBinaryProtocol>(transport, input.Enum<GetStringIndex>());
     }},
    {"GetSupportedCardsWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetSupportedCardsWithSerialBinaryProtocol>(transport);
     }},
    {"GetSystemUptimeWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetSystemUptimeWithSerialBinaryProtocol>(transport);
     }},
    {"LoadStoredDefaultsWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<LoadStoredDefaultsWithSerialBinaryProtocol>(transport);
     }},
    {"SetActiveConfigurationWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // Any byte from 0 to 255 is accepted as the index, with no regard to how many
         // configurations exist.
         RunCommand<SetActiveConfigurationWithSerialBinaryProtocol>(transport, input.U8());
     }},
    {"SetBaudRateWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The rate is drawn as an enum, not as a number of bits per second. As the transport is
         // scripted, no real serial port changes its speed.
         RunCommand<SetBaudRateWithSerialBinaryProtocol>(transport, input.Enum<SerialReaderBaudRate>());
     }},
    {"SetBeeperVolumeWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetBeeperVolumeWithSerialBinaryProtocol>(transport, input.Enum<BeepVolume>());
     }},
    {"SetCardAnalyzerControlWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetCardAnalyzerControlWithSerialBinaryProtocol>(transport, input.Enum<CardAnalyzerControlParameter>());
     }},
    {"SetConfigurationBlock1WithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // Each block setter needs the record type with its own number; the class and the type
         // have to be kept in step in these five entries.
         RunCommand<SetConfigurationBlock1WithSerialBinaryProtocol>(transport, input.Record<ReaderConfigurationBlock1>());
     }},
    {"SetConfigurationBlock2WithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetConfigurationBlock2WithSerialBinaryProtocol>(transport, input.Record<ReaderConfigurationBlock2>());
     }},
    {"SetConfigurationBlock3WithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetConfigurationBlock3WithSerialBinaryProtocol>(transport, input.Record<ReaderConfigurationBlock3>());
     }},
    {"SetConfigurationBlock4WithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetConfigurationBlock4WithSerialBinaryProtocol>(transport, input.Record<ReaderConfigurationBlock4>());
     }},
    {"SetConfigurationBlock5WithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetConfigurationBlock5WithSerialBinaryProtocol>(transport, input.Record<ReaderConfigurationBlock5>());
     }},
    {"SetExtendedConfigurationWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The configuration is built first, and the hash is then read from the bytes behind it.
         // Swapping the two lines would change what every stored input for this command means.
         auto a0 = ExtendedConfigurationFrom(input);
         // Nothing computes this hash from the configuration, so a mismatch between the two is the
         // usual case.
         auto a1 = input.Record<VelCommon::HashData>();
         RunCommand<SetExtendedConfigurationWithSerialBinaryProtocol>(transport, std::move(a0), std::move(a1));
     }},
    {"SetLuidWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // One argument, so the read can stand inside the call; all values from 0 to 65535 are
         // possible.
         RunCommand<SetLuidWithSerialBinaryProtocol>(transport, input.U16());
     }},
    {"WriteConfigurationWithSerialBinaryProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // A whole byte is used up, but only its lowest bit counts: 3 & 1 is 1 and gives true, 4 &
         // 1 is 0 and gives false. The FeatureReport command of the same name takes no such flag,
         // so the same bytes are split differently there.
         RunCommand<WriteConfigurationWithSerialBinaryProtocol>(transport, (input.U8() & 1) != 0);
     }},
    };
    // Callers get a reference to the one static list, not a copy, and cannot change it through the
    // const type.
    return table;
}

} // namespace

// Called once for each input, by the fuzzing engine or by ReplayMain.cpp, many times within one
// process. State left behind by one call would make a failure depend on earlier inputs; the only
// thing kept in this file is the constant table.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // The data pointer and size are handed on untouched, so the selecting byte is still at the
    // front. The protocol type has to match the classes in this file's table.
    RunCommandTable(Table(), VelCommon::ProtocolType::SerialBinary, data, size);
    // The result is 0 whether the command accepted or rejected the replies; a rejected reply is an
    // ordinary outcome and not a failure of the target.
    return 0;
}
