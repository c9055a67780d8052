// Every FeatureReport command: arbitrary replies through Execute on a scripted
// transport, then every check and getter the class offers. The first input
// byte picks the command, the next ones its arguments, the rest its replies.
#include <sstream>
#include <string>

#include "support/CommandArguments.h"
#include "support/CommandRun.h"

#include "commands/BeepWithFeatureReportProtocol.h"
#include "commands/ConfigureModuleStateWithFeatureReportProtocol.h"
#include "commands/CopyConfigurationWithFeatureReportProtocol.h"
#include "commands/EnableBootloaderModeWithFeatureReportProtocol.h"
#include "commands/EnableTransparentModeWithFeatureReportProtocol.h"
#include "commands/GetActiveConfigurationWithFeatureReportProtocol.h"
#include "commands/GetBeeperVolumeWithFeatureReportProtocol.h"
#include "commands/GetBleBlobWithFeatureReportProtocol.h"
#include "commands/GetBleConfigurationWithFeatureReportProtocol.h"
#include "commands/GetBlobWithFeatureReportProtocol.h"
#include "commands/GetBluetoothFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/GetCardAnalyzerDataWithFeatureReportProtocol.h"
#include "commands/GetCardAnalyzerStatusWithFeatureReportProtocol.h"
#include "commands/GetCardBitCountWithFeatureReportProtocol.h"
#include "commands/GetCardDataWithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock1WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock2WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock3WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock4WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock5WithFeatureReportProtocol.h"
#include "commands/GetControlFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/GetESNWithFeatureReportProtocol.h"
#include "commands/GetExtendedConfigurationWithFeatureReportProtocol.h"
#include "commands/GetInstalledHardwareWithFeatureReportProtocol.h"
#include "commands/GetLuidWithFeatureReportProtocol.h"
#include "commands/GetMifareWriterStatusWithFeatureReportProtocol.h"
#include "commands/GetPartNumberWithFeatureReportProtocol.h"
#include "commands/GetQueuedIdWithFeatureReportProtocol.h"
#include "commands/GetRadioFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/GetSamFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/GetStringWithFeatureReportProtocol.h"
#include "commands/GetSupportedCardsWithFeatureReportProtocol.h"
#include "commands/GetSystemUptimeWithFeatureReportProtocol.h"
#include "commands/GetTransparentModeStatusWithFeatureReportProtocol.h"
#include "commands/LoadStoredDefaultsWithFeatureReportProtocol.h"
#include "commands/MifareWriterChangeKeyWithFeatureReportProtocol.h"
#include "commands/MifareWriterCreateAidWithFeatureReportProtocol.h"
#include "commands/MifareWriterCreateFileWithFeatureReportProtocol.h"
#include "commands/MifareWriterFormatCardWithFeatureReportProtocol.h"
#include "commands/SetActiveConfigurationWithFeatureReportProtocol.h"
#include "commands/SetBeeperVolumeWithFeatureReportProtocol.h"
#include "commands/SetBleBlobWithFeatureReportProtocol.h"
#include "commands/SetBleConfigurationWithFeatureReportProtocol.h"
#include "commands/SetBlobWithFeatureReportProtocol.h"
#include "commands/SetCardAnalyzerControlWithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock1WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock2WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock3WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock4WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock5WithFeatureReportProtocol.h"
#include "commands/SetExtendedConfigurationWithFeatureReportProtocol.h"
#include "commands/SetLuidWithFeatureReportProtocol.h"
#include "commands/UpgradeFirmwareWithFeatureReportProtocol.h"
#include "commands/WriteConfigurationWithFeatureReportProtocol.h"

using namespace VelProtocol;
using namespace VelFuzz;

// The table relies on finding each class's checks and getters by name.
static_assert(detail::HasSamResult<GetSamFirmwareVersionWithFeatureReportProtocol>::value, "the getters are found");
// This second probe covers another getter name on the same class. A getter that has been renamed
// is no longer found by name, and a run could pass it by without notice; the assertion turns that
// into a build error.
static_assert(detail::HasFelicaSamResult<GetSamFirmwareVersionWithFeatureReportProtocol>::value, "the getters are found");

namespace {

// The upgrade reads its image from a stream: record bytes from the input, then the
// bootloader replies.
void RunFirmwareUpgrade(FuzzInput& input, FuzzTransport& transport)
{
    // The length is read from the input too and reduced to 0 to 4095, so a 16-bit value of 5000
    // asks for 5000 % 4096 = 904 bytes. The image is taken before the command runs, which leaves
    // the bytes behind it for the replies.
    std::vector<uint8_t> const image = input.Bytes(input.U16() % 4096);
    // The iterator range keeps zero bytes inside the image; construction from a bare char pointer
    // would stop at the first one. The stream holds its own copy, so the temporary string may end
    // with this statement.
    std::istringstream stream(std::string(image.begin(), image.end()));
    // The command receives the address of a local, so nothing may use the stream once RunCommand
    // has returned.
    RunCommand<UpgradeFirmwareWithFeatureReportProtocol>(transport, &stream, NoWaiting());
}

// Pairs each command name with a function that draws the arguments from the input and passes them,
// with the transport, to RunCommand for one class. All entries share one signature, so plain
// functions such as RunFirmwareUpgrade fit beside the lambdas. A new command needs its header
// above and an entry here.
std::vector<CommandEntry> const& Table()
{
    // The static is initialised once, on the first call, and is const afterwards, so inputs run
    // one after another in the same process share it without changing it. The lambdas capture
    // nothing and hold no state either. Because the first input byte chooses among these entries,
    // inserting or moving one can send a stored corpus input to a different command.
    static std::vector<CommandEntry> const table = {
    {"BeepWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // Each argument is read in a statement of its own because C++ does not fix the order in
         // which the arguments of a call are evaluated. With both reads inside the call, one
         // compiler could give the first byte to the count and another to the duration, and a
         // stored input would not replay the same way. The other entries that read several
         // arguments follow the same pattern.
         auto a0 = SmallCount(input);
         auto a1 = input.Enum<BEEP_DURATION>();
         // For numbers and enums std::move is just a copy; it matters in the entries whose locals
         // own memory, such as byte vectors. A local must not be read again after it has been
         // moved.
         RunCommand<BeepWithFeatureReportProtocol>(transport, std::move(a0), std::move(a1));
     }},
    {"ConfigureModuleStateWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // Action, module and state are drawn separately, and nothing here keeps the combination
         // meaningful, so the command has to cope with any mix of the three.
         auto a0 = input.Enum<ReaderModuleAction>();
         auto a1 = input.Enum<ReaderModuleId>();
         auto a2 = input.Enum<ReaderModuleState>();
         RunCommand<ConfigureModuleStateWithFeatureReportProtocol>(transport, std::move(a0), std::move(a1), std::move(a2));
     }},
    {"CopyConfigurationWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The two locations are independent and may come out equal, so a copy from a place onto
         // itself is among the cases.
         auto a0 = input.Enum<ConfigurationLocation>();
         auto a1 = input.Enum<ConfigurationLocation>();
         // These two bytes go on unclamped, over the full range of 0 to 255.
         auto a2 = input.U8();
         auto a3 = input.U8();
         RunCommand<CopyConfigurationWithFeatureReportProtocol>(transport, std::move(a0), std::move(a1), std::move(a2), std::move(a3));
     }},
    {"EnableBootloaderModeWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         auto a0 = input.Enum<BootloaderModule>();
         // NoWaiting() is not given the input, so this argument uses up no bytes; the module is
         // all that this entry reads ahead of the replies.
         auto a1 = NoWaiting();
         RunCommand<EnableBootloaderModeWithFeatureReportProtocol>(transport, std::move(a0), std::move(a1));
     }},
    {"EnableTransparentModeWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // A single read may stand inside the call, as there is no second one whose order could
         // vary. Arguments are complete before the function body starts, so this byte is taken
         // before RunCommand does anything with the replies.
         RunCommand<EnableTransparentModeWithFeatureReportProtocol>(transport, input.U8());
     }},
    {"GetActiveConfigurationWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         // Nothing is read here, so what follows the selecting byte is left for the replies. The
         // cast to void only silences the warning about a parameter that the shared signature
         // demands.
         RunCommand<GetActiveConfigurationWithFeatureReportProtocol>(transport);
     }},
    {"GetBeeperVolumeWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetBeeperVolumeWithFeatureReportProtocol>(transport);
     }},
    {"GetBleBlobWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         auto a0 = input.Enum<VelCommon::BleDataType>();
         // One input byte is widened to 32 bits, here and in the next line, so this entry tries 0
         // to 255 and no larger values.
         auto a1 = static_cast<uint32_t>(input.U8());
         auto a2 = static_cast<uint32_t>(input.U8());
         auto a3 = NoWaiting();
         RunCommand<GetBleBlobWithFeatureReportProtocol>(transport, std::move(a0), std::move(a1), std::move(a2), std::move(a3));
     }},
    {"GetBleConfigurationWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetBleConfigurationWithFeatureReportProtocol>(transport);
     }},
    {"GetBlobWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The header goes to the command as it was drawn; no field is set or corrected here.
         RunCommand<GetBlobWithFeatureReportProtocol>(transport, input.Record<VelCommon::BlobHeader>());
     }},
    {"GetBluetoothFirmwareVersionWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The drawn module type is not narrowed to suit the class, although the class is already
         // specific to one kind of firmware.
         RunCommand<GetBluetoothFirmwareVersionWithFeatureReportProtocol>(transport, input.Enum<FirmwareVersionModuleType>());
     }},
    {"GetCardAnalyzerDataWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         auto a0 = SmallCount(input);
         // The records are read after the count and are not compared with it, so the two arguments
         // can disagree.
         auto a1 = CardAnalyzerRecords(input);
         RunCommand<GetCardAnalyzerDataWithFeatureReportProtocol>(transport, std::move(a0), std::move(a1));
     }},
    {"GetCardAnalyzerStatusWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetCardAnalyzerStatusWithFeatureReportProtocol>(transport);
     }},
    {"GetCardBitCountWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetCardBitCountWithFeatureReportProtocol>(transport);
     }},
    {"GetCardDataWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The requested size and the reply both come from the input, with nothing tying one to
         // the other, so a reply can be too short or too long for what was asked.
         RunCommand<GetCardDataWithFeatureReportProtocol>(transport, input.Enum<GetCardDataSizeParameters>());
     }},
    {"GetConfigurationBlock1WithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         // Each of the five blocks has its own command class, and RunCommand takes the class as a
         // template argument. That type is fixed at compile time, so a loop over block numbers
         // could not replace the separate entries.
         RunCommand<GetConfigurationBlock1WithFeatureReportProtocol>(transport);
     }},
    {"GetConfigurationBlock2WithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetConfigurationBlock2WithFeatureReportProtocol>(transport);
     }},
    {"GetConfigurationBlock3WithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetConfigurationBlock3WithFeatureReportProtocol>(transport);
     }},
    {"GetConfigurationBlock4WithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetConfigurationBlock4WithFeatureReportProtocol>(transport);
     }},
    {"GetConfigurationBlock5WithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetConfigurationBlock5WithFeatureReportProtocol>(transport);
     }},
    {"GetControlFirmwareVersionWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<GetControlFirmwareVersionWithFeatureReportProtocol>(transport, input.Enum<FirmwareVersionModuleType>());
     }},
    {"GetESNWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetESNWithFeatureReportProtocol>(transport);
     }},
    {"GetExtendedConfigurationWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetExtendedConfigurationWithFeatureReportProtocol>(transport);
     }},
    {"GetInstalledHardwareWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetInstalledHardwareWithFeatureReportProtocol>(transport);
     }},
    {"GetLuidWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetLuidWithFeatureReportProtocol>(transport);
     }},
    {"GetMifareWriterStatusWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetMifareWriterStatusWithFeatureReportProtocol>(transport);
     }},
    {"GetPartNumberWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetPartNumberWithFeatureReportProtocol>(transport);
     }},
    {"GetQueuedIdWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<GetQueuedIdWithFeatureReportProtocol>(transport, input.Enum<QueuedIdFlagParameters>());
     }},
    {"GetRadioFirmwareVersionWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<GetRadioFirmwareVersionWithFeatureReportProtocol>(transport, input.Enum<FirmwareVersionModuleType>());
     }},
    {"GetSamFirmwareVersionWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // Unlike the control, radio and Bluetooth version commands, which draw a
         // FirmwareVersionModuleType, this one is given a plain byte, so all 256 values can occur.
         RunCommand<GetSamFirmwareVersionWithFeatureReportProtocol>(transport, input.U8());
     }},
    {"GetStringWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<GetStringWithFeatureReportProtocol>(transport, input.Enum<GetStringIndex>());
     }},
    {"GetSupportedCardsWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetSupportedCardsWithFeatureReportProtocol>(transport);
     }},
    {"GetSystemUptimeWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetSystemUptimeWithFeatureReportProtocol>(transport);
     }},
    {"GetTransparentModeStatusWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetTransparentModeStatusWithFeatureReportProtocol>(transport);
     }},
    {"LoadStoredDefaultsWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<LoadStoredDefaultsWithFeatureReportProtocol>(transport);
     }},
    {"MifareWriterChangeKeyWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The change-key, create-AID and create-file commands each need a different record type,
         // so the type named in Record must be changed together with the class.
         RunCommand<MifareWriterChangeKeyWithFeatureReportProtocol>(transport, input.Record<MifareWriterKeyInformation>());
     }},
    {"MifareWriterCreateAidWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<MifareWriterCreateAidWithFeatureReportProtocol>(transport, input.Record<MifareWriterAidInformation>());
     }},
    {"MifareWriterCreateFileWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<MifareWriterCreateFileWithFeatureReportProtocol>(transport, input.Record<MifareWriterFileInformation>());
     }},
    {"MifareWriterFormatCardWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<MifareWriterFormatCardWithFeatureReportProtocol>(transport);
     }},
    {"SetActiveConfigurationWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The index is not limited to configurations that a reader holds; 255 is passed on as
         // readily as 0.
         RunCommand<SetActiveConfigurationWithFeatureReportProtocol>(transport, input.U8());
     }},
    {"SetBeeperVolumeWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetBeeperVolumeWithFeatureReportProtocol>(transport, input.Enum<BeepVolume>());
     }},
    {"SetBleBlobWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         auto a0 = input.Enum<VelCommon::BleDataType>();
         // The inner U16() must finish before Bytes() can start, so the nesting keeps a fixed
         // order: length, then payload. The payload is limited to 1023 bytes: 1500 asks for 1500 %
         // 1024 = 476, while 1024 gives 0 and so an empty payload.
         auto a1 = input.Bytes(input.U16() % 1024);
         // This value and the next are read after the payload and are not derived from its size,
         // so they need not fit it.
         auto a2 = static_cast<uint32_t>(input.U8());
         auto a3 = static_cast<uint32_t>(input.U8());
         auto a4 = NoWaiting();
         RunCommand<SetBleBlobWithFeatureReportProtocol>(transport, std::move(a0), std::move(a1), std::move(a2), std::move(a3), std::move(a4));
     }},
    {"SetBleConfigurationWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetBleConfigurationWithFeatureReportProtocol>(transport, input.Record<BleConfiguration>());
     }},
    {"SetBlobWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         auto a0 = input.Record<VelCommon::BlobHeader>();
         // The payload is drawn independently of the header, so whatever the header states about
         // the data may be untrue.
         auto a1 = input.Bytes(input.U16() % 1024);
         RunCommand<SetBlobWithFeatureReportProtocol>(transport, std::move(a0), std::move(a1));
     }},
    {"SetCardAnalyzerControlWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetCardAnalyzerControlWithFeatureReportProtocol>(transport, input.Enum<CardAnalyzerControlParameter>());
     }},
    {"SetConfigurationBlock1WithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The block is filled from the input rather than from a valid configuration, so its
         // fields can hold values that do not belong together.
         RunCommand<SetConfigurationBlock1WithFeatureReportProtocol>(transport, input.Record<ReaderConfigurationBlock1>());
     }},
    {"SetConfigurationBlock2WithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetConfigurationBlock2WithFeatureReportProtocol>(transport, input.Record<ReaderConfigurationBlock2>());
     }},
    {"SetConfigurationBlock3WithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetConfigurationBlock3WithFeatureReportProtocol>(transport, input.Record<ReaderConfigurationBlock3>());
     }},
    {"SetConfigurationBlock4WithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetConfigurationBlock4WithFeatureReportProtocol>(transport, input.Record<ReaderConfigurationBlock4>());
     }},
    {"SetConfigurationBlock5WithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetConfigurationBlock5WithFeatureReportProtocol>(transport, input.Record<ReaderConfigurationBlock5>());
     }},
    {"SetExtendedConfigurationWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         auto a0 = ExtendedConfigurationFrom(input);
         // The hash is drawn from the bytes after the configuration, not computed from it, so the
         // command normally sees a pair that does not match.
         auto a1 = input.Record<VelCommon::HashData>();
         RunCommand<SetExtendedConfigurationWithFeatureReportProtocol>(transport, std::move(a0), std::move(a1));
     }},
    {"SetLuidWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The whole 16-bit range is used, without the remainder that limits the lengths elsewhere
         // in this table.
         RunCommand<SetLuidWithFeatureReportProtocol>(transport, input.U16());
     }},
    {"UpgradeFirmwareWithFeatureReportProtocol", RunFirmwareUpgrade},
    {"WriteConfigurationWithFeatureReportProtocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<WriteConfigurationWithFeatureReportProtocol>(transport);
     }},
    };
    // The reference stays valid until the program ends because the table is static; an ordinary
    // local would be gone on return.
    return table;
}

} // namespace

// C linkage keeps the name unmangled, which is how the fuzzing engine and ReplayMain.cpp find it.
// The other fuzzers define the same symbol, so each one has to be linked into a program of its
// own.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // The protocol type is given once for the whole table, so the table must hold only classes of
    // this protocol. An empty corpus file arrives with size 0 and is passed on without a check
    // here.
    RunCommandTable(Table(), VelCommon::ProtocolType::FeatureReport, data, size);
    // libFuzzer expects 0 from a normal run. Failures show up as an abort or a sanitizer report,
    // not through this value, which ReplayMain.cpp ignores.
    return 0;
}
