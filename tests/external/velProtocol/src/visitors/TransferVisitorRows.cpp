/*
 * Supplies four tables of test rows for the transfer visitors: which protocols offer a command,
 * which arguments are refused, which replies are refused, and what a failed run leaves in the
 * result. Rows hold functions instead of finished objects: one builds the visitor, and where a
 * reply matters another prepares the simulated reader through a Rig. Small builders in the unnamed
 * namespace fill in the fields that rows share, so a row shows little beyond the values its case
 * depends on. Expected texts and source positions are literal, and have to follow the visitors
 * when those change.
 */
#include "VisitorTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "RecordingTimeDelay.h"
#include "TestFiles.h"
#include "TransferVisitorSupport.h"
#include "visitors/EnableBootloaderModeVisitor.h"
#include "visitors/GetBleBlobVisitor.h"
#include "visitors/GetBleConfigurationVisitor.h"
#include "visitors/GetBlobVisitor.h"
#include "visitors/GetCardAnalyzerDataVisitor.h"
#include "visitors/GetCardAnalyzerStatusVisitor.h"
#include "visitors/GetMifareWriterStatusVisitor.h"
#include "visitors/MifareWriterChangeKeyVisitor.h"
#include "visitors/MifareWriterCreateAidVisitor.h"
#include "visitors/MifareWriterCreateFileVisitor.h"
#include "visitors/MifareWriterFormatCardVisitor.h"
#include "visitors/SetBleBlobVisitor.h"
#include "visitors/SetBleConfigurationVisitor.h"
#include "visitors/SetBlobVisitor.h"
#include "visitors/SetCardAnalyzerControlVisitor.h"
#include "visitors/UpgradeFirmwareVisitor.h"

namespace VisitorTables {

namespace {

using namespace VelProtocol;
using TransferVisitorSupport::FirmwareFilePath;
using TransferVisitorSupport::MissingFirmwareFilePath;
using TransferVisitorSupport::StreamUpgrade;
using VelTestSupport::SimulatedFault;
using VelTestSupport::SimulatedReaderState;

// Integer forms of the protocol enum, needed because a scoped value does not convert to an index
// by itself. They select the slot in a row's refusal and firstPhrase.
constexpr int FR = static_cast<int>(Proto::FeatureReport);
constexpr int K36 = static_cast<int>(Proto::Kly36);
constexpr int SB = static_cast<int>(Proto::SerialBinary);

// Default refusal texts for a protocol that does not offer a command. Several visitors word theirs
// differently, and those rows pass their own text to FeatureReportOnly.
char const* const kKly36Standard = "This command is not yet supported with the KLY36 Protocol";
char const* const kSerialStandard = "This command is not yet supported with the Serial Binary Protocol";

// Turns constructor arguments into a maker that can be called repeatedly. V has to be named by the
// caller, while the argument types are deduced. An argument that cannot be copied does not fit
// here, which is why visitors that take a time delay have makers of their own.
template <class V, class... Args>
MakeVisitor Make(Args... args)
{
    // Capture by copy is required, since the parameters are gone by the time the maker runs.
    // Inside the lambda the copies are const, so make_unique copies them again and a second
    // visitor gets the same data as the first.
    return [=]() -> std::unique_ptr<CommandVisitor> { return std::make_unique<V>(args...); };
}

// The bootloader command waits 3 s before its reply: tables record the wait.
MakeVisitor Bootloader(BootloaderModule module)
{
    // The delay is owned through a unique_ptr, which a copyable maker cannot capture. Creating it
    // inside the lambda gives a new visitor its own delay, with no waits left over from an earlier
    // one.
    return [=]() -> std::unique_ptr<CommandVisitor> {
        return std::make_unique<EnableBootloaderModeVisitor>(module,
                                                             std::make_unique<VelTestSupport::RecordingTimeDelay>());
    };
}

// Upgrade from the firmware file on disk, with no stream given. The path is asked for when the
// maker runs, not when the table is built, and a fresh recording delay goes in with it.
MakeVisitor FileUpgrade(int32_t sourceKind)
{
    return [=]() -> std::unique_ptr<CommandVisitor> {
        return std::make_unique<UpgradeFirmwareVisitor>(nullptr, FirmwareFilePath(), sourceKind,
                                                        std::make_unique<VelTestSupport::RecordingTimeDelay>());
    };
}

// Upgrade with a free choice of stream, file name and source kind, for the combinations
// FileUpgrade cannot express. The name comes as a function so that it is looked up when the
// visitor is made. Rows that also put MissingFirmwareFilePath() in their expected message rely on
// it giving the same path both times.
MakeVisitor UpgradeWith(bool withStream, std::string (*fileName)(), int32_t sourceKind)
{
    return [=]() -> std::unique_ptr<CommandVisitor> {
        // A null function stands for no file name and becomes an empty string. With withStream
        // false as well, the visitor has neither source, which is the case the first firmware
        // failure row needs.
        return std::make_unique<StreamUpgrade>(withStream, fileName ? fileName() : std::string(), sourceKind);
    };
}

// The settings byte comes last, out of field order, so that rows about signal values can leave it
// at its default. Both signal values are signed; -30 goes out as 0xE2, because 256 - 30 = 226.
BleConfiguration Ble(int8_t tapInRssi, int8_t txPower, uint8_t settings = 0x01)
{
    BleConfiguration c;
    c.Settings = settings;
    c.TapInRssi = tapInRssi;
    c.TxPower = txPower;
    return c;
}

// Only the length varies. The other values are distinct so that a swapped field shows in the
// phrase: Header(9) ends it with 0x05 0x11 0x09 0x22. The leading 5 is also the key under which
// TransferUntouchedRows stores the blob, so the two have to stay equal.
VelCommon::BlobHeader Header(uint16_t dataLength)
{
    return VelCommon::BlobHeader{5, 0x11, dataLength, 0x22};
}

// The second and third bytes are fixed and differ from each other, so a swap would show on the
// wire: Key(3, 2) becomes 0x03 0x0A 0x0B 0x02 after the two command bytes.
MifareWriterKeyInformation Key(uint8_t cardKeyNo, uint8_t featureFlag)
{
    MifareWriterKeyInformation k;
    k.CardKeyNo = cardKeyNo;
    k.SecondByte = 0x0A;
    k.ThirdByte = 0x0B;
    k.FeatureFlag = featureFlag;
    return k;
}

// The parameters are the fields with rules of their own; FifthByte is fixed at 0x55. In the phrase
// for Aid(0x123456, 3, 2, 12) the AID goes out high byte first as 0x12 0x34 0x56, then 0x55. Key
// number and operation type share one byte, 3 in the upper half and 2 in the lower, giving 0x32,
// and the key type follows as 0x0C.
MifareWriterAidInformation Aid(uint32_t aid, uint8_t cardKeyNo, uint8_t operationType, uint8_t keyType)
{
    MifareWriterAidInformation a;
    a.AID = aid;
    a.FifthByte = 0x55;
    a.CardKeyNo = cardKeyNo;
    a.OperationType = operationType;
    a.KeyType = keyType;
    return a;
}

// FirstByte and FourthByte are fixed at values equal to their position, the rest are under test.
// File(16, 2, 3, 3) goes out as 0x01 0x10 0x02 0x04 0x03 0x03 after the command bytes, so the
// length 16 appears as 0x10.
MifareWriterFileInformation File(uint8_t fileLength, uint8_t writeKey, uint8_t encryptionMode, uint8_t featureFlag)
{
    MifareWriterFileInformation f;
    f.FirstByte = 0x01;
    f.FileLength = fileLength;
    f.WriteKey = writeKey;
    f.FourthByte = 0x04;
    f.EncryptionMode = encryptionMode;
    f.FeatureFlag = featureFlag;
    return f;
}

// Pads a phrase with zeros to the eight bytes expected on the wire, so {0x8C, 0x07} gains six
// zeros. The argument is a copy, and resizing it leaves the caller's bytes alone.
Bytes Phrase(Bytes leading)
{
    // Resize would also cut a longer list without complaint, so the leading bytes must number
    // eight or fewer.
    leading.resize(8, 0x00);
    return leading;
}

// Row for a command that runs on the feature report protocol alone. The other two protocols get a
// refusal text and no first phrase; the feature report slot gets a phrase and no refusal. Passing
// nullptr as makeBad leaves that maker empty, so it has to be tested before it is called.
OfferRow FeatureReportOnly(std::string visitor, MakeVisitor make, MakeVisitor makeBad, Bytes firstPhrase,
                           std::string kly36 = kKly36Standard, std::string serial = kSerialStandard)
{
    OfferRow row;
    row.visitor = std::move(visitor);
    row.make = std::move(make);
    row.makeBad = std::move(makeBad);
    row.refusal[K36] = std::move(kly36);
    row.refusal[SB] = std::move(serial);
    row.firstPhrase[FR] = std::move(firstPhrase);
    return row;
}

// Row for a command offered on two protocols, each with its own first phrase. Kly36 is the one
// slot given a refusal, and it uses the standard text.
OfferRow FeatureReportAndSerial(std::string visitor, MakeVisitor make, MakeVisitor makeBad, Bytes featureReportPhrase,
                                Bytes serialPhrase)
{
    OfferRow row;
    row.visitor = std::move(visitor);
    row.make = std::move(make);
    row.makeBad = std::move(makeBad);
    row.refusal[K36] = kKly36Standard;
    row.firstPhrase[FR] = std::move(featureReportPhrase);
    row.firstPhrase[SB] = std::move(serialPhrase);
    return row;
}

// A refusal raised by the visitor's own ValidateArguments. The file and line are those carried by
// the exception, so two checks with similar texts can still be told apart.
RuleRow Fails(std::string name, Proto proto, MakeVisitor make, std::string message, std::string file, int line)
{
    return RuleRow{std::move(name), proto, std::move(make), std::move(message), std::move(file), line,
                   "ValidateArguments"};
}

// A refusal raised by the shared range helper instead of the visitor. The exception then names the
// helper's location, which is the same for whichever visitor called it, so only the message tells
// the cases apart.
RuleRow Range(std::string name, Proto proto, MakeVisitor make, std::string message)
{
    return RuleRow{std::move(name), proto, std::move(make), std::move(message), "CommandVisitor", 46,
                   "ThrowProtocolExceptionForPropertyOutOfRange"};
}

RuleRow Passes(std::string name, Proto proto, MakeVisitor make)
{
    return RuleRow{std::move(name), proto, std::move(make), "", "", 0, ""};
}

// Wraps one fault as a setup step. The fault is held by copy, because the step runs after the
// table function has returned.
std::function<void(Rig&)> FeatureReportFault(SimulatedFault fault)
{
    return [fault](Rig& rig) { rig.featureReport->AddFault(fault); };
}

// Wraps a change to the simulated reader's state as a setup step. The change runs when the step is
// applied to a Rig, so building the table touches no reader.
std::function<void(Rig&)> FeatureReportState(std::function<void(SimulatedReaderState&)> change)
{
    return [change](Rig& rig) { rig.featureReport->WithState(change); };
}

// The analyzer saw two cards; the second one's last data reply arrives empty.
void TwoAnalysedCards(SimulatedReaderState& s)
{
    // The cards differ in number, size and content, so data mixed up between them would show. The
    // second holds nine bytes of 0xB0, more than one eight-byte phrase can carry.
    s.analysedCards = {{0x0012, 26, {0xA1, 0xA2, 0xA3, 0xA4}}, {0x0034, 72, Bytes(9, 0xB0)}};
}

// Gives a result check access to GetResult of the concrete visitor. The cast is to a reference, so
// a row whose maker and check name different types throws std::bad_cast instead of reading the
// wrong object.
template <class V>
V const& As(CommandVisitor const& visitor)
{
    return dynamic_cast<V const&>(visitor);
}

} // namespace

// Lists the protocols that carry out a visitor's command and the first phrase sent there. The
// phrases show the encoding: Ble(-30, 0, 0xFF) gives 0x9F after 0x8C 0x87, since 0xFF loses bits 5
// and 6, then 0xE2 for -30 and 0x00 for the power. A nullptr as second maker means the row
// supplies no visitor with bad arguments; where one is given, its arguments break a rule that
// TransferRuleRows also covers.
std::vector<OfferRow> TransferOfferRows()
{
    // Make copies this vector into the maker, so the row stays valid after the local is gone.
    Bytes const fullData(384, 0x5A);
    // Phrases written out without Phrase are either full at eight bytes or shorter on purpose: the
    // serial ones have five and the firmware chunk seven. The serial analyzer phrases have 0xFA
    // 0x0C where the feature report has 0x8C and then go on with the same command byte, as in 0x8C
    // 0x08 and 0xFA 0x0C 0x08.
    return {
        FeatureReportOnly("GetBleBlobVisitor", Make<GetBleBlobVisitor>(VelCommon::BleDataType::Data), nullptr,
                          {0x89, 0x10, 0x00, 0x00, 0x10, 0x01, 0x00, 0x00},
                          "GetBleBlob command is not supported with the KLY36 Protocol",
                          "GetBleBlob command is not supported with the Serial Binary Protocol"),
        FeatureReportOnly("SetBleBlobVisitor", Make<SetBleBlobVisitor>(VelCommon::BleDataType::Data, fullData),
                          nullptr, {0x89, 0x90, 0x00, 0x00, 0x11, 0x01, 0x80, 0x00}),
        FeatureReportOnly("GetBleConfigurationVisitor", Make<GetBleConfigurationVisitor>(), nullptr,
                          Phrase({0x8C, 0x07}),
                          "GetBleConfiguration command is not yet supported with the KLY36 Protocol",
                          "GetBleConfiguration command is not yet supported with the Serial Binary Protocol"),
        // The two bits the module reserves are cleared on the wire.
        FeatureReportOnly("SetBleConfigurationVisitor", Make<SetBleConfigurationVisitor>(Ble(-30, 0, 0xFF)),
                          Make<SetBleConfigurationVisitor>(Ble(-31, 4)), Phrase({0x8C, 0x87, 0x9F, 0xE2, 0x00}),
                          "SetBleConfiguration is not supported for KLY36 protocol",
                          "SetBleConfiguration is not supported for SerialBinary protocol"),
        FeatureReportOnly("GetBlobVisitor", Make<GetBlobVisitor>(Header(9)), nullptr,
                          {0x89, 0x10, 0x00, 0x00, 0x05, 0x11, 0x09, 0x22}),
        FeatureReportOnly("SetBlobVisitor", Make<SetBlobVisitor>(Header(5), Bytes{1, 2, 3, 4, 5}),
                          Make<SetBlobVisitor>(Header(5), Bytes{1, 2, 3, 4}),
                          {0x89, 0x90, 0x00, 0x00, 0x05, 0x11, 0x05, 0x22}),
        // The first chunk of the file's first record: its byte count, then the bytes.
        FeatureReportOnly("UpgradeFirmwareVisitor", FileUpgrade(1), UpgradeWith(false, nullptr, 1),
                          {0x06, 0x01, 0x00, 0x00, 0x00, 0x01, 0xFE},
                          "UpgradeFirmware is not supported for the KLY36 protocol.",
                          "UpgradeFirmware is not supported for the Serial Binary protocol."),
        FeatureReportOnly("EnableBootloaderModeVisitor", Bootloader(BootloaderModule::Module1),
                          Bootloader(static_cast<BootloaderModule>(3)), Phrase({0xF0, 0x01}),
                          "EnableBootloaderMode is not supported for the KLY36 protocol.",
                          "EnableBootloaderMode is not supported for the Serial Binary protocol."),
        FeatureReportOnly("GetMifareWriterStatusVisitor", Make<GetMifareWriterStatusVisitor>(), nullptr,
                          Phrase({0x88, 0x88})),
        FeatureReportOnly("MifareWriterChangeKeyVisitor", Make<MifareWriterChangeKeyVisitor>(Key(3, 2)),
                          Make<MifareWriterChangeKeyVisitor>(Key(15, 1)),
                          Phrase({0x88, 0x82, 0x03, 0x0A, 0x0B, 0x02})),
        FeatureReportOnly("MifareWriterCreateAidVisitor",
                          Make<MifareWriterCreateAidVisitor>(Aid(0x123456, 3, 2, 12)),
                          Make<MifareWriterCreateAidVisitor>(Aid(0x01000000, 3, 2, 12)),
                          {0x88, 0x81, 0x12, 0x34, 0x56, 0x55, 0x32, 0x0C}),
        FeatureReportOnly("MifareWriterCreateFileVisitor", Make<MifareWriterCreateFileVisitor>(File(16, 2, 3, 3)),
                          Make<MifareWriterCreateFileVisitor>(File(0, 2, 3, 3)),
                          {0x88, 0x83, 0x01, 0x10, 0x02, 0x04, 0x03, 0x03}),
        FeatureReportOnly("MifareWriterFormatCardVisitor", Make<MifareWriterFormatCardVisitor>(), nullptr,
                          Phrase({0x88, 0x87})),
        FeatureReportAndSerial("GetCardAnalyzerStatusVisitor", Make<GetCardAnalyzerStatusVisitor>(), nullptr,
                               Phrase({0x8C, 0x08}), {0xFA, 0x0C, 0x08, 0x00, 0x00}),
        FeatureReportAndSerial("SetCardAnalyzerControlVisitor",
                               Make<SetCardAnalyzerControlVisitor>(CardAnalyzerControlParameter::Value2),
                               Make<SetCardAnalyzerControlVisitor>(static_cast<CardAnalyzerControlParameter>(3)),
                               Phrase({0x8C, 0x88, 0x02}), {0xFA, 0x0C, 0x88, 0x02, 0x00}),
        FeatureReportAndSerial("GetCardAnalyzerDataVisitor", Make<GetCardAnalyzerDataVisitor>(2),
                               Make<GetCardAnalyzerDataVisitor>(0), Phrase({0x8C, 0x09, 0x00, 0x00}),
                               {0xFA, 0x0C, 0x09, 0x00, 0x00}),
    };
}

// Lists argument rules as pairs of limits: accepted rows sit on an edge and refused rows step just
// past it, such as key number 14 against 15. Rows named for an order break two or more rules at
// once, and the expected error tells which check runs first. Ble(-31, 4) is wrong in both values
// and must report the RSSI, so swapping the two checks in the visitor would fail that row.
std::vector<RuleRow> TransferRuleRows()
{
    auto const F = Proto::FeatureReport;
    auto const S = Proto::SerialBinary;
    // The permitted values form a list, not a span: -31 is refused although it lies between -30
    // and -33. The text is compared as a whole, so adding a value to the visitor's list means
    // changing it here.
    std::string const tapIn =
        "Invalid TapInRssi value. Allowed values: -30, -33, -36, -40, -46, -50, -53, -57, -61, -63";
    // Also a list. The rows try 1 and -41, just outside its ends, and 4, the positive twin of the
    // permitted -4, which would slip through if the sign were lost.
    std::string const txPower = "Invalid TxPower value. Allowed values: -40, -30, -20, -16, -12, -8, -4, 0";
    // These names serve as the file the exception reports, not only as labels for the rows.
    std::string const ble = "SetBleConfigurationVisitor";
    std::string const blob = "SetBlobVisitor";
    std::string const upgrade = "UpgradeFirmwareVisitor";
    std::string const aid = "MifareWriterCreateAidVisitor";
    std::string const file = "MifareWriterCreateFileVisitor";

    // Not const, because the analyzer rows are appended below. Several rules have gaps, so a
    // simple upper limit would not satisfy the rows: key types 4 and 12 pass while 0, 8 and 13
    // fail, encryption modes 0, 1 and 3 pass while 2 and 4 fail, and file flags 0 and 3 pass while
    // 1 and 2 fail. Firmware source kind 2 spells out its RuleRow because that error names Visit
    // as its function: the file exists, so argument checking lets it through and the refusal comes
    // later.
    std::vector<RuleRow> rows = {
        // BLE settings: both values come from fixed lists; the settings byte is free.
        Passes("BLE RSSI -30 and power -40", F, Make<SetBleConfigurationVisitor>(Ble(-30, -40, 0xFF))),
        Passes("BLE RSSI -63 and power 0", F, Make<SetBleConfigurationVisitor>(Ble(-63, 0, 0x00))),
        Fails("BLE RSSI -29", F, Make<SetBleConfigurationVisitor>(Ble(-29, 0)), tapIn, ble, 20),
        Fails("BLE RSSI -64", F, Make<SetBleConfigurationVisitor>(Ble(-64, 0)), tapIn, ble, 20),
        Fails("BLE RSSI 0", F, Make<SetBleConfigurationVisitor>(Ble(0, 0)), tapIn, ble, 20),
        Fails("BLE power 1", F, Make<SetBleConfigurationVisitor>(Ble(-30, 1)), txPower, ble, 27),
        Fails("BLE power -41", F, Make<SetBleConfigurationVisitor>(Ble(-30, -41)), txPower, ble, 27),
        Fails("BLE power 4", F, Make<SetBleConfigurationVisitor>(Ble(-30, 4)), txPower, ble, 27),
        Fails("BLE RSSI checked before power", F, Make<SetBleConfigurationVisitor>(Ble(-31, 4)), tapIn, ble, 20),

        // Blob data must hold exactly the header's length.
        Passes("blob of 5 bytes for length 5", F, Make<SetBlobVisitor>(Header(5), Bytes{1, 2, 3, 4, 5})),
        Passes("empty blob for length 0", F, Make<SetBlobVisitor>(Header(0), Bytes{})),
        Fails("blob one byte short", F, Make<SetBlobVisitor>(Header(5), Bytes{1, 2, 3, 4}),
              "Blob data length does not match with datalength in header", blob, 15),
        Fails("blob one byte long", F, Make<SetBlobVisitor>(Header(4), Bytes{1, 2, 3, 4, 5}),
              "Blob data length does not match with datalength in header", blob, 15),

        // Firmware source.
        Passes("firmware file", F, FileUpgrade(1)),
        Passes("firmware stream without a file name", F, UpgradeWith(true, nullptr, 0)),
        Fails("firmware neither file nor stream", F, UpgradeWith(false, nullptr, 1),
              "UpgradeFirmware: Either a file name or byte stream must be provided.", upgrade, 18),
        Fails("firmware file missing", F, UpgradeWith(false, MissingFirmwareFilePath, 1),
              "File " + MissingFirmwareFilePath() + " does not exist or is not accessible.", upgrade, 26),
        Fails("firmware file tested even with a stream", F, UpgradeWith(true, MissingFirmwareFilePath, 0),
              "File " + MissingFirmwareFilePath() + " does not exist or is not accessible.", upgrade, 26),
        RuleRow{"firmware source kind 2 after the file test", F, UpgradeWith(false, FirmwareFilePath, 2),
                "UpgradeFirmware: Input source is not defined. Was a filename or input stream provided?", upgrade,
                45, "Visit"},
        Fails("firmware file test before the source kind", F, UpgradeWith(false, MissingFirmwareFilePath, 2),
              "File " + MissingFirmwareFilePath() + " does not exist or is not accessible.", upgrade, 26),

        // Bootloader module 0 to 2.
        Passes("bootloader module 0", F, Bootloader(BootloaderModule::Module0)),
        Passes("bootloader module 2", F, Bootloader(BootloaderModule::Module2)),
        Fails("bootloader module 3", F, Bootloader(static_cast<BootloaderModule>(3)),
              "Invalid bootloader module specified.", "EnableBootloaderModeVisitor", 20),
        Fails("bootloader module 255", F, Bootloader(static_cast<BootloaderModule>(255)),
              "Invalid bootloader module specified.", "EnableBootloaderModeVisitor", 20),

        // Change key: card key number 0 to 14, feature flag 0 or 2.
        Passes("change key 0 flag 0", F, Make<MifareWriterChangeKeyVisitor>(Key(0, 0))),
        Passes("change key 14 flag 2", F, Make<MifareWriterChangeKeyVisitor>(Key(14, 2))),
        Range("change key 15", F, Make<MifareWriterChangeKeyVisitor>(Key(15, 0)),
              "Card Key number setting must be between 0 and 14 inclusive"),
        Fails("change key flag 1", F, Make<MifareWriterChangeKeyVisitor>(Key(1, 1)),
              "Invalid FeatureFlag value was specified", "MifareWriterChangeKeyVisitor", 19),
        Fails("change key flag 3", F, Make<MifareWriterChangeKeyVisitor>(Key(1, 3)),
              "Invalid FeatureFlag value was specified", "MifareWriterChangeKeyVisitor", 19),
        Range("change key number before flag", F, Make<MifareWriterChangeKeyVisitor>(Key(15, 1)),
              "Card Key number setting must be between 0 and 14 inclusive"),

        // Create AID.
        Passes("AID at its limits, key type 4", F, Make<MifareWriterCreateAidVisitor>(Aid(0x00FFFFFF, 14, 2, 4))),
        Passes("AID 0, key type 12", F, Make<MifareWriterCreateAidVisitor>(Aid(0, 0, 0, 12))),
        Fails("AID 0x01000000", F, Make<MifareWriterCreateAidVisitor>(Aid(0x01000000, 1, 1, 4)),
              "AID value must be in the range of 0x00000000 to 0x00FFFFFF.", aid, 15),
        Fails("AID key number 15", F, Make<MifareWriterCreateAidVisitor>(Aid(1, 15, 1, 4)),
              "CardKeyNo value must be in the range of 0x00 to 0x0E.", aid, 18),
        Fails("AID operation type 3", F, Make<MifareWriterCreateAidVisitor>(Aid(1, 1, 3, 4)),
              "Invalid operation type was specified.", aid, 21),
        Fails("AID key type 8", F, Make<MifareWriterCreateAidVisitor>(Aid(1, 1, 1, 8)),
              "Invalid key type was specified.", aid, 24),
        Fails("AID key type 0", F, Make<MifareWriterCreateAidVisitor>(Aid(1, 1, 1, 0)),
              "Invalid key type was specified.", aid, 24),
        Fails("AID key type 13", F, Make<MifareWriterCreateAidVisitor>(Aid(1, 1, 1, 13)),
              "Invalid key type was specified.", aid, 24),
        Fails("AID checked first", F, Make<MifareWriterCreateAidVisitor>(Aid(0x01000000, 15, 3, 8)),
              "AID value must be in the range of 0x00000000 to 0x00FFFFFF.", aid, 15),
        Fails("AID key number before operation", F, Make<MifareWriterCreateAidVisitor>(Aid(1, 15, 3, 8)),
              "CardKeyNo value must be in the range of 0x00 to 0x0E.", aid, 18),
        Fails("AID operation before key type", F, Make<MifareWriterCreateAidVisitor>(Aid(1, 1, 3, 8)),
              "Invalid operation type was specified.", aid, 21),

        // Create file.
        Passes("file length 1, key 14, mode 3, flag 3", F, Make<MifareWriterCreateFileVisitor>(File(1, 14, 3, 3))),
        Passes("file length 128, key 0, mode 0, flag 0", F, Make<MifareWriterCreateFileVisitor>(File(128, 0, 0, 0))),
        Passes("file mode 1", F, Make<MifareWriterCreateFileVisitor>(File(16, 1, 1, 0))),
        Range("file length 0", F, Make<MifareWriterCreateFileVisitor>(File(0, 1, 0, 0)),
              "_fileInfo.FileLength setting must be between 1 and 128 inclusive"),
        Range("file length 129", F, Make<MifareWriterCreateFileVisitor>(File(129, 1, 0, 0)),
              "_fileInfo.FileLength setting must be between 1 and 128 inclusive"),
        Range("file write key 15", F, Make<MifareWriterCreateFileVisitor>(File(16, 15, 0, 0)),
              "_fileInfo.WriteKey setting must be between 0 and 14 inclusive"),
        Fails("file mode 2", F, Make<MifareWriterCreateFileVisitor>(File(16, 1, 2, 0)),
              "Invalid EncryptionMode value was specified", file, 22),
        Fails("file mode 4", F, Make<MifareWriterCreateFileVisitor>(File(16, 1, 4, 0)),
              "Invalid EncryptionMode value was specified", file, 22),
        Fails("file flag 2", F, Make<MifareWriterCreateFileVisitor>(File(16, 1, 0, 2)),
              "Invalid FeatureFlag value was specified", file, 27),
        Fails("file flag 1", F, Make<MifareWriterCreateFileVisitor>(File(16, 1, 0, 1)),
              "Invalid FeatureFlag value was specified", file, 27),
        Range("file length before write key", F, Make<MifareWriterCreateFileVisitor>(File(0, 15, 2, 2)),
              "_fileInfo.FileLength setting must be between 1 and 128 inclusive"),
        Range("file write key before mode", F, Make<MifareWriterCreateFileVisitor>(File(16, 15, 2, 2)),
              "_fileInfo.WriteKey setting must be between 0 and 14 inclusive"),
        Fails("file mode before flag", F, Make<MifareWriterCreateFileVisitor>(File(16, 1, 2, 2)),
              "Invalid EncryptionMode value was specified", file, 22),
    };

    // The card analyzer rules hold on both protocols that offer it.
    for (Proto const p : {F, S}) {
        // Added once per protocol with identical expectations, since the arguments are checked the
        // same way whichever protocol then sends them. Values 0 and 2 are accepted.
        rows.push_back(Passes("analyzer control 2", p,
                              Make<SetCardAnalyzerControlVisitor>(CardAnalyzerControlParameter::Value2)));
        rows.push_back(Passes("analyzer control 0", p,
                              Make<SetCardAnalyzerControlVisitor>(CardAnalyzerControlParameter::Value0)));
        // The cast makes an enum value without a named constant, the only way to hand the visitor
        // a number its type does not list.
        rows.push_back(Fails("analyzer control 3", p,
                             Make<SetCardAnalyzerControlVisitor>(static_cast<CardAnalyzerControlParameter>(3)),
                             "Control command value is out of range", "SetCardAnalyzerControlVisitor", 18));
        // One card is the smallest count accepted.
        rows.push_back(Passes("analyzer data for 1 card", p, Make<GetCardAnalyzerDataVisitor>(1)));
        rows.push_back(Fails("analyzer data for 0 cards", p, Make<GetCardAnalyzerDataVisitor>(0),
                             "Invalid card count specified", "GetCardAnalyzerDataVisitor", 16));
        // A negative count has to be refused like zero. If it were converted to an unsigned type
        // before the check, -1 would become a huge count and pass.
        rows.push_back(Fails("analyzer data for -1 cards", p, Make<GetCardAnalyzerDataVisitor>(-1),
                             "Invalid card count specified", "GetCardAnalyzerDataVisitor", 16));
    }
    return rows;
}

// Lists replies that arrive but should not be believed, with the error text expected for them. The
// arguments are valid in these rows, so an error has to come from the reply. In SetReplyByte the
// leading bytes select the request, and the position counts from zero: for the request 0x89 0x10
// 0x00 0x02, position 3 is the 0x02, and replacing it with 0x07 makes the reply speak of another
// word.
std::vector<ReplyCheckRow> TransferReplyCheckRows()
{
    auto const F = Proto::FeatureReport;
    auto const S = Proto::SerialBinary;
    // One state change serves the four writer commands that can be refused. Their messages differ
    // in wording but end in the same 5, which shows that the code is taken from the reply.
    auto const errorCode5 = FeatureReportState([](SimulatedReaderState& s) { s.mifareWriterErrorCode = 5; });
    // A refusal for the serial reader to give, with 0x6A 0x82 as its status word. The same two
    // bytes end the serial reply that the analyzer status row queues by hand.
    VelTestSupport::SerialReplyShaping refused;
    refused.bareStatus = true;
    refused.sw1 = 0x6A;
    refused.sw2 = 0x82;
    // The key 0x0C is the byte that follows 0xFA in the analyzer's serial phrases, so the shaping
    // applies to those commands. The shaping is captured by copy, as the local is gone when the
    // step runs.
    auto const serialRefuses = [refused](Rig& rig) { rig.serialBinary->SetShapingFor(0x0C, refused); };

    // The last field is the expected error, and std::nullopt means the altered reply must be
    // accepted. In the hand-queued serial reply, 0x34 0x12 stands before the status word, so the
    // data is present and its length gives no hint of the refusal. For analyzer control, Value1 is
    // sent and byte 2 of the reply is turned into 0x02, so the answer is well formed but confirms
    // a different value.
    return {
        ReplyCheckRow{"BLE settings write acknowledged with a stray byte", F,
                      Make<SetBleConfigurationVisitor>(Ble(-30, 0)),
                      FeatureReportFault(SimulatedFault::SetReplyByte({0x8C, 0x87}, 5, 0x01)),
                      std::string("Invalid response received")},
        ReplyCheckRow{"blob word answered with another index", F, Make<GetBlobVisitor>(Header(9)),
                      FeatureReportFault(SimulatedFault::SetReplyByte({0x89, 0x10, 0x00, 0x02}, 3, 0x07)),
                      std::string("Invalid response packet has been received for GetBlob command")},
        ReplyCheckRow{"blob word acknowledged with another index", F,
                      Make<SetBlobVisitor>(Header(5), Bytes{1, 2, 3, 4, 5}),
                      FeatureReportFault(SimulatedFault::SetReplyByte({0x89, 0x90, 0x00, 0x01}, 3, 0x07)),
                      std::string("Invalid ACK data has been received for SetBlob command")},
        ReplyCheckRow{"bootloader reply with a stray byte", F, Bootloader(BootloaderModule::Module0),
                      FeatureReportFault(SimulatedFault::SetReplyByte({0xF0}, 4, 0x01)),
                      std::string("Invalid response packet received for EnableBootloaderMode command.")},
        ReplyCheckRow{"MIFARE status reply without its zero tail", F, Make<GetMifareWriterStatusVisitor>(),
                      FeatureReportFault(SimulatedFault::SetReplyByte({0x88, 0x88}, 7, 0x01)),
                      std::string("Invalid ACK data received for GetMifareWriterStatus command.")},
        ReplyCheckRow{"change key refused by the writer", F, Make<MifareWriterChangeKeyVisitor>(Key(3, 2)),
                      errorCode5, std::string("Command failed with error code: 5")},
        ReplyCheckRow{"create AID refused by the writer", F,
                      Make<MifareWriterCreateAidVisitor>(Aid(0x123456, 3, 2, 12)), errorCode5,
                      std::string("MifareWriterCreateAid command was failed with error code: 5")},
        ReplyCheckRow{"create file refused by the writer", F, Make<MifareWriterCreateFileVisitor>(File(16, 2, 3, 3)),
                      errorCode5, std::string("Command was failed with error code: 5")},
        ReplyCheckRow{"format card refused by the writer", F, Make<MifareWriterFormatCardVisitor>(), errorCode5,
                      std::string("MifareWriterFormatCard command was failed with error code: 5")},
        // The FeatureReport status has no check of its own: bytes past the
        // status are not looked at.
        ReplyCheckRow{"analyzer status with a stray tail byte", F, Make<GetCardAnalyzerStatusVisitor>(),
                      FeatureReportFault(SimulatedFault::SetReplyByte({0x8C, 0x08}, 7, 0xEE)), std::nullopt},
        // A reply long enough for the status but with a refusing status word:
        // only the check catches it.
        ReplyCheckRow{"analyzer status with a refusing status word", S, Make<GetCardAnalyzerStatusVisitor>(),
                      [](Rig& rig) { rig.transport.QueueReply({0x0C, 0x34, 0x12, 0x6A, 0x82}); },
                      std::string("Invalid response packet received for GetCardAnalyzerStatus command.")},
        ReplyCheckRow{"analyzer control answered with another value", F,
                      Make<SetCardAnalyzerControlVisitor>(CardAnalyzerControlParameter::Value1),
                      FeatureReportFault(SimulatedFault::SetReplyByte({0x8C, 0x88}, 2, 0x02)),
                      std::string("Invalid response packet received from reader after SetCardAnalyzerControl command")},
        ReplyCheckRow{"analyzer control refused", S,
                      Make<SetCardAnalyzerControlVisitor>(CardAnalyzerControlParameter::Value1), serialRefuses,
                      std::string("Invalid ACK data has been received from reader after SetCardAnalyzerControl command")},
        ReplyCheckRow{"analyzer data reply empty", F, Make<GetCardAnalyzerDataVisitor>(2),
                      [](Rig& rig) {
                          // Two cards have to be present because the visitor asks for two and the
                          // fault concerns the second.
                          rig.featureReport->WithState(TwoAnalysedCards);
                          // In the matched request 0x01 is the second card, counted from zero, and
                          // 0x02 its last data reply. Length 0 leaves that reply empty, while the
                          // earlier ones arrive as normal.
                          rig.featureReport->AddFault(SimulatedFault::ShortReply({0x8C, 0x09, 0x01, 0x02}, 0));
                      },
                      std::string("Empty response phrase has been received from reader")},
    };
}

// Lists runs that fail part way and must leave the visitor's result as it was before the run. The
// reader is usually given non-zero data first, so a value stored too early would differ from the
// empty or zero result that the last function checks. This guards the order inside a visitor:
// read, check, and only then store.
std::vector<UntouchedRow> TransferUntouchedRows()
{
    auto const F = Proto::FeatureReport;
    auto const S = Proto::SerialBinary;
    return {
        // The first two Data blocks arrive, the third block's setup goes unanswered.
        UntouchedRow{"BLE section read failing in its last block", F,
                     Make<GetBleBlobVisitor>(VelCommon::BleDataType::Data),
                     [](Rig& rig) {
                         // Filled with 0x42 so that the blocks which do arrive carry data. Adding
                         // them to the result one at a time would leave it non-empty after the
                         // failure.
                         rig.featureReport->WithState(
                             [](SimulatedReaderState& s) { s.bleSections[0] = Bytes(128, 0x42); });
                         // This is the visitor's first phrase from TransferOfferRows with the
                         // final byte changed from 0x00 to 0x02, the third block counted from
                         // zero. The first two requests do not match and are answered.
                         rig.featureReport->AddFault(
                             SimulatedFault::NoReply({0x89, 0x10, 0x00, 0x00, 0x10, 0x01, 0x00, 0x02}));
                     },
                     [](CommandVisitor const& v) { EXPECT_TRUE(As<GetBleBlobVisitor>(v).GetResult().empty()); }},
        UntouchedRow{"BLE settings reply cut short", F, Make<GetBleConfigurationVisitor>(),
                     [](Rig& rig) {
                         // None of the three values is zero, so a field decoded from the short
                         // reply would stand out. As signed bytes 0xE2 is -30 and 0xF0 is -16.
                         rig.featureReport->WithState(
                             [](SimulatedReaderState& s) { s.bleConfiguration = {0x01, 0xE2, 0xF0}; });
                         // Four bytes cannot hold two command bytes and three settings, so at
                         // least one value is missing.
                         rig.featureReport->AddFault(SimulatedFault::ShortReply({0x8C, 0x07}, 4));
                     },
                     [](CommandVisitor const& v) {
                         BleConfiguration const c = As<GetBleConfigurationVisitor>(v).GetResult();
                         // The three fields are checked separately because a reply cut after some
                         // of them could fill in the first ones and still fail. Zero is a
                         // permitted power, so that check tells something only because the reader
                         // was given another value.
                         EXPECT_EQ(c.Settings, 0);
                         EXPECT_EQ(c.TapInRssi, 0);
                         EXPECT_EQ(c.TxPower, 0);
                     }},
        UntouchedRow{"blob read failing its word check", F, Make<GetBlobVisitor>(Header(8)),
                     [](Rig& rig) {
                         // The key 5 and the length 8 repeat what Header(8) asks for, so the read
                         // finds a blob of the right size and fails only on the altered byte.
                         rig.featureReport->WithState([](SimulatedReaderState& s) { s.blobs[5] = Bytes(8, 0x33); });
                         // Changes the word index in the reply from 2 to 9. Words accepted before
                         // this one must not show in the result.
                         rig.featureReport->AddFault(SimulatedFault::SetReplyByte({0x89, 0x10, 0x00, 0x02}, 3, 9));
                     },
                     [](CommandVisitor const& v) { EXPECT_TRUE(As<GetBlobVisitor>(v).GetResult().empty()); }},
        UntouchedRow{"bootloader reply with a stray byte", F, Bootloader(BootloaderModule::Module0),
                     FeatureReportFault(SimulatedFault::SetReplyByte({0xF0}, 3, 0x01)),
                     [](CommandVisitor const& v) { EXPECT_EQ(As<EnableBootloaderModeVisitor>(v).GetResult(), 0); }},
        UntouchedRow{"MIFARE status failing its check", F, Make<GetMifareWriterStatusVisitor>(),
                     [](Rig& rig) {
                         // Four different non-zero bytes, so that even a single one copied into
                         // the result would be noticed.
                         rig.featureReport->WithState(
                             [](SimulatedReaderState& s) { s.mifareWriterStatus = {1, 2, 3, 4}; });
                         // Byte 6 is spoiled here and byte 7 in TransferReplyCheckRows, so between
                         // them the rows cover two places in the zero tail. The status bytes
                         // themselves stay intact, which makes storing them before the check an
                         // easy mistake to catch.
                         rig.featureReport->AddFault(SimulatedFault::SetReplyByte({0x88, 0x88}, 6, 0x01));
                     },
                     [](CommandVisitor const& v) {
                         MifareWriterStatus const st = As<GetMifareWriterStatusVisitor>(v).GetResult();
                         // Status is an array, and comparing it directly would compare addresses,
                         // so its four bytes are copied into a Bytes first. Round brackets matter
                         // on the right: Bytes(4, 0) is four zeros, while braces would make the
                         // two bytes 4 and 0.
                         EXPECT_EQ(Bytes(st.Status, st.Status + 4), Bytes(4, 0));
                     }},
        UntouchedRow{"analyzer status from another command", F, Make<GetCardAnalyzerStatusVisitor>(),
                     [](Rig& rig) {
                         rig.featureReport->WithState([](SimulatedReaderState& s) { s.cardAnalyzerStatus = 0x1234; });
                         // Byte 1 turns from 0x08 into 0x09, the command byte of the analyzer data
                         // request. The reply then looks like an answer to that command, and
                         // 0x1234 must not be taken from it.
                         rig.featureReport->AddFault(SimulatedFault::SetReplyByte({0x8C, 0x08}, 1, 0x09));
                     },
                     [](CommandVisitor const& v) { EXPECT_EQ(As<GetCardAnalyzerStatusVisitor>(v).GetResult(), 0); }},
        UntouchedRow{"analyzer status with a refusing status word", S, Make<GetCardAnalyzerStatusVisitor>(),
                     [](Rig& rig) { rig.transport.QueueReply({0x0C, 0x34, 0x12, 0x6A, 0x82}); },
                     [](CommandVisitor const& v) { EXPECT_EQ(As<GetCardAnalyzerStatusVisitor>(v).GetResult(), 0); }},
        UntouchedRow{"analyzer data with an empty last reply", F, Make<GetCardAnalyzerDataVisitor>(2),
                     [](Rig& rig) {
                         // Same failure as in TransferReplyCheckRows, seen here from the side of
                         // the result instead of the error text.
                         rig.featureReport->WithState(TwoAnalysedCards);
                         rig.featureReport->AddFault(SimulatedFault::ShortReply({0x8C, 0x09, 0x01, 0x02}, 0));
                     },
                     [](CommandVisitor const& v) {
                         // The first card had been read in full by then, yet it must not be handed
                         // out: the list is delivered whole or stays empty.
                         EXPECT_TRUE(As<GetCardAnalyzerDataVisitor>(v).GetResult().empty());
                     }},
        UntouchedRow{"analyzer data on a reader without the analyzer", S, Make<GetCardAnalyzerDataVisitor>(2),
                     [](Rig& rig) {
                         // A card is stored even though the analyzer is switched off. The empty
                         // result therefore comes from the refusal and not from a reader that had
                         // nothing to report.
                         rig.serialBinary->Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
                             s.analyzedCards = {{0x0012, 26, {0xA1, 0xA2, 0xA3, 0xA4}}};
                             s.cardAnalyzerSupported = false;
                         });
                     },
                     [](CommandVisitor const& v) {
                         EXPECT_TRUE(As<GetCardAnalyzerDataVisitor>(v).GetResult().empty());
                     }},
    };
}

} // namespace VisitorTables
