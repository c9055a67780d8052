// Init and the metadata it gathers, the capability frame and the card read
// through it.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AbstractReader.h"
#include "ChildProcess.h"
#include "Reader.h"
#include "ReaderCapability.h"
#include "ReaderCapabilityProfile.h"
#include "ReaderException.h"
#include "ReaderTestRig.h"

namespace {

using ReaderTestRig::Rig;
using Requests = std::vector<std::vector<uint8_t>>;

// Deleter that hands the raw handle back to DestroyInstance. Because it runs from the unique_ptr,
// the instance is also released when an ASSERT returns early or an exception leaves the test. The
// tests create the handle after the rig, so the reader is gone before the simulated devices it
// talks to.
struct ReaderCloser {
    void operator()(void* handle) const { Vel::AbstractReader::DestroyInstance(handle); }
};
using OpenReader = std::unique_ptr<void, ReaderCloser>;

// The returned reference does not own anything: it is valid while the handle lives. The result of
// the cast is dereferenced directly, so the handle must belong to a live instance that really is a
// Vel::Reader.
Vel::Reader& ReaderOf(OpenReader const& handle)
{
    return *dynamic_cast<Vel::Reader*>(Vel::AbstractReader::GetInstance(handle.get()));
}

// Taking the array by reference keeps its size in the type, so sizeof gives the field length and
// not that of a pointer. strnlen then stops at the terminator or at the end of the field,
// whichever comes first, so a completely filled field is still read within its bounds.
std::string Text(char const (&field)[VEL_READER_METADATA_TEXT_SIZE])
{
    return std::string(field, strnlen(field, sizeof(field)));
}

/// The facade queries of a gathering, in the order the reader asks them, for
/// a reader that reports `configurations` configurations.
void RunGatheringQueries(VelProtocol::ProtocolFacade& facade, int configurations)
{
    // One buffer serves all text queries. The answers are thrown away, since the caller compares
    // the requests that went out and not what came back.
    std::vector<char> buffer(8192);
    facade.GetESN(buffer.data(), buffer.size());
    // The strings are asked as 2, 7, 4 and not in numeric order. The replay is compared position
    // by position with what Init sent, so sorting these calls would break the match.
    facade.GetString(buffer.data(), buffer.size(), VelProtocol::GetStringIndex::String2);
    facade.GetString(buffer.data(), buffer.size(), VelProtocol::GetStringIndex::String7);
    facade.GetString(buffer.data(), buffer.size(), VelProtocol::GetStringIndex::String4);
    VelCommon::DeviceId id{};
    facade.GetDeviceId(id);
    facade.GetPartNumber(buffer.data(), buffer.size());
    std::vector<uint16_t> cards;
    facade.GetSupportedCards(cards);
    auto const module = [](int m) { return static_cast<VelProtocol::FirmwareVersionModuleType>(m); };
    VelProtocol::MicrocontrollerFirmwareVersion version{};
    for (int m = 0; m < 3; ++m) {
        facade.GetControlFirmwareVersion(version, module(m));
    }
    VelProtocol::BluetoothFirmwareVersion bluetooth{};
    // Bluetooth is asked for module 0 alone, unlike the control and radio versions around it,
    // which are asked for modules 0 to 2.
    facade.GetBluetoothFirmwareVersion(bluetooth, module(0));
    for (int m = 0; m < 3; ++m) {
        facade.GetRadioFirmwareVersion(version, module(m));
    }
    VelProtocol::FelicaSamFirmwareVersion felica{};
    facade.GetFelicaSamFirmwareVersion(felica);
    VelProtocol::HidSeSamFirmwareVersion hidSe{};
    facade.GetHidSeSamFirmwareVersion(hidSe);
    VelProtocol::NxpSamFirmwareVersion nxp{};
    facade.GetNxpAvxSamFirmwareVersion(nxp);
    VelProtocol::ActiveConfigurationInformation active{};
    facade.GetActiveConfiguration(active);
    VelProtocol::TransparentModeStatusInformation transparent{};
    facade.GetTransparentModeStatus(transparent);
    InstalledHardwareInformation hardware{};
    facade.GetInstalledHardware(hardware);
    for (int i = 0; i < configurations; ++i) {
        // The block 2 query takes no configuration number, so the configuration has to be selected
        // before its block is read.
        facade.SetActiveConfiguration(static_cast<uint8_t>(i));
        VelProtocol::ReaderConfigurationBlock2 block{};
        facade.GetConfigurationBlock2(block);
    }
    // Puts configuration 0 back after the loop. With 4 configurations the selects are 0, 1, 2, 3,
    // 0; with none, not even this last one is sent.
    if (configurations > 0) {
        facade.SetActiveConfiguration(0);
    }
}

// One protocol to run the exchange test on. The configurations value is used twice: as the count
// the metadata must report and as the loop bound of the replay, so it must agree with what the
// simulated reader reports.
struct ExchangeCase {
    char const* name;
    VelCommon::ProtocolType type;
    int configurations;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(ExchangeCase const& c, std::ostream* os) { *os << c.name; }

// Fixture with a fresh rig for each protocol. Definition and Log switch on the same type and must
// stay in step: if they picked different simulated devices, the test would open one reader and
// inspect the log of another.
class InitExchanges : public ::testing::TestWithParam<ExchangeCase> {
protected:
    VelCommon::ReaderDefinition Definition() const
    {
        switch (GetParam().type) {
        case VelCommon::ProtocolType::Kly36: return rig.Kly36Definition();
        case VelCommon::ProtocolType::SerialBinary: return rig.SerialBinaryDefinition();
        default: return rig.FeatureReportDefinition();
        }
    }
    // Returns a copy, so a log taken earlier stays as it was while later exchanges are added. The
    // test relies on this to cut the full log into sections.
    Requests Log() const
    {
        switch (GetParam().type) {
        case VelCommon::ProtocolType::Kly36: return rig.kly36->Requests();
        case VelCommon::ProtocolType::SerialBinary: return rig.serial.Frames();
        default: return rig.featureReport->Requests();
        }
    }

    Rig rig;
};

TEST_P(InitExchanges, AsksTheQueriesInOrderAndLeavesConfigurationZeroActive)
{
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(Definition(), 1));
    // Number of exchanges made by opening the reader. They are not part of the gathering and are
    // cut off the front of the Init section below.
    size_t const opened = Log().size();
    ReaderOf(handle).Init();
    Requests const afterInit = Log();
    ReaderMetadataStruct const metadata = ReaderOf(handle).GetMetadataStruct(false);
    EXPECT_EQ(static_cast<uint32_t>(metadata.ConfigurationCount), static_cast<uint32_t>(GetParam().configurations));
    EXPECT_EQ(metadata.ProtocolType, static_cast<uint8_t>(GetParam().type));
    // The first reader is closed before a second facade is opened on the same definition. The
    // replayed section starts right where Init ended, so any exchange caused by the metadata copy
    // above, by Close or by the second opening would show up as a difference.
    ReaderOf(handle).Close();

    // The same queries asked one by one, in the order they are listed, reach
    // the reader as the very same exchanges.
    {
        // The inner scope destroys the facade before the full log is taken.
        ReaderTestRig::OpenFacade facade(Definition());
        ASSERT_NE(facade.facade, nullptr);
        RunGatheringQueries(*facade.facade, GetParam().configurations);
    }
    Requests const all = Log();
    Requests const gathered(afterInit.begin() + static_cast<std::ptrdiff_t>(opened), afterInit.end());
    Requests const replayed(all.begin() + static_cast<std::ptrdiff_t>(afterInit.size()), all.end());
    // Two empty lists would compare equal, so this makes sure that Init sent something at all.
    ASSERT_FALSE(gathered.empty());
    EXPECT_EQ(gathered, replayed);
}

// Kly36 runs with 0 configurations and so covers the path without selects, while the other two
// walk through 4. The lambda turns the case name into the test name suffix, which GoogleTest
// requires to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ReaderInit, InitExchanges,
                         ::testing::Values(ExchangeCase{"FeatureReport", VelCommon::ProtocolType::FeatureReport, 4},
                                           ExchangeCase{"Kly36", VelCommon::ProtocolType::Kly36, 0},
                                           ExchangeCase{"SerialBinary", VelCommon::ProtocolType::SerialBinary, 4}),
                         [](::testing::TestParamInfo<ExchangeCase> const& info) { return std::string(info.param.name); });

// Filters a request log down to the configuration selects, which start with 0x89 0x81 and carry
// the configuration number in the third byte. For example, {0x89, 0x81, 0x02} adds {2}. The size
// is tested first so that shorter requests are never indexed past their end.
std::vector<std::vector<uint8_t>> Selects(Requests const& requests)
{
    std::vector<std::vector<uint8_t>> selects;
    for (auto const& request : requests) {
        if (request.size() >= 3 && request[0] == 0x89 && request[1] == 0x81) {
            selects.push_back({request[2]});
        }
    }
    return selects;
}

TEST(ReaderInit, FeatureReportSelectsEachConfigurationForItsBlock2ThenConfigurationZero)
{
    Rig rig;
    // Starting on configuration 2 makes the final check meaningful: the reader can end on 0 only
    // because the gathering selected it.
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) { s.activeConfiguration = 2; });
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1));
    ReaderOf(handle).Init();
    Requests const requests = rig.featureReport->Requests();
    EXPECT_EQ(Selects(requests), (std::vector<std::vector<uint8_t>>{{0}, {1}, {2}, {3}, {0}}));
    ASSERT_FALSE(requests.empty());
    // The select list alone does not show whether other queries followed the last select. This
    // pins it as the very last request of Init.
    EXPECT_EQ(requests.back()[0], 0x89);
    EXPECT_EQ(requests.back()[1], 0x81);
    EXPECT_EQ(rig.featureReport->GetState().activeConfiguration, 0);
}

TEST(ReaderInit, Kly36SendsOnlyTheQueriesItsProtocolRuns)
{
    Rig rig;
    rig.kly36->SetPartNumber("KP-100-2000");
    rig.kly36->SetSupportedCards({0x0001, 0x00A5});
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(rig.Kly36Definition(), 1));
    ReaderOf(handle).Init();
    std::vector<std::string> prefixes;
    for (auto const& request : rig.kly36->Requests()) {
        // Keeps the first three bytes as the command name. Each request must therefore have at
        // least three bytes.
        prefixes.emplace_back(request.begin(), request.begin() + 3);
    }
    EXPECT_EQ(prefixes, (std::vector<std::string>{"QRZ", "QCT", "QSX", "QSX"}));
    ReaderMetadataStruct const m = ReaderOf(handle).GetMetadataStruct(false);
    EXPECT_EQ(Text(m.PartNumber), "KP-100-2000");
    EXPECT_TRUE(m.PartNumberPresent);
    EXPECT_TRUE(m.InstalledHardwarePresent);
    EXPECT_TRUE(m.BluetoothFirmwareVersionPresent);
    EXPECT_EQ(static_cast<uint32_t>(m.ConfigurationCount), 0u);
    EXPECT_FALSE(m.EsnPresent);
    // The literal pins the numeric value that hosts see for Kly36, where the exchange test
    // compares with the enum and would follow a renumbering.
    EXPECT_EQ(m.ProtocolType, 2);
}

// Counts requests in units of one gathering, G. Starting from the opened count, the first copy
// adds G, Init adds another G, the forced copy a third and RefreshMetadata a fourth. The last two
// checks measure from the count after Init, hence G and then 2G.
TEST(ReaderInit, GetMetadataStructAnswersFromTheStoredCopyUnlessForced)
{
    Rig rig;
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1));
    Vel::Reader& reader = ReaderOf(handle);

    // Never gathered: the first copy gathers once.
    size_t const opened = rig.featureReport->Requests().size();
    reader.GetMetadataStruct(false);
    size_t const lazy = rig.featureReport->Requests().size();
    EXPECT_GT(lazy, opened);
    reader.GetMetadataStruct(false);
    EXPECT_EQ(rig.featureReport->Requests().size(), lazy);

    reader.Init();
    size_t const initialised = rig.featureReport->Requests().size();
    // Init gathers in full even though the earlier copy already stored metadata, so both
    // gatherings must cost the same number of requests.
    EXPECT_EQ(initialised - lazy, lazy - opened);
    // Report reads are counted apart from requests, so an unforced copy that merely polled the
    // device without sending anything would be noticed too.
    size_t const reads = rig.featureReport->GetReportCount();
    ReaderMetadataStruct const copy = reader.GetMetadataStruct(false);
    EXPECT_EQ(rig.featureReport->Requests().size(), initialised);
    EXPECT_EQ(rig.featureReport->GetReportCount(), reads);

    // Changing the reader behind the stored copy makes the two sources distinguishable: the
    // unforced call must still give the old part number, the forced one the new.
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) { s.partNumber = "PN-NEW"; });
    EXPECT_EQ(Text(reader.GetMetadataStruct(false).PartNumber), Text(copy.PartNumber));
    EXPECT_EQ(Text(reader.GetMetadataStruct(true).PartNumber), "PN-NEW");
    EXPECT_EQ(rig.featureReport->Requests().size() - initialised, initialised - lazy);
    reader.RefreshMetadata();
    EXPECT_EQ(rig.featureReport->Requests().size() - initialised, 2 * (initialised - lazy));
}

TEST(ReaderInit, StoresEveryFactOfAFeatureReportReader)
{
    Rig rig;
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.esn = "ESN-0042";
        s.partNumber = "PN-1234-567";
        // String 4 holds nothing but blanks, to separate the stored text from its presence flag.
        s.strings = {{2, "second"}, {7, "model"}, {4, "  \t"}};
        s.firmwareVersions[{0, 0}] = {1, 2, 3, 4};
        // 0xFF sets the eight low bits and 0x03FF the ten low bits. The summary expected below has
        // ten lines, all supported, of which the first eight read as installed and the last two,
        // Beeper and Nano, as not installed.
        s.installedHardware = 0xFF;
        s.supportedHardware = 0x03FF;
        for (auto& configuration : s.locations[0]) {
            // The same flags go into every configuration, because one that differs would leave all
            // four empty. The arguments 1, 0, 1, 1 come back in that order in the four flag checks
            // near the end of the test.
            configuration[1] = ReaderTestRig::Block2WithFlags(1, 0, 1, 1);
        }
    });
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1));
    ReaderOf(handle).Init();
    ReaderMetadataStruct const m = ReaderOf(handle).GetMetadataStruct(false);

    // Nothing in the simulated state supplies this text; a reader that gives no replies reports
    // the same one.
    EXPECT_EQ(Text(m.MicrocontrollerType), "STM32???");
    EXPECT_TRUE(m.MicrocontrollerTypePresent);
    EXPECT_EQ(Text(m.PlaceholderText1), "Unknown");
    EXPECT_EQ(Text(m.PlaceholderText2), "Unknown");
    // Vendor and product identifier in hexadecimal, then the serial number in brackets. This text
    // does not depend on a reply from the reader.
    EXPECT_EQ(Text(m.DeviceIdText), "FFE0:0001 (FR-1)");
    EXPECT_TRUE(m.DeviceIdTextPresent);
    EXPECT_EQ(Text(m.Esn), "ESN-0042");
    EXPECT_TRUE(m.EsnPresent);
    EXPECT_EQ(Text(m.PartNumber), "PN-1234-567");
    EXPECT_EQ(Text(m.ReaderString2), "second");
    EXPECT_EQ(Text(m.ReaderString7), "model");
    // Blank texts are stored but not present.
    EXPECT_EQ(Text(m.ReaderString4), "  \t");
    EXPECT_FALSE(m.ReaderString4Present);
    EXPECT_EQ(static_cast<uint32_t>(m.ConfigurationCount), 4u);
    EXPECT_TRUE(m.ConfigurationCountPresent);
    EXPECT_EQ(m.ProtocolType, 1);
    EXPECT_TRUE(m.ControlFirmwareVersion0Present);
    EXPECT_EQ(std::vector<uint8_t>(m.ControlFirmwareVersion0, m.ControlFirmwareVersion0 + 4),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(m.RadioFirmwareVersion2Present);
    EXPECT_TRUE(m.InstalledHardwarePresent);
    std::string const summary = "SAM SE: Supported (Installed)\nRF AMS: Supported (Installed)\n"
                                "RF 125: Supported (Installed)\nRF Legic: Supported (Installed)\n"
                                "RF BLE: Supported (Installed)\nNXP: Supported (Installed)\n"
                                "RF HID BLE: Supported (Installed)\nFelica: Supported (Installed)\n"
                                "Beeper: Supported (Not installed)\nNano: Supported (Not installed)";
    EXPECT_EQ(Text(m.HardwareSummary), summary);
    EXPECT_EQ(Text(m.HardwareSummaryCopy), summary);
    EXPECT_TRUE(m.HardwareSummaryPresent && m.HardwareSummaryCopyPresent);
    EXPECT_TRUE(m.TransparentModeSupported);
    EXPECT_EQ(m.ReaderSupportsReverseAllBytes, 1);
    EXPECT_EQ(m.ReaderSupportsAsciiExtended, 0);
    EXPECT_EQ(m.ReaderSupportsExtendedMode, 1);
    EXPECT_EQ(m.EnableTalvernMode, 1);
    // The simulated reader records requests it does not know. An empty list shows that the
    // gathering stayed within the commands it implements.
    EXPECT_TRUE(rig.featureReport->UnknownRequests().empty());
}

TEST(ReaderInit, NoHardwareSupportedReadsNotSupportedOnEveryLine)
{
    Rig rig;
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1));
    ReaderOf(handle).Init();
    ReaderMetadataStruct const m = ReaderOf(handle).GetMetadataStruct(false);
    // The query was answered, so the presence flag is set even though nothing is supported. This
    // differs from a reader that does not reply, where the flag is false and the summary is empty
    // instead of listing ten lines.
    EXPECT_TRUE(m.InstalledHardwarePresent);
    EXPECT_EQ(Text(m.HardwareSummary), "SAM SE: Not Supported\nRF AMS: Not Supported\nRF 125: Not Supported\n"
                                       "RF Legic: Not Supported\nRF BLE: Not Supported\nNXP: Not Supported\n"
                                       "RF HID BLE: Not Supported\nFelica: Not Supported\nBeeper: Not Supported\n"
                                       "Nano: Not Supported");
}

TEST(ReaderInit, AReaderThatAnswersNothingStillInitialises)
{
    Rig rig;
    // The empty prefix fits all requests, whereas a prefix such as {0x89, 0x81, 0x01} silences a
    // single command. The fault is added before the reader is created, so it is already in force
    // during opening.
    rig.featureReport->AddFault(VelTestSupport::SimulatedFault::NoReply({}));
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1));
    ASSERT_NO_THROW(ReaderOf(handle).Init());
    ReaderMetadataStruct const m = ReaderOf(handle).GetMetadataStruct(false);
    EXPECT_EQ(Text(m.MicrocontrollerType), "STM32???");
    EXPECT_EQ(Text(m.DeviceIdText), "FFE0:0001 (FR-1)");
    EXPECT_TRUE(m.DeviceIdTextPresent);
    EXPECT_FALSE(m.PartNumberPresent || m.EsnPresent || m.ReaderString2Present || m.InstalledHardwarePresent);
    EXPECT_EQ(Text(m.HardwareSummary), "");
    EXPECT_EQ(static_cast<uint32_t>(m.ConfigurationCount), 0u);
    EXPECT_EQ(m.ProtocolType, 1);
    // Without an answer the configuration count stays 0, so there is nothing to walk through and
    // no select to restore configuration 0.
    EXPECT_TRUE(Selects(rig.featureReport->Requests()).empty());
    // The profile exists: a card read is tried (and fails on this reader).
    Vel::CardData card;
    EXPECT_THROW(ReaderOf(handle).GetCardData(card, VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes),
                 Vel::ReaderException);
}

TEST(ReaderInit, DifferingBlock2FlagsLeaveTheFlagsEmptyAndConfigurationZeroActive)
{
    Rig rig;
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        for (auto& configuration : s.locations[0]) {
            configuration[1] = ReaderTestRig::Block2WithFlags(1, 1, 1, 1);
        }
        // Configuration 2 differs from the others in the third flag alone. Configurations 0 and 1
        // agree, so the mismatch appears on the third block read.
        s.locations[0][2][1] = ReaderTestRig::Block2WithFlags(1, 1, 0, 1);
    });
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1));
    ASSERT_NO_THROW(ReaderOf(handle).Init());
    ReaderMetadataStruct const m = ReaderOf(handle).GetMetadataStruct(false);
    // All four flags must be empty, including the three on which the configurations agree: one
    // difference discards the whole set.
    EXPECT_EQ(m.ReaderSupportsReverseAllBytes + m.ReaderSupportsAsciiExtended + m.ReaderSupportsExtendedMode +
                  m.EnableTalvernMode,
              0);
    // Configuration 3 is never asked: the gathering ends at the mismatch.
    EXPECT_EQ(Selects(rig.featureReport->Requests()), (std::vector<std::vector<uint8_t>>{{0}, {1}, {2}, {0}}));
    EXPECT_EQ(rig.featureReport->GetState().activeConfiguration, 0);
    // Facts gathered before the mismatch are kept; only the flags are lost.
    EXPECT_TRUE(m.InstalledHardwarePresent);
}

TEST(ReaderInit, AConfigurationThatCannotBeSelectedIsSkipped)
{
    Rig rig;
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        for (auto& configuration : s.locations[0]) {
            configuration[1] = ReaderTestRig::Block2WithFlags(0, 1, 1, 0);
        }
        // Would disagree, but it is never read.
        s.locations[0][1][1] = ReaderTestRig::Block2WithFlags(0, 0, 0, 0);
    });
    // Silences just the select of configuration 1, while all other requests are answered as usual.
    rig.featureReport->AddFault(VelTestSupport::SimulatedFault::NoReply({0x89, 0x81, 0x01}));
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1));
    ReaderOf(handle).Init();
    ReaderMetadataStruct const m = ReaderOf(handle).GetMetadataStruct(false);
    // The flags come from configurations 0, 2 and 3, which agree on 0, 1, 1, 0. Had the block of
    // configuration 1 been compared as well, its zeros would have emptied them.
    EXPECT_EQ(m.ReaderSupportsAsciiExtended, 1);
    EXPECT_EQ(m.ReaderSupportsExtendedMode, 1);
    // The unanswered select still appears in the log because it was sent. Unlike a mismatch, it
    // does not end the walk: 2 and 3 follow, and then 0 again.
    EXPECT_EQ(Selects(rig.featureReport->Requests()), (std::vector<std::vector<uint8_t>>{{0}, {1}, {2}, {3}, {0}}));
}

TEST(ReaderInit, TextsAreCutTo511CharactersAndDeviceIdentifiersPadded)
{
    Rig rig;
    auto simulated = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
    simulated->WithState([](VelTestSupport::SimulatedReaderState& s) { s.strings[2] = std::string(600, 'x'); });
    // Registers a second simulated device under its own identifiers. The definition below starts
    // as a copy of the rig's and is pointed at this device, so the 600-character string comes from
    // here and not from the rig's reader.
    HidApiStandIn::AddDevice({"/dev/hidraw60", 0x1234, 0x00AB, L"", L"Reader", std::nullopt, simulated});
    VelCommon::ReaderDefinition definition = rig.FeatureReportDefinition();
    definition.DeviceId.VendorId = 0x1234;
    definition.DeviceId.ProductId = 0x00AB;
    // An empty serial number leaves the brackets of the device text empty, giving "1234:00AB ()".
    // The product identifier 0x00AB also shows the padding to four digits.
    definition.DeviceId.SerialNumber[0] = '\0';
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(definition, 1));
    ReaderOf(handle).Init();
    ReaderMetadataStruct const m = ReaderOf(handle).GetMetadataStruct(false);
    EXPECT_EQ(Text(m.ReaderString2), std::string(511, 'x'));
    // Looks at the byte itself, because Text would give the same 511 characters whether it stopped
    // at a terminator or at the end of the field.
    EXPECT_EQ(m.ReaderString2[511], '\0');
    EXPECT_EQ(Text(m.DeviceIdText), "1234:00AB ()");
}

TEST(ReaderCapabilityFrame, EverythingNeedsAProfileFirst)
{
    Rig rig;
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.cardPresent = true;
        s.cardBitCount = 26;
        // Marks the first and the last of the 32 bytes, so that a read cut short or shifted is
        // noticed.
        s.cardData[0] = 0xAB;
        s.cardData[31] = 0xCD;
    });
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1));
    Vel::Reader& reader = ReaderOf(handle);
    Vel::CardData card;
    size_t const opened = rig.featureReport->Requests().size();
    try {
        reader.GetCardData(card, VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes);
        // Reached only if the call above did not throw. Without it, a read that wrongly succeeded
        // would pass through the try block unnoticed.
        FAIL() << "read without a profile";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage(), "Reader capability profile not initialized. Call Init() first.");
        EXPECT_EQ(e.GetFile(), "AbstractReader");
        // File, line and function are compared as fixed values, so they are part of what callers
        // can observe. Moving the throwing code must not change what the exception reports.
        EXPECT_EQ(e.GetLine(), 120);
        EXPECT_EQ(e.GetFunction(), "GetCapabilityProfile");
        // The refusal comes before any command runs, so there is no protocol error to carry along.
        EXPECT_FALSE(e.HasProtocolException());
    }
    EXPECT_THROW(reader.GetReaderCapabilityProfile(), Vel::ReaderException);
    // Neither refused call may have sent anything to the reader.
    EXPECT_EQ(rig.featureReport->Requests().size(), opened);

    reader.Init();
    reader.GetCardData(card, VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes);
    ASSERT_EQ(card.data.size(), 32u);
    // The bit count is reported as the reader gave it, while the data still has the full 32 bytes
    // asked for: 26 bits would fit into 4.
    EXPECT_EQ(card.bitCount, 26u);
    EXPECT_EQ(card.data[0], 0xAB);
    EXPECT_EQ(card.data[31], 0xCD);
}

TEST(ReaderCapabilityFrame, AFailedReadLeavesTheCardAsItWasAndCarriesTheRecord)
{
    Rig rig;
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(rig.Kly36Definition(), 1));
    Vel::Reader& reader = ReaderOf(handle);
    reader.Init();
    Vel::CardData card;
    // Recognisable contents, so that clearing, resizing or partly overwriting the card during the
    // failed read would show.
    card.data = {1, 2, 3};
    card.bitCount = 7;
    try {
        reader.GetCardData(card, VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes);
        FAIL() << "a Kly36 reader read a card";
    } catch (Vel::ReaderException const& e) {
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" test. The protocol's own wording after the prefix is left open.
        EXPECT_EQ(e.GetMessage().rfind("Operation 'GetCardData' failed [Protocol Exception: ", 0), 0u)
            << e.GetMessage();
        EXPECT_EQ(e.GetFile(), "ExecutionHelpers");
        EXPECT_EQ(e.GetLine(), 169);
        EXPECT_EQ(e.GetFunction(), "ExecuteWithCapabilityCheck");
        // Here the command was tried and failed, so the protocol error travels with the exception.
        // A missing profile or capability is refused earlier and carries none.
        EXPECT_TRUE(e.HasProtocolException());
    }
    EXPECT_EQ(card.data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(card.bitCount, 7u);
}

TEST(ReaderCapabilityFrame, AShortCardRecordIsEnlargedToTheCardBytes)
{
    Rig rig;
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.cardPresent = true;
        // 8 bits would need a single byte, yet the mark sits in byte 31. It arrives only if all 32
        // bytes are delivered whatever the bit count says.
        s.cardBitCount = 8;
        s.cardData[31] = 0x5A;
    });
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1));
    ReaderOf(handle).Init();
    Vel::CardData card;
    ReaderOf(handle).GetCardData(card, VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes);
    // An ASSERT and not an EXPECT, since the next line indexes byte 31.
    ASSERT_EQ(card.data.size(), 32u);
    EXPECT_EQ(card.data[31], 0x5A);
}

// Gives the tests an initialised ProbeReader built on an open facade, through which they call
// ExecuteWithCapabilityCheck directly with bodies of their own.
class FrameOnProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        facade = std::make_unique<ReaderTestRig::OpenFacade>(rig.FeatureReportDefinition());
        reader = facade->MakeReader();
        reader->Init();
        // Taken after Init, so the tests can tell their own requests from those of opening and
        // gathering.
        opened = rig.featureReport->Requests().size();
    }
    void TearDown() override
    {
        // The reader is closed and destroyed while its facade still exists. One test has already
        // closed the reader by the time this runs, so Close must tolerate a second call.
        reader->Close();
        reader.reset();
    }

    Rig rig;
    // Declared between the rig and the reader, so that members are also destroyed in the order
    // reader, facade, rig.
    std::unique_ptr<ReaderTestRig::OpenFacade> facade;
    std::unique_ptr<ReaderTestRig::ProbeReader> reader;
    size_t opened = 0;
};

TEST_F(FrameOnProbe, AMissingCapabilityIsRefusedBeforeTheBodyRuns)
{
    bool ran = false;
    try {
        // The beeper is supported and the other two are not. The message must name just the
        // missing ones, in the order they were asked for.
        reader->ExecuteWithCapabilityCheck(
            "AnalyzeCard",
            {Vel::ReaderCapability::READER_CAPABILITY_BEEPER, Vel::ReaderCapability::READER_CAPABILITY_CARD_ANALYZER,
             Vel::ReaderCapability::READER_CAPABILITY_UNKNOWN},
            [&](VelProtocol::ProtocolFacade& f) {
                ran = true;
                return f.Beep(1, VelProtocol::BEEP_DURATION::Short);
            });
        FAIL() << "refused capability passed";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage(), "Operation 'AnalyzeCard' requires capabilities that this reader does not support: "
                                  "READER_CAPABILITY_CARD_ANALYZER, READER_CAPABILITY_UNKNOWN");
        EXPECT_EQ(e.GetFile(), "ExecutionHelpers");
        EXPECT_EQ(e.GetLine(), 157);
        EXPECT_FALSE(e.HasProtocolException());
    }
    EXPECT_FALSE(ran);
    // Together with the flag this shows that the refusal sent nothing, neither from the body nor
    // from the check itself.
    EXPECT_EQ(rig.featureReport->Requests().size(), opened);
}

TEST_F(FrameOnProbe, TheBodysOwnExceptionPassesUnchanged)
{
    EXPECT_THROW(reader->ExecuteWithCapabilityCheck("Beep", {},
                                                    [](VelProtocol::ProtocolFacade&) -> ProtocolCommandResult {
                                                        // The return type is spelled out on the lambda
                                                        // because a body that only throws would otherwise be
                                                        // deduced as void.
                                                        throw std::invalid_argument("from the body");
                                                    }),
                 std::invalid_argument);
    // The frame must still work after a body has thrown. The one recorded beep command comes from
    // this call, since the first body threw before sending anything.
    reader->ExecuteWithCapabilityCheck("Beep", {Vel::ReaderCapability::READER_CAPABILITY_BEEPER},
                                       [](VelProtocol::ProtocolFacade& f) {
                                           return f.Beep(2, VelProtocol::BEEP_DURATION::Short);
                                       });
    EXPECT_EQ(rig.featureReport->GetState().beeps.size(), 1u);
}

TEST_F(FrameOnProbe, ASecondInitReplacesTheProfileAndTheOldOneStaysUsable)
{
    Vel::ReaderCapabilityProfile const& first = reader->GetReaderCapabilityProfile();
    reader->Init();
    Vel::ReaderCapabilityProfile const& second = reader->GetReaderCapabilityProfile();
    // The addresses can differ reliably only because the first profile is still alive; a freed one
    // might have its address reused.
    EXPECT_NE(&first, &second);
    // A host may still hold the first; it answers from the same metadata.
    EXPECT_EQ(first.HasCapability(Vel::ReaderCapability::READER_CAPABILITY_BEEPER),
              second.HasCapability(Vel::ReaderCapability::READER_CAPABILITY_BEEPER));
    // Closing the reader must not invalidate a profile that was handed out before.
    reader->Close();
    EXPECT_TRUE(second.HasCapability(Vel::ReaderCapability::READER_CAPABILITY_BEEPER));
}

} // namespace

namespace {

// Runs the gathering in a separate program, so that trace logging applies to that process alone
// and its log lines can be searched in the captured output. The mode selects the situation the
// child sets up.
VelTestSupport::ChildResult RunMetadataChild(std::string const& mode)
{
    return VelTestSupport::RunChild(VelTestSupport::TestProgramPath("reader_metadata_log_child"), {mode},
                                    {{"VEL_LOG_LEVEL", "trace"}}, ".");
}

TEST(ReaderInitLog, ARefusedInstalledHardwareQueryIsLoggedAndGatheringGoesOn)
{
    VelTestSupport::ChildResult const child = RunMetadataChild("hardware-refused");
    ASSERT_EQ(child.exitCode, 0) << child.out << child.err;
    EXPECT_NE(child.out.find("installed: 0"), std::string::npos) << child.out;
    EXPECT_NE(child.out.find("Calling GetInstalledHardware on protocol facade."), std::string::npos);
    EXPECT_NE(child.out.find("GetInstalledHardware completed, HasException: true"), std::string::npos);
    EXPECT_NE(child.out.find("GetInstalledHardware returned error: "), std::string::npos);
    // This line marks a gathering that was cut short. Its absence shows that the refused query was
    // handled on its own and the later queries still had their turn.
    EXPECT_EQ(child.out.find("Reader Metadata: Unable to populate an unavailable metadata property."),
              std::string::npos);
}

TEST(ReaderInitLog, DisagreeingConfigurationsEndTheGatheringWithItsLine)
{
    VelTestSupport::ChildResult const child = RunMetadataChild("block2-mismatch");
    ASSERT_EQ(child.exitCode, 0) << child.out << child.err;
    EXPECT_NE(child.out.find("extended: 0"), std::string::npos) << child.out;
    // The hardware query succeeded before the configurations disagreed, so the line checked next
    // stems from the mismatch and not from a refused query.
    EXPECT_NE(child.out.find("GetInstalledHardware completed, HasException: false"), std::string::npos);
    EXPECT_NE(child.out.find("Reader Metadata: Unable to populate an unavailable metadata property."),
              std::string::npos);
}

} // namespace
