// Rows of the beeper, card data, identity and device visitors.
#include <cstring>
#include <type_traits>

#include <gtest/gtest.h>

#include "VisitorTables.h"
#include "visitors/BeepVisitor.h"
#include "visitors/ConfigureModuleStateVisitor.h"
#include "visitors/EnableTransparentModeVisitor.h"
#include "visitors/GetBaudRateVisitor.h"
#include "visitors/GetBeeperVolumeVisitor.h"
#include "visitors/GetBluetoothFirmwareVersionVisitor.h"
#include "visitors/GetCardBitCountVisitor.h"
#include "visitors/GetCardDataVisitor.h"
#include "visitors/GetCardReadPayloadVisitor.h"
#include "visitors/GetControlFirmwareVersionVisitor.h"
#include "visitors/GetESNVisitor.h"
#include "visitors/GetInstalledHardwareVisitor.h"
#include "visitors/GetLuidVisitor.h"
#include "visitors/GetPartNumberVisitor.h"
#include "visitors/GetQueuedIdVisitor.h"
#include "visitors/GetRadioFirmwareVersionVisitor.h"
#include "visitors/GetSamFirmwareVersionVisitor.h"
#include "visitors/GetStringVisitor.h"
#include "visitors/GetSupportedCardsVisitor.h"
#include "visitors/GetSystemUptimeVisitor.h"
#include "visitors/GetTransparentModeStatusVisitor.h"
#include "visitors/SetBaudRateVisitor.h"
#include "visitors/SetBeeperVolumeVisitor.h"
#include "visitors/SetLuidVisitor.h"

namespace VisitorTables {

namespace {

using namespace VelProtocol;
using VelTestSupport::SimulatedFault;

// The offer rows place these texts by position: FeatureReport first, Kly36 second, SerialBinary
// third. A text in the wrong slot would expect one protocol's refusal from another.
std::string const kRefusedFR = "This command is not yet supported with the Feature Report Protocol";
std::string const kRefusedK = "This command is not yet supported with the KLY36 Protocol";
std::string const kRefusedSB = "This command is not yet supported with the Serial Binary Protocol";
// Shared by the three card read visitors, which refuse sizes 0 and 3 with the same words.
std::string const kSize = "Size parameter must be between 0x01 and 0x02";
// The control, radio and Bluetooth version visitors share this text for a module that is not
// given.
std::string const kModule = "Module type must be specified";

// A FeatureReport request phrase: the given bytes, zero-padded to 8.
Bytes FR(Bytes bytes)
{
    // FR({0x8E}) gives 8E followed by seven zero bytes. The resize also cuts, so a list of more
    // than eight bytes would lose its tail without a complaint.
    bytes.resize(8, 0x00);
    return bytes;
}

// A Kly36 request phrase: the text, "0" up to byte 23, a carriage return.
Bytes K(std::string const& text)
{
    Bytes bytes(text.begin(), text.end());
    // K("BS1") gives the three letters, twenty '0' characters and the carriage return, 24 bytes in
    // total. The padding is the character '0', not a zero byte, and a text longer than 23
    // characters would be cut.
    bytes.resize(23, '0');
    bytes.push_back('\r');
    return bytes;
}

// Builds nothing yet: it returns a function that creates a new visitor on each call, so a row can
// be run repeatedly without state left over from an earlier run. The arguments are captured by
// value because the row outlives the call to Make, and they are handed to the constructor with the
// types given here. That is why some rows spell out uint8_t{3} or uint16_t{7}.
template <class V, class... Args>
MakeVisitor Make(Args... args)
{
    return [=]() -> std::unique_ptr<CommandVisitor> { return std::make_unique<V>(args...); };
}

// Gives the result checks access to GetResult, which they call on the concrete visitor. The cast
// is to a reference, so a row that pairs a check with the wrong visitor ends in std::bad_cast
// instead of reading an unrelated object.
template <class V>
V const& As(CommandVisitor const& visitor)
{
    return dynamic_cast<V const&>(visitor);
}

// True when the record holds only zero bytes, as built by the facade.
template <class T>
bool IsZero(T const& record)
{
    // Comparing raw bytes makes sense for trivially copyable types; a record holding a string or
    // vector is stopped at compile time. Because the bytes of the whole record are compared, a
    // field added later is covered without a change here.
    static_assert(std::is_trivially_copyable<T>::value, "plain record");
    T const zero{};
    return std::memcmp(&record, &zero, sizeof(T)) == 0;
}

// The SerialBinary reader answers one instruction with a bare status word.
std::function<void(Rig&)> SbBareStatus(uint8_t instruction, uint8_t sw1, uint8_t sw2)
{
    // The values are captured by copy because the function runs later, once a rig exists. The
    // shaping is tied to one instruction, the second byte of a SerialBinary request: 0x0C for the
    // beep request FA 0C 03 01 00.
    return [instruction, sw1, sw2](Rig& rig) {
        VelTestSupport::SerialReplyShaping shaping;
        shaping.bareStatus = true;
        shaping.sw1 = sw1;
        shaping.sw2 = sw2;
        rig.serialBinary->SetShapingFor(instruction, shaping);
    };
}

// ... with 6A 82 (no card / not found), which no command takes for its reply.
std::function<void(Rig&)> SbErrorStatus(uint8_t instruction)
{
    // The visitors report this one status in different words. The beep row expects CARD_NOT_FOUND
    // by name, while the card reads complain of 2 bytes where 15 were due.
    return SbBareStatus(instruction, 0x6A, 0x82);
}

// The Kly36 reader answers requests starting with the prefix with an error packet.
std::function<void(Rig&)> KRefuses(std::string const& prefix)
{
    // The prefix is matched against the request text, so "BS" covers the beep request that
    // K("BS1") builds. It is captured by value because the function outlives this call.
    return [prefix](Rig& rig) { rig.kly36->RefuseCommand(prefix); };
}

// Wraps one fault so that it can stand in a row and be added to the reader when the rig is ready.
// The bytes given to the fault name the request it is meant for, such as 8C 86 for setting the
// volume.
std::function<void(Rig&)> FrFault(SimulatedFault fault)
{
    return [fault](Rig& rig) { rig.featureReport->AddFault(fault); };
}

// Readers whose every answer differs from the initial results, so a result
// written on a failed path shows.
void FillFeatureReport(Rig& rig)
{
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.cardPresent = true;
        // The untouched row for the combined card read expects this 26 to come through, since the
        // count is received before the data fails. The other untouched rows expect none of the
        // values set here.
        s.cardBitCount = 26;
        s.cardData.fill(0xA5);
        s.beeperVolume = 3;
        s.esn = "ESN-1";
        s.partNumber = "PN-1";
        s.strings[1] = "Text";
        s.supportedCards = {0x0001, 0x0002};
        s.installedHardware = 0x05;
        s.supportedHardware = 0x0107;
        // The first key number is the firmware kind and the second the module: 0 for control, 1
        // for radio, 2 for Bluetooth and 4 for the secure-access module. The modules match what
        // the untouched rows ask for, which is 0 for the first three kinds and 1 for the last.
        s.firmwareVersions[{0, 0}] = {1, 2, 3, 4};
        s.firmwareVersions[{1, 0}] = {5, 6, 7, 8};
        s.firmwareVersions[{2, 0}] = {9, 10, 11, 12};
        s.firmwareVersions[{4, 1}] = {13, 14, 15, 16};
        s.uptime = 1234;
        s.queuedCardData.fill(0x33);
        s.queuedWord = 0x4242;
        s.luidReply = {1, 2, 3, 4, 5, 6, 7, 8};
        // Module 1 is the one the ConfigureModuleState row reads, and 7 differs from the state 1
        // which that row passes in.
        s.moduleStates[1] = 7;
        s.transparentModeState = 1;
        s.transparentModeStatus = 2;
    });
}

// The SerialBinary counterpart of FillFeatureReport. Its values are not zero either, so a visitor
// that stored a reply before checking it would be caught by the comparison with the initial
// result.
void FillSerialBinary(Rig& rig)
{
    rig.serialBinary->Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
        s.cardPresent = true;
        s.cardBitCount = 26;
        s.cardData.fill(0xA5);
        s.beeperVolume = 3;
        s.luidData = {1, 2, 3, 4, 5, 6, 7, 8};
        s.uptime = 1234;
        // This state keeps the queued data in a vector, so its length of 32 has to be given along
        // with the value.
        s.queuedCardData = std::vector<uint8_t>(32, 0x33);
        s.installedFlags = 0x05;
        s.supportedFlagsLow = 0x07;
        s.baudRateCode = 3;
    });
}

// Used ahead of a refusal, so the part number, hardware and card list rows start from a reader
// that has something to report. An empty result then comes from the refused command and not from
// an empty reader.
void FillKly36(Rig& rig)
{
    rig.kly36->SetPartNumber("PN-1");
    rig.kly36->SetInstalledHardware(0x12, 0x3, 0x45);
    rig.kly36->SetSupportedCards({0x0001, 0x00A5});
}

// Joins two preparations into the single function a row holds. The reader gets its data first and
// its fault second, so the fault acts on a reader that would otherwise have answered. Both
// functions are copied into the closure and can be temporaries at the call.
std::function<void(Rig&)> Then(std::function<void(Rig&)> fill, std::function<void(Rig&)> breakReply)
{
    return [fill, breakReply](Rig& rig) {
        fill(rig);
        breakReply(rig);
    };
}

// A row for arguments that ValidateArguments must refuse. Besides the message it records the
// visitor's file name and the line of the refusal, which tells apart the rules within one visitor:
// 22, 26 and 30 for the beep. If a check moves in the visitor's source, the line in its rows has
// to move with it.
RuleRow Fail(std::string name, Proto proto, MakeVisitor make, std::string message, std::string visitorFile, int line)
{
    return RuleRow{std::move(name), proto, std::move(make), std::move(message), std::move(visitorFile), line,
                   "ValidateArguments"};
}

RuleRow Pass(std::string name, Proto proto, MakeVisitor make)
{
    return RuleRow{std::move(name), proto, std::move(make), "", "", 0, ""};
}

} // namespace

// Tells which protocols offer each visitor and what it sends first. A row has the name, a maker
// with valid arguments, a maker with arguments the rules refuse, the refusals by protocol and the
// requests by protocol. The second maker is left empty where the table has no refused argument to
// offer. The refusals and requests both run FeatureReport, Kly36, SerialBinary, and a protocol
// that refuses the command has an empty request.
std::vector<OfferRow> DeviceOfferRows()
{
    // The size shows in the SerialBinary request, whose last byte is the card bytes plus four: 8 +
    // 4 = 0x0C for this size and 32 + 4 = 0x24 for the next.
    auto const size1 = GetCardDataSizeParameters::EightBytes;
    auto const size2 = GetCardDataSizeParameters::ThirtyTwoBytes;
    // The first value above the accepted sizes 1 and 2. The cast is needed because the enum has no
    // name for it in use here.
    auto const badSize = static_cast<GetCardDataSizeParameters>(3);
    auto const module0 = FirmwareVersionModuleType::Module0;
    // NotGiven is the value 0xFF, the one module type the version visitors refuse.
    auto const noModule = FirmwareVersionModuleType::NotGiven;
    // No refusal text means that the protocol offers the command, so a row reads {yes, kRefusedK,
    // yes} when just Kly36 lacks it.
    std::nullopt_t const yes = std::nullopt;
    // The requests are first phrases, not whole exchanges. The combined read lists 8E for
    // FeatureReport although four 8D phrases follow it. In the same way the LUID 0x1234 and the
    // queued ID flag 0x21 do not show in the bytes of their rows, so these rows pin the command
    // and not that argument.
    return {
        {"BeepVisitor", Make<BeepVisitor>(1, BEEP_DURATION::Short), Make<BeepVisitor>(0, BEEP_DURATION::Short),
            {yes, yes, yes}, {FR({0x8C, 0x03, 0x01}), K("BS1"), {0xFA, 0x0C, 0x03, 0x01, 0x00}}},
        {"GetBeeperVolumeVisitor", Make<GetBeeperVolumeVisitor>(), {}, {yes, kRefusedK, yes},
            {FR({0x8C, 0x06}), {}, {0xFA, 0x0C, 0x06, 0x00, 0x00}}},
        {"SetBeeperVolumeVisitor", Make<SetBeeperVolumeVisitor>(BeepVolume::Level1),
            Make<SetBeeperVolumeVisitor>(static_cast<BeepVolume>(4)), {yes, yes, yes},
            {FR({0x8C, 0x86, 0x01}), K("BV1"), {0xFA, 0x0C, 0x86, 0x01, 0x00, 0x00}}},
        {"GetCardBitCountVisitor", Make<GetCardBitCountVisitor>(size2), Make<GetCardBitCountVisitor>(badSize),
            {yes, kRefusedK, yes}, {FR({0x8E}), {}, {0xFA, 0x00, 0x00, 0x00, 0x24}}},
        {"GetCardDataVisitor", Make<GetCardDataVisitor>(size1), Make<GetCardDataVisitor>(badSize),
            {yes, kRefusedK, yes}, {FR({0x8F}), {}, {0xFA, 0x00, 0x00, 0x00, 0x0C}}},
        {"GetCardReadPayloadVisitor", Make<GetCardReadPayloadVisitor>(size2), Make<GetCardReadPayloadVisitor>(badSize),
            {yes, kRefusedK, yes}, {FR({0x8E}), {}, {0xFA, 0x00, 0x00, 0x00, 0x24}}},
        {"GetESNVisitor", Make<GetESNVisitor>(), {}, {yes, kRefusedK, yes},
            {FR({0x8C, 0x05, 0x00}), {}, {0xFA, 0x08, 0x00, 0x00, 0x00}}},
        {"GetPartNumberVisitor", Make<GetPartNumberVisitor>(), {}, {yes, yes, yes},
            {FR({0x8C, 0x01, 0x00}), K("QRZ01"), {0xFA, 0x0C, 0x01, 0x00, 0x00}}},
        {"GetStringVisitor", Make<GetStringVisitor>(GetStringIndex::String3),
            Make<GetStringVisitor>(static_cast<GetStringIndex>(0)), {yes, kRefusedK, yes},
            {FR({0x8C, 0x04, 0x03, 0x00}), {}, {0xFA, 0x0C, 0x04, 0x03, 0x00}}},
        {"GetSupportedCardsVisitor", Make<GetSupportedCardsVisitor>(), {}, {yes, yes, yes},
            {FR({0x89, 0x04, 0x00}), K("QCT00"), {0xFA, 0x09, 0x04, 0x00, 0x00}}},
        {"GetInstalledHardwareVisitor", Make<GetInstalledHardwareVisitor>(), {}, {yes, yes, yes},
            {FR({0x89, 0x05}), K("QSX07"), {0xFA, 0x09, 0x05, 0x00, 0x00}}},
        {"GetControlFirmwareVersionVisitor", Make<GetControlFirmwareVersionVisitor>(module0),
            Make<GetControlFirmwareVersionVisitor>(noModule), {yes, kRefusedK, yes},
            {FR({0x89, 0x03, 0x00, 0x00}), {}, {0xFA, 0x09, 0x03, 0x00, 0x00}}},
        {"GetRadioFirmwareVersionVisitor", Make<GetRadioFirmwareVersionVisitor>(module0),
            Make<GetRadioFirmwareVersionVisitor>(noModule), {yes, kRefusedK, yes},
            {FR({0x89, 0x03, 0x01, 0x00}), {}, {0xFA, 0x09, 0x03, 0x01, 0x00}}},
        {"GetBluetoothFirmwareVersionVisitor", Make<GetBluetoothFirmwareVersionVisitor>(module0),
            Make<GetBluetoothFirmwareVersionVisitor>(noModule), {yes, yes, kRefusedSB},
            {FR({0x89, 0x03, 0x02, 0x00}), K("QSX05"), {}}},
        {"GetSamFirmwareVersionVisitor", Make<GetSamFirmwareVersionVisitor>(uint8_t{3}), {},
            {yes, kRefusedK, kRefusedSB}, {FR({0x89, 0x03, 0x04, 0x03}), {}, {}}},
        {"GetSystemUptimeVisitor", Make<GetSystemUptimeVisitor>(), {}, {yes, kRefusedK, yes},
            {FR({0x89, 0x06}), {}, {0xFA, 0x09, 0x06, 0x00, 0x00}}},
        {"GetQueuedIdVisitor", Make<GetQueuedIdVisitor>(static_cast<QueuedIdFlagParameters>(0x21)), {},
            {yes, kRefusedK, yes}, {FR({0x8C, 0x02, 0x00}), {}, {0xFA, 0x0C, 0x02, 0x00, 0x00}}},
        {"GetLuidVisitor", Make<GetLuidVisitor>(), {}, {yes, kRefusedK, yes},
            {FR({0x8A}), {}, {0xFA, 0x05, 0x00, 0x00, 0x08}}},
        {"SetLuidVisitor", Make<SetLuidVisitor>(uint16_t{0x1234}), {}, {yes, kRefusedK, yes},
            {FR({0x8A}), {}, {0xFA, 0x06, 0x00, 0x00, 0x02}}},
        {"ConfigureModuleStateVisitor",
            Make<ConfigureModuleStateVisitor>(ReaderModuleAction::Write, static_cast<ReaderModuleId>(1),
                static_cast<ReaderModuleState>(4)),
            Make<ConfigureModuleStateVisitor>(ReaderModuleAction::Write, ReaderModuleId::None, ReaderModuleState::None),
            {yes, kRefusedK, kRefusedSB}, {FR({0x8C, 0x0B, 0x02, 0x01, 0x04}), {}, {}}},
        {"EnableTransparentModeVisitor", Make<EnableTransparentModeVisitor>(true), {}, {yes, kRefusedK, kRefusedSB},
            {FR({0x8C, 0x80, 0x01}), {}, {}}},
        {"GetTransparentModeStatusVisitor", Make<GetTransparentModeStatusVisitor>(), {},
            {yes, kRefusedK, kRefusedSB}, {FR({0x8C, 0x00}), {}, {}}},
        {"GetBaudRateVisitor", Make<GetBaudRateVisitor>(), {}, {kRefusedFR, kRefusedK, yes},
            {{}, {}, {0xFA, 0x0D, 0x01, 0x00, 0x00}}},
        // A baud rate code the rules refuse still meets the refusal first.
        {"SetBaudRateVisitor", Make<SetBaudRateVisitor>(SerialReaderBaudRate::Code2),
            Make<SetBaudRateVisitor>(static_cast<SerialReaderBaudRate>(9)), {kRefusedFR, kRefusedK, yes},
            {{}, {}, {0xFA, 0x0D, 0x81, 0x02, 0x00}}},
    };
}

// Tries the argument rules at their limits: the last accepted value, the first refused one and,
// where a byte allows it, the extreme. Rows are made just for protocols that offer the command,
// since on the others the refusal of the protocol comes before the rules.
std::vector<RuleRow> DeviceRuleRows()
{
    std::vector<RuleRow> rows;
    // The trailing p keeps these names apart from the phrase builders FR and K, which a local of
    // the same name would hide.
    auto const FRp = Proto::FeatureReport;
    auto const Kp = Proto::Kly36;
    auto const SBp = Proto::SerialBinary;
    auto const longBeep = BEEP_DURATION::Long;
    auto const shortBeep = BEEP_DURATION::Short;
    // The beep has three rules and three texts. The long limit is tested first, then the upper
    // limit for the count, then zero, so the text tells which rule stopped the call.
    std::string const longText = "When creating long beeps, only 1 or 2 beeps are allowed.";
    std::string const shortText = "Only up to 5 short beeps, or 2 long beeps, can be produced.";
    std::string const zeroText = "A count of 0 beeps does not make sense.";
    // The beep and the volume setting are offered by the three protocols, and the same limits hold
    // for each.
    for (Proto proto : {FRp, Kp, SBp}) {
        rows.push_back(Pass("Beep long 1", proto, Make<BeepVisitor>(1, longBeep)));
        rows.push_back(Pass("Beep long 2", proto, Make<BeepVisitor>(2, longBeep)));
        // Three is within the limit of five for short beeps, so it is the long duration that gets
        // this row refused.
        rows.push_back(Fail("Beep long 3", proto, Make<BeepVisitor>(3, longBeep), longText, "BeepVisitor", 22));
        rows.push_back(Pass("Beep short 5", proto, Make<BeepVisitor>(5, shortBeep)));
        // The first count above the short limit. Its text speaks of long beeps too, but a long
        // count of 3 or more has already met the rule before it.
        rows.push_back(Fail("Beep short 6", proto, Make<BeepVisitor>(6, shortBeep), shortText, "BeepVisitor", 26));
        // Zero passes both upper limits and reaches the last rule, so the long and the short row
        // expect the same text and line.
        rows.push_back(Fail("Beep long 0", proto, Make<BeepVisitor>(0, longBeep), zeroText, "BeepVisitor", 30));
        rows.push_back(Fail("Beep short 0", proto, Make<BeepVisitor>(0, shortBeep), zeroText, "BeepVisitor", 30));
        // Any duration byte other than long counts as short.
        rows.push_back(Fail("Beep duration 7 count 6", proto, Make<BeepVisitor>(6, static_cast<BEEP_DURATION>(7)),
            shortText, "BeepVisitor", 26));
        // Level 3 is the highest volume accepted, and 4 in the next row is the first one out of
        // range.
        rows.push_back(Pass("Volume 3", proto, Make<SetBeeperVolumeVisitor>(BeepVolume::Level3)));
        rows.push_back(Fail("Volume 4", proto, Make<SetBeeperVolumeVisitor>(static_cast<BeepVolume>(4)),
            "Beep volume is out of range", "SetBeeperVolumeVisitor", 18));
    }

    // The three card read visitors share one size rule and differ in name, type and line. This
    // record holds those differences so that the loop below can write the rows once.
    struct SizeVisitor {
        // Serves twice: as the start of the row name and as the file name expected in the refusal.
        char const* name;
        // Takes the size and returns a maker, because the loop needs a differently built visitor
        // for each row.
        std::function<MakeVisitor(GetCardDataSizeParameters)> make;
        // Where the size check stands in this visitor's source; the position is different in each
        // of the three.
        int line;
    };
    // Lambdas are used because Make needs the visitor type at compile time, while the loop picks
    // the visitor at run time.
    std::vector<SizeVisitor> const sized{
        {"GetCardBitCountVisitor", [](GetCardDataSizeParameters s) { return Make<GetCardBitCountVisitor>(s); }, 19},
        {"GetCardDataVisitor", [](GetCardDataSizeParameters s) { return Make<GetCardDataVisitor>(s); }, 20},
        {"GetCardReadPayloadVisitor", [](GetCardDataSizeParameters s) { return Make<GetCardReadPayloadVisitor>(s); },
            22},
    };
    for (auto const& v : sized) {
        // Kly36 is left out because it refuses the three card reads whatever their size. Three
        // visitors, two protocols and four sizes give 24 rows.
        for (Proto proto : {FRp, SBp}) {
            // A std::string is needed for the row names below: two C strings cannot be joined with
            // +.
            std::string const n = v.name;
            rows.push_back(Fail(n + " size 0", proto, v.make(static_cast<GetCardDataSizeParameters>(0)), kSize, n,
                v.line));
            // Sizes 1 and 2 are the whole accepted range, with 0 and 3 tried on either side of it.
            rows.push_back(Pass(n + " size 1", proto, v.make(GetCardDataSizeParameters::EightBytes)));
            rows.push_back(Pass(n + " size 2", proto, v.make(GetCardDataSizeParameters::ThirtyTwoBytes)));
            rows.push_back(Fail(n + " size 3", proto, v.make(static_cast<GetCardDataSizeParameters>(3)), kSize, n,
                v.line));
        }
    }

    // Kly36 does not offer GetString, so the index rule is tried on the other two protocols.
    for (Proto proto : {FRp, SBp}) {
        // Takes a plain number so that indexes outside the enum's range can be tried as well.
        auto const index = [](int i) { return Make<GetStringVisitor>(static_cast<GetStringIndex>(i)); };
        // The message ends with the refused index, so its text differs from row to row while the
        // line stays 18.
        rows.push_back(Fail("String index 0", proto, index(0), "Invalid GetStringIndex value: 0", "GetStringVisitor",
            18));
        rows.push_back(Pass("String index 1", proto, index(1)));
        // Eight is the highest index accepted; 9 in the next row is the first above it.
        rows.push_back(Pass("String index 8", proto, index(8)));
        rows.push_back(Fail("String index 9", proto, index(9), "Invalid GetStringIndex value: 9", "GetStringVisitor",
            18));
        // The largest byte value must appear in decimal as 255. It would read differently if the
        // index were printed as a signed number or as a character.
        rows.push_back(Fail("String index 255", proto, index(255), "Invalid GetStringIndex value: 255",
            "GetStringVisitor", 18));
    }

    auto const noModule = FirmwareVersionModuleType::NotGiven;
    // One below the refused 0xFF. Accepting it shows that the rule looks for the missing module
    // and sets no upper limit on module numbers.
    auto const module254 = static_cast<FirmwareVersionModuleType>(0xFE);
    // The control and radio versions are refused by Kly36 as a protocol, so their module rule is
    // tried on the other two.
    for (Proto proto : {FRp, SBp}) {
        rows.push_back(Fail("Control module 0xFF", proto, Make<GetControlFirmwareVersionVisitor>(noModule), kModule,
            "GetControlFirmwareVersionVisitor", 18));
        rows.push_back(Pass("Control module 0xFE", proto, Make<GetControlFirmwareVersionVisitor>(module254)));
        rows.push_back(Fail("Radio module 0xFF", proto, Make<GetRadioFirmwareVersionVisitor>(noModule), kModule,
            "GetRadioFirmwareVersionVisitor", 18));
        rows.push_back(Pass("Radio module 0xFE", proto, Make<GetRadioFirmwareVersionVisitor>(module254)));
    }
    // For Bluetooth the protocols differ: Kly36 offers this version and SerialBinary does not.
    for (Proto proto : {FRp, Kp}) {
        rows.push_back(Fail("Bluetooth module 0xFF", proto, Make<GetBluetoothFirmwareVersionVisitor>(noModule),
            kModule, "GetBluetoothFirmwareVersionVisitor", 19));
        rows.push_back(Pass("Bluetooth module 0xFE", proto, Make<GetBluetoothFirmwareVersionVisitor>(module254)));
    }

    // Converts plain numbers to the two enums, which lets the rows below pass 0 and 255 for either
    // of them.
    auto const moduleState = [](ReaderModuleAction action, int id, int state) {
        return Make<ConfigureModuleStateVisitor>(action, static_cast<ReaderModuleId>(id),
            static_cast<ReaderModuleState>(state));
    };
    auto const read = ReaderModuleAction::Read;
    auto const write = ReaderModuleAction::Write;
    // FeatureReport alone offers this command, so the module rows are not repeated for other
    // protocols.
    rows.push_back(Fail("Module id 0", FRp, moduleState(write, 0, 1), "Invalid ModuleId.",
        "ConfigureModuleStateVisitor", 17));
    // With both values wrong the message must be the one for the ID, which fixes the order of the
    // two checks.
    rows.push_back(Fail("Module id and state 0", FRp, moduleState(write, 0, 0), "Invalid ModuleId.",
        "ConfigureModuleStateVisitor", 17));
    // The ID is valid here, so the call gets past the first rule and is stopped by the second.
    rows.push_back(Fail("Module state 0 on write", FRp, moduleState(write, 1, 0), "Invalid ReaderModuleState.",
        "ConfigureModuleStateVisitor", 22));
    // A read does not send the state, yet the state is checked all the same.
    rows.push_back(Fail("Module state 0 on read", FRp, moduleState(read, 1, 0), "Invalid ReaderModuleState.",
        "ConfigureModuleStateVisitor", 22));
    // This row and the next take the lowest and the highest accepted values, once with a read and
    // once with a write. Zero is thus the one refused value for ID and state.
    rows.push_back(Pass("Module id 1 state 1", FRp, moduleState(read, 1, 1)));
    rows.push_back(Pass("Module id 255 state 255", FRp, moduleState(write, 255, 255)));

    // Takes the code as a number, since the codes from 5 up are outside what the rule accepts.
    auto const baud = [](int code) { return Make<SetBaudRateVisitor>(static_cast<SerialReaderBaudRate>(code)); };
    // The refused code is appended in upper-case hexadecimal without a leading zero: 5 gives 0x5,
    // 10 gives 0xA and 255 gives 0xFF.
    std::string const baudText = "Invalid baud rate specified for SetBaudRate command: 0x";
    rows.push_back(Pass("Baud code 0", SBp, baud(0)));
    // Code 4 is the last accepted and 5 the first refused. SerialBinary is the one protocol used
    // because the other two refuse the command itself.
    rows.push_back(Pass("Baud code 4", SBp, baud(4)));
    rows.push_back(Fail("Baud code 5", SBp, baud(5), baudText + "5", "SetBaudRateVisitor", 24));
    rows.push_back(Fail("Baud code 10", SBp, baud(10), baudText + "A", "SetBaudRateVisitor", 24));
    rows.push_back(Fail("Baud code 255", SBp, baud(255), baudText + "FF", "SetBaudRateVisitor", 24));
    return rows;
}

// Tells what each visitor makes of a bad reply. A row has the name, the protocol, a maker with
// valid arguments, a function that spoils the reader's answer and the message expected for it. An
// empty optional in the last place means that the visitor must finish without a complaint, because
// it does not look at the reply.
std::vector<ReplyCheckRow> DeviceReplyCheckRows()
{
    auto const FRp = Proto::FeatureReport;
    auto const Kp = Proto::Kly36;
    auto const SBp = Proto::SerialBinary;
    // The three SerialBinary card reads use this size and so can share one message, in which 15
    // bytes are expected and the two status bytes arrive.
    auto const size1 = GetCardDataSizeParameters::EightBytes;
    auto const module0 = FirmwareVersionModuleType::Module0;
    // A bare status word in place of the 15-byte card reply.
    std::optional<std::string> const shortCard =
        std::string("Response phrase at index 0 is not 15 bytes long. Expected 15 bytes, got 2 bytes");
    // SerialBinary faults go by instruction, not by command: 0x0C serves the beep, volume, part
    // number, string and queued ID rows, and 0x09 the hardware, version, uptime and supported card
    // rows. FeatureReport faults name the request more closely, as 8C 03 for the beep and 8C 86
    // for the volume setting. Each row needs the fault that meets its own visitor's request; with
    // another one the reader would answer normally.
    return {
        // The beep and the LUID write on FeatureReport do not look at the reply.
        {"Beep", FRp, Make<BeepVisitor>(1, BEEP_DURATION::Short),
            FrFault(SimulatedFault::ReplaceReply({0x8C, 0x03}, FR({0xEE, 0xEE}))), std::nullopt},
        {"SetLuid", FRp, Make<SetLuidVisitor>(uint16_t{7}),
            FrFault(SimulatedFault::ReplaceReply({0x8A}, FR({0xEE, 0xEE}))), std::nullopt},
        // The Kly36 beep checks its answer: an error packet is no beep.
        {"Beep", Kp, Make<BeepVisitor>(1, BEEP_DURATION::Short), KRefuses("BS"),
            std::string("Invalid response from reader beep command.")},
        {"Beep", SBp, Make<BeepVisitor>(1, BEEP_DURATION::Short), SbErrorStatus(0x0C),
            std::string("Beep command received error response: CARD_NOT_FOUND")},
        {"SetBeeperVolume", FRp, Make<SetBeeperVolumeVisitor>(BeepVolume::Level1),
            FrFault(SimulatedFault::SetReplyByte({0x8C, 0x86}, 1, 0x86)), std::string("Invalid response received")},
        {"SetBeeperVolume", Kp, Make<SetBeeperVolumeVisitor>(BeepVolume::Level1), KRefuses("BV"),
            std::string("Invalid response received")},
        {"SetBeeperVolume", SBp, Make<SetBeeperVolumeVisitor>(BeepVolume::Level1), SbErrorStatus(0x0C),
            std::string("Invalid response received")},
        {"GetBeeperVolume", SBp, Make<GetBeeperVolumeVisitor>(), SbErrorStatus(0x0C),
            std::string("Invalid response phrase")},
        {"GetCardBitCount", SBp, Make<GetCardBitCountVisitor>(size1), SbErrorStatus(0x00), shortCard},
        {"GetCardData", SBp, Make<GetCardDataVisitor>(size1), SbErrorStatus(0x00), shortCard},
        {"GetCardReadPayload", SBp, Make<GetCardReadPayloadVisitor>(size1), SbErrorStatus(0x00), shortCard},
        {"GetESN", SBp, Make<GetESNVisitor>(), SbErrorStatus(0x08),
            std::string("Invalid ACK data received from reader after GetESN command")},
        {"GetPartNumber", Kp, Make<GetPartNumberVisitor>(), KRefuses("QRZ01"),
            std::string("Invalid response received")},
        {"GetPartNumber", SBp, Make<GetPartNumberVisitor>(), SbErrorStatus(0x0C),
            std::string("Invalid ACK data received from reader after GetPartNumber command")},
        {"GetString", FRp, Make<GetStringVisitor>(GetStringIndex::String1),
            FrFault(SimulatedFault::ShortReply({0x8C, 0x04}, 0)),
            std::string("The byte array received by GetStringWithFeatureReportProtocol is empty.")},
        // An error status holds a zero byte, so the paging ends at once.
        {"GetString", SBp, Make<GetStringVisitor>(GetStringIndex::String1), SbBareStatus(0x0C, 0x67, 0x00),
            std::string("Provided index is invalid - out of range for Get String command")},
        {"GetSupportedCards", Kp, Make<GetSupportedCardsVisitor>(), KRefuses("QCT"),
            std::string("Error called GetSupportedCardsWithKly36Protocol on VOR3 reader.")},
        {"GetSupportedCards", SBp, Make<GetSupportedCardsVisitor>(), SbErrorStatus(0x09),
            std::string("Invalid ACK data received from reader after GetSupportedCards command")},
        {"GetInstalledHardware", Kp, Make<GetInstalledHardwareVisitor>(), KRefuses("QSX07"),
            std::string("Received an error packet or the reader does not support this command.")},
        {"GetInstalledHardware", SBp, Make<GetInstalledHardwareVisitor>(), SbErrorStatus(0x09),
            std::string("Invalid response phrase")},
        {"GetControlFirmwareVersion", SBp, Make<GetControlFirmwareVersionVisitor>(module0), SbErrorStatus(0x09),
            std::string("Invalid response phrase")},
        {"GetRadioFirmwareVersion", SBp, Make<GetRadioFirmwareVersionVisitor>(module0), SbErrorStatus(0x09),
            std::string("Invalid response phrase")},
        // A Kly36 reader without a Bluetooth module answers with an error
        // packet, which must not pass for a version.
        {"GetBluetoothFirmwareVersion", Kp, Make<GetBluetoothFirmwareVersionVisitor>(module0), KRefuses("QSX05"),
            std::string("Command response is invalid.")},
        {"GetSystemUptime", SBp, Make<GetSystemUptimeVisitor>(), SbErrorStatus(0x09),
            std::string("Invalid response phrase")},
        {"GetQueuedId", SBp, Make<GetQueuedIdVisitor>(QueuedIdFlagParameters::None), SbErrorStatus(0x0C),
            std::string("Response phrase at index 0 is 2 bytes but should be 11")},
        {"GetLuid", SBp, Make<GetLuidVisitor>(), SbErrorStatus(0x05),
            std::string("Invalid ACK data received from reader after GetLuid command")},
        {"SetLuid", SBp, Make<SetLuidVisitor>(uint16_t{7}), SbErrorStatus(0x06),
            std::string("Invalid ACK received from reader after SetLuid command")},
        {"ConfigureModuleState", FRp,
            Make<ConfigureModuleStateVisitor>(ReaderModuleAction::Read, static_cast<ReaderModuleId>(1),
                static_cast<ReaderModuleState>(1)),
            [](Rig& rig) { rig.featureReport->WithState([](auto& s) { s.moduleStates[1] = 7; }); rig.featureReport->AddFault(SimulatedFault::SetReplyByte({0x8C, 0x0B}, 2, 0x00)); },
            std::string("Invalid response packet received from reader after ConfigureModuleState command. (Does the "
                        "reader support this command?)")},
        {"EnableTransparentMode", FRp, Make<EnableTransparentModeVisitor>(true),
            [](Rig& rig) { rig.featureReport->WithState([](auto& s) { s.transparentModeSupported = false; }); },
            std::string("Transparent mode is not supported on this device.")},
        {"GetTransparentModeStatus", FRp, Make<GetTransparentModeStatusVisitor>(),
            FrFault(SimulatedFault::ShortReply({0x8C, 0x00}, 5)),
            std::string("Invalid response phrase size. Expected 8 bytes.")},
        {"GetBaudRate", SBp, Make<GetBaudRateVisitor>(), SbErrorStatus(0x0D),
            std::string("GetBaudRate command ACK is invalid")},
        {"SetBaudRate", SBp, Make<SetBaudRateVisitor>(SerialReaderBaudRate::Code1), SbErrorStatus(0x0D),
            std::string("Invalid ACK data received from reader after SetBaudRate command")},
    };
}

// Checks that a failed command leaves the visitor's result at its initial value. The reader is
// first filled with answers that differ from that value and is then made to fail, so a result
// stored too early is visible. A row has the name, the protocol, a maker, the preparation of the
// rig and a check on the visitor afterwards.
std::vector<UntouchedRow> DeviceUntouchedRows()
{
    auto const FRp = Proto::FeatureReport;
    auto const Kp = Proto::Kly36;
    auto const SBp = Proto::SerialBinary;
    auto const size1 = GetCardDataSizeParameters::EightBytes;
    // The larger size makes the FeatureReport data read span four phrases, which leaves room for a
    // failure after some data has arrived.
    auto const size2 = GetCardDataSizeParameters::ThirtyTwoBytes;
    auto const module0 = FirmwareVersionModuleType::Module0;
    // The bytes choose which phrase goes unanswered. With {0x8D, 0x03} the data phrases 0 to 2 are
    // answered and the last is lost, so the row also shows that data collected up to then stays
    // out of the result. A match on the command byte alone, such as {0x8E}, loses the first
    // phrase.
    auto const frNoReply = [](Bytes match) { return Then(FillFeatureReport, FrFault(SimulatedFault::NoReply(match))); };
    // The filled reader sends two status bytes in place of its data for this instruction, so the
    // exchange itself works and it is the visitor that has to reject the reply.
    auto const sbError = [](uint8_t instruction) { return Then(FillSerialBinary, SbErrorStatus(instruction)); };
    // The Kly36 failure is an error packet, which is a reply too. The visitor must recognise it
    // before it reads values from it.
    auto const kError = [](std::string prefix) { return Then(FillKly36, KRefuses(prefix)); };

    // The filled readers would answer 3, so the zero value of the enum shows that nothing was
    // stored.
    auto const volume = [](CommandVisitor const& v) { EXPECT_EQ(As<GetBeeperVolumeVisitor>(v).GetResult(), BeepVolume{}); };
    // Both filled readers hold a count of 26, which must not appear after the failure.
    auto const bitCount = [](CommandVisitor const& v) { EXPECT_EQ(As<GetCardBitCountVisitor>(v).GetResult(), 0); };
    // The vector must be empty. One already sized for 32 bytes would fail here even if it held
    // nothing but zeros.
    auto const cardData = [](CommandVisitor const& v) { EXPECT_TRUE(As<GetCardDataVisitor>(v).GetResult().empty()); };
    // For SerialBinary alone: count and data come in one reply and are lost together, so the whole
    // record stays zero. FeatureReport has a check of its own in the table below.
    auto const payload = [](CommandVisitor const& v) { EXPECT_TRUE(IsZero(As<GetCardReadPayloadVisitor>(v).GetResult())); };
    // The FeatureReport row loses the phrase 8C 05 03 while the first request is 8C 05 00, so text
    // gathered from earlier phrases must not show either.
    auto const esn = [](CommandVisitor const& v) { EXPECT_EQ(As<GetESNVisitor>(v).GetResult(), ""); };
    // One check serves three protocols, whose failures differ: a missing phrase, an error packet
    // and a bare status.
    auto const partNumber = [](CommandVisitor const& v) { EXPECT_EQ(As<GetPartNumberVisitor>(v).GetResult(), ""); };
    auto const text = [](CommandVisitor const& v) { EXPECT_EQ(As<GetStringVisitor>(v).GetResult(), ""); };
    // The filled readers list two cards each on FeatureReport and Kly36, so a list stored before
    // the check would not be empty.
    auto const cards = [](CommandVisitor const& v) { EXPECT_TRUE(As<GetSupportedCardsVisitor>(v).GetResult().empty()); };
    // The record is compared as a whole, so a single field filled from a rejected reply is enough
    // to fail the row.
    auto const hardware = [](CommandVisitor const& v) { EXPECT_TRUE(IsZero(As<GetInstalledHardwareVisitor>(v).GetResult())); };
    // The filled FeatureReport reader holds version 1, 2, 3, 4 for this kind. The kind and module
    // fields must stay zero as well, since they are part of the record.
    auto const control = [](CommandVisitor const& v) { EXPECT_TRUE(IsZero(As<GetControlFirmwareVersionVisitor>(v).GetResult())); };
    auto const radio = [](CommandVisitor const& v) { EXPECT_TRUE(IsZero(As<GetRadioFirmwareVersionVisitor>(v).GetResult())); };
    auto const bluetooth = [](CommandVisitor const& v) { EXPECT_TRUE(IsZero(As<GetBluetoothFirmwareVersionVisitor>(v).GetResult())); };
    // The three readings come from one reply, so losing it must leave the three of them zero.
    // Checking just one would miss a reading that was stored on its own.
    auto const sam = [](CommandVisitor const& v) {
        auto const& visitor = As<GetSamFirmwareVersionVisitor>(v);
        EXPECT_TRUE(IsZero(visitor.GetHidSeSamFirmwareVersion()));
        EXPECT_TRUE(IsZero(visitor.GetNxpSamFirmwareVersion()));
        EXPECT_TRUE(IsZero(visitor.GetFelicaSamFirmwareVersion()));
    };
    // Both filled readers report 1234, so a zero here cannot have come from an answer.
    auto const uptime = [](CommandVisitor const& v) { EXPECT_EQ(As<GetSystemUptimeVisitor>(v).GetResult(), 0u); };
    // On FeatureReport the phrase 8C 02 04 is lost, not the first one, 8C 02 00. A record filled
    // phrase by phrase would therefore show the part already received.
    auto const queued = [](CommandVisitor const& v) { EXPECT_TRUE(IsZero(As<GetQueuedIdVisitor>(v).GetResult())); };
    auto const luid = [](CommandVisitor const& v) { EXPECT_TRUE(IsZero(As<GetLuidVisitor>(v).GetResult())); };
    // The reader does answer this command, with byte 2 of the reply set to zero. The visitor must
    // reject that reply as a whole and not keep the state 7 set for module 1.
    auto const moduleState = [](CommandVisitor const& v) { EXPECT_EQ(As<ConfigureModuleStateVisitor>(v).GetResult(), ReaderModuleState{}); };
    // The reply is cut to 5 bytes where 8 are expected, so the visitor has some bytes in hand when
    // it fails and must still leave the record zero.
    auto const transparent = [](CommandVisitor const& v) { EXPECT_TRUE(IsZero(As<GetTransparentModeStatusVisitor>(v).GetResult())); };
    // The filled reader reports code 3, which differs from the enum's zero value.
    auto const baudRate = [](CommandVisitor const& v) { EXPECT_EQ(As<GetBaudRateVisitor>(v).GetResult(), SerialReaderBaudRate{}); };

    // The makers repeat those of the reply check table for the most part, but here the state of
    // the visitor after the failure counts and not the message. Visitor, fault and check have to
    // belong together: the fault must hit a request this visitor sends, and the check must cast to
    // its type.
    return {
        {"GetBeeperVolume", FRp, Make<GetBeeperVolumeVisitor>(), frNoReply({0x8C, 0x06}), volume},
        {"GetBeeperVolume", SBp, Make<GetBeeperVolumeVisitor>(), sbError(0x0C), volume},
        {"GetCardBitCount", FRp, Make<GetCardBitCountVisitor>(size1), frNoReply({0x8E}), bitCount},
        {"GetCardBitCount", SBp, Make<GetCardBitCountVisitor>(size1), sbError(0x00), bitCount},
        {"GetCardData", FRp, Make<GetCardDataVisitor>(size2), frNoReply({0x8D, 0x03}), cardData},
        {"GetCardData", SBp, Make<GetCardDataVisitor>(size2), sbError(0x00), cardData},
        // The bit count is in before the data command fails; the data is not.
        {"GetCardReadPayload", FRp, Make<GetCardReadPayloadVisitor>(size2), frNoReply({0x8D, 0x03}),
            [](CommandVisitor const& v) {
                CardReadPayload const result = As<GetCardReadPayloadVisitor>(v).GetResult();
                // The 26 comes from FillFeatureReport. Its phrase, 8E, is answered before the data
                // phrases start, so this half of the result is already final.
                EXPECT_EQ(result.BitCount, 26);
                CardReadPayload withCountOnly;
                withCountOnly.BitCount = 26;
                // Comparing against a record that has just the count set covers the whole data
                // array at once. The 0xA5 bytes from the first three data phrases would show up
                // here.
                EXPECT_EQ(std::memcmp(&result, &withCountOnly, sizeof result), 0) << "data bytes changed";
            }},
        {"GetCardReadPayload", SBp, Make<GetCardReadPayloadVisitor>(size2), sbError(0x00), payload},
        {"GetESN", FRp, Make<GetESNVisitor>(), frNoReply({0x8C, 0x05, 0x03}), esn},
        {"GetESN", SBp, Make<GetESNVisitor>(), sbError(0x08), esn},
        {"GetPartNumber", FRp, Make<GetPartNumberVisitor>(), frNoReply({0x8C, 0x01, 0x02}), partNumber},
        {"GetPartNumber", Kp, Make<GetPartNumberVisitor>(), kError("QRZ01"), partNumber},
        {"GetPartNumber", SBp, Make<GetPartNumberVisitor>(), sbError(0x0C), partNumber},
        {"GetString", FRp, Make<GetStringVisitor>(GetStringIndex::String1), frNoReply({0x8C, 0x04}), text},
        {"GetString", SBp, Make<GetStringVisitor>(GetStringIndex::String1), sbError(0x0C), text},
        {"GetSupportedCards", FRp, Make<GetSupportedCardsVisitor>(), frNoReply({0x89, 0x04}), cards},
        {"GetSupportedCards", Kp, Make<GetSupportedCardsVisitor>(), kError("QCT"), cards},
        {"GetSupportedCards", SBp, Make<GetSupportedCardsVisitor>(), sbError(0x09), cards},
        {"GetInstalledHardware", FRp, Make<GetInstalledHardwareVisitor>(), frNoReply({0x89, 0x05}), hardware},
        {"GetInstalledHardware", Kp, Make<GetInstalledHardwareVisitor>(), kError("QSX07"), hardware},
        {"GetInstalledHardware", SBp, Make<GetInstalledHardwareVisitor>(), sbError(0x09), hardware},
        {"GetControlFirmwareVersion", FRp, Make<GetControlFirmwareVersionVisitor>(module0), frNoReply({0x89, 0x03}),
            control},
        {"GetControlFirmwareVersion", SBp, Make<GetControlFirmwareVersionVisitor>(module0), sbError(0x09), control},
        {"GetRadioFirmwareVersion", FRp, Make<GetRadioFirmwareVersionVisitor>(module0), frNoReply({0x89, 0x03}),
            radio},
        {"GetRadioFirmwareVersion", SBp, Make<GetRadioFirmwareVersionVisitor>(module0), sbError(0x09), radio},
        {"GetBluetoothFirmwareVersion", FRp, Make<GetBluetoothFirmwareVersionVisitor>(module0),
            frNoReply({0x89, 0x03}), bluetooth},
        {"GetBluetoothFirmwareVersion", Kp, Make<GetBluetoothFirmwareVersionVisitor>(module0), kError("QSX05"),
            bluetooth},
        {"GetSamFirmwareVersion", FRp, Make<GetSamFirmwareVersionVisitor>(uint8_t{1}), frNoReply({0x89, 0x03}), sam},
        {"GetSystemUptime", FRp, Make<GetSystemUptimeVisitor>(), frNoReply({0x89, 0x06}), uptime},
        {"GetSystemUptime", SBp, Make<GetSystemUptimeVisitor>(), sbError(0x09), uptime},
        {"GetQueuedId", FRp, Make<GetQueuedIdVisitor>(QueuedIdFlagParameters::None), frNoReply({0x8C, 0x02, 0x04}),
            queued},
        {"GetQueuedId", SBp, Make<GetQueuedIdVisitor>(QueuedIdFlagParameters::None), sbError(0x0C), queued},
        {"GetLuid", FRp, Make<GetLuidVisitor>(), frNoReply({0x8A}), luid},
        {"GetLuid", SBp, Make<GetLuidVisitor>(), sbError(0x05), luid},
        {"ConfigureModuleState", FRp,
            Make<ConfigureModuleStateVisitor>(ReaderModuleAction::Read, static_cast<ReaderModuleId>(1),
                static_cast<ReaderModuleState>(1)),
            Then(FillFeatureReport, FrFault(SimulatedFault::SetReplyByte({0x8C, 0x0B}, 2, 0x00))), moduleState},
        {"GetTransparentModeStatus", FRp, Make<GetTransparentModeStatusVisitor>(),
            Then(FillFeatureReport, FrFault(SimulatedFault::ShortReply({0x8C, 0x00}, 5))), transparent},
        {"GetBaudRate", SBp, Make<GetBaudRateVisitor>(), sbError(0x0D), baudRate},
    };
}

} // namespace VisitorTables
