// Every Kly36 command: arbitrary replies through Execute on a scripted
// transport, then every check and getter the class offers. The first input
// byte picks the command, the next ones its arguments, the rest its replies.

#include "support/CommandArguments.h"
#include "support/CommandRun.h"

#include "commands/BeepWithKly36Protocol.h"
#include "commands/CopyConfigurationWithKly36Protocol.h"
#include "commands/GetBluetoothFirmwareVersionWithKly36Protocol.h"
#include "commands/GetInstalledHardwareWithKly36Protocol.h"
#include "commands/GetPartNumberWithKly36Protocol.h"
#include "commands/GetSupportedCardsWithKly36Protocol.h"
#include "commands/SetBeeperVolumeWithKly36Protocol.h"

using namespace VelProtocol;
using namespace VelFuzz;

// The table relies on finding each class's checks and getters by name.
static_assert(detail::HasValidateResponse<GetSupportedCardsWithKly36Protocol>::value, "the getters are found");
// The supported-cards command is probed for both its response check and its result getter, so
// losing the detection of either one breaks the build.
static_assert(detail::HasGetResult<GetSupportedCardsWithKly36Protocol>::value, "the getters are found");

namespace {

// Built on the first call and shared by later ones. The position of an entry matters to stored
// inputs, since their first byte selects the command.
std::vector<CommandEntry> const& Table()
{
    static std::vector<CommandEntry> const table = {
    {"BeepWithKly36Protocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The count is a plain byte from 0 to 255 here, whereas the FeatureReport entry draws it
         // through SmallCount. It is read before the duration, in a separate statement, to keep
         // the byte order fixed.
         auto a0 = input.U8();
         auto a1 = input.Enum<BEEP_DURATION>();
         RunCommand<BeepWithKly36Protocol>(transport, std::move(a0), std::move(a1));
     }},
    {"CopyConfigurationWithKly36Protocol", [](FuzzInput& input, FuzzTransport& transport) {
         auto a0 = input.Enum<ConfigurationLocation>();
         auto a1 = input.Enum<ConfigurationLocation>();
         // This copy command takes just the two locations; the FeatureReport and SerialBinary ones
         // take two further bytes.
         RunCommand<CopyConfigurationWithKly36Protocol>(transport, std::move(a0), std::move(a1));
     }},
    {"GetBluetoothFirmwareVersionWithKly36Protocol", [](FuzzInput& input, FuzzTransport& transport) {
         // The module type is drawn freely and not matched to the class.
         RunCommand<GetBluetoothFirmwareVersionWithKly36Protocol>(transport, input.Enum<FirmwareVersionModuleType>());
     }},
    {"GetInstalledHardwareWithKly36Protocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetInstalledHardwareWithKly36Protocol>(transport);
     }},
    {"GetPartNumberWithKly36Protocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetPartNumberWithKly36Protocol>(transport);
     }},
    {"GetSupportedCardsWithKly36Protocol", [](FuzzInput& input, FuzzTransport& transport) {
         (void)input;
         RunCommand<GetSupportedCardsWithKly36Protocol>(transport);
     }},
    {"SetBeeperVolumeWithKly36Protocol", [](FuzzInput& input, FuzzTransport& transport) {
         RunCommand<SetBeeperVolumeWithKly36Protocol>(transport, input.Enum<BeepVolume>());
     }},
    };
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // Table() holds Kly36 classes only, in line with the protocol type passed here.
    RunCommandTable(Table(), VelCommon::ProtocolType::Kly36, data, size);
    return 0;
}
