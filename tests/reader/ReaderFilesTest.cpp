// Configuration files through the reader: the path checks, the HWG export and
// import round trip, the BLE-HWG export and import with the bytes the
// firmware manages, the smart-card INI import with its waits and the blob
// read; exports never leave a file behind a failed read.

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ReaderException.h"
#include "ReaderOperationsFixture.h"
#include "ReaderOperationsRig.h"
#include "TestFiles.h"
#include "common/BleHwgFileParser.h"
#include "common/HwgFileParser.h"
#include "commands/ReaderConfigurationBlock4.h"
#include "commands/ReaderConfigurationBlock5.h"

namespace {

using ReaderOperationsRig::Attached;
using ReaderOperationsRig::SimParamName;
using ReaderOperationsRig::Requests;
using ReaderOperationsRig::Sim;

using Block = std::array<uint8_t, 8>;

constexpr uint16_t kCdvi = 0xE912;

template <typename BlockType>
Block Encode(BlockType const& block)
{
    std::vector<uint8_t> const bytes = block.ToVector();
    Block out{};
    std::copy(bytes.begin(), bytes.begin() + 8, out.begin());
    return out;
}

template <typename BlockType>
BlockType Decode(Block const& bytes)
{
    return BlockType::FromVector(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool FileExists(std::string const& path) { return std::filesystem::exists(path); }

// ---- Path checks ----------------------------------------------------------------------------------

struct PathCase {
    char const* name;
    bool hwg; // else the smart-card import
    char const* fileName;
    // Empty: the path passes and the frame refuses for want of a profile.
    bool refused;
};

void PrintTo(PathCase const& c, std::ostream* os) { *os << c.name; }

class PathChecks : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathChecks, ComeBeforeTheFrameAndSendNothing)
{
    PathCase const& c = GetParam();
    Attached attached(Sim::FeatureReport);
    VelTestSupport::TempDirectory directory;
    std::string const path = directory.File(c.fileName);
    // No Init: a refused path is refused all the same.
    try {
        if (c.hwg) {
            attached.reader().WriteHwgFileToReader(path);
        } else {
            attached.reader().WriteSmartCardConfigurationToReader(path);
        }
        FAIL() << "accepted";
    } catch (Vel::ReaderException const& e) {
        if (c.refused) {
            EXPECT_EQ(e.GetMessage(), "File '" + path + "' is not a valid " + (c.hwg ? "HWG" : "INI") + " file.");
            EXPECT_EQ(e.GetFile(), "Reader");
            EXPECT_EQ(e.GetLine(), c.hwg ? 672 : 614);
            EXPECT_EQ(e.GetFunction(), c.hwg ? "WriteHwgFileToReader" : "WriteSmartCardConfigurationToReader");
        } else {
            EXPECT_EQ(e.GetMessage(), "Reader capability profile not initialized. Call Init() first.");
        }
    } catch (OrvantaException const& e) {
        // The HWG file is read before the frame: a missing one fails there.
        EXPECT_FALSE(c.refused) << e.GetMessage();
        EXPECT_TRUE(c.hwg) << e.GetMessage();
    }
    EXPECT_TRUE(attached.Log().empty());
}

INSTANTIATE_TEST_SUITE_P(Reader, PathChecks,
                         ::testing::Values(PathCase{"IniUpperCase", false, "cards.INI", true},
                                           PathCase{"IniText", false, "cards.txt", true},
                                           PathCase{"IniBackup", false, "cards.ini.bak", true},
                                           PathCase{"IniNoExtension", false, "ini", true},
                                           PathCase{"IniAccepted", false, "cards.ini", false},
                                           PathCase{"HwgWithoutPlus", true, "reader.hwg", true},
                                           PathCase{"HwgUpperCase", true, "reader.HWG+", true},
                                           PathCase{"HwgAccepted", true, "reader.hwg+", false}),
                         [](::testing::TestParamInfo<PathCase> const& info) { return std::string(info.param.name); });

TEST(FileLogLines, RefusedImportsLogNoFrameLine)
{
    auto const result = VelTestSupport::RunChild(VelTestSupport::TestProgramPath("reader_operations_child"),
                                                 {"file-checks"}, {{"VEL_LOG_LEVEL", "trace"}}, ".");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    size_t const start = result.out.find("checking\n");
    ASSERT_NE(start, std::string::npos) << result.out;
    std::string const after = result.out.substr(start);
    EXPECT_NE(after.find("ini refused: File '"), std::string::npos) << after;
    EXPECT_NE(after.find("hwg refused: File '"), std::string::npos) << after;
    EXPECT_NE(after.find("ble refused: Failed to read BLE configuration file: "), std::string::npos) << after;
    EXPECT_EQ(after.find("AbstractReader called"), std::string::npos) << after;
    EXPECT_NE(after.find("sent: 0\n"), std::string::npos) << after;
}

// ---- HWG files ---------------------------------------------------------------------------------

/// Configuration i as the test writes it: values that differ per configuration.
VelCommon::ReaderConfiguration Sample(int i)
{
    VelCommon::ReaderConfiguration flat{};
    flat.SetFacDigitCount(static_cast<uint32_t>(3 + i))
        .SetIdDigitCount(static_cast<uint32_t>(8 + i))
        .SetTotalStripLeadingParityCount(static_cast<uint32_t>(1 + 9 * i))
        .SetTotalStripTrailingParityCount(1)
        .SetIdBitCount(static_cast<uint8_t>(16 + i))
        .SetExpectedBitCount(26)
        .SetIdAndFacDelimiter(static_cast<uint8_t>('0' + i))
        .SetTerminationCharacter('\r')
        .SetStripFacFromId(i % 2 == 0)
        .SetDisableKeystroking(true)
        .SetDataHoldTimeMs(static_cast<uint32_t>(50 * (i + 1)))
        .SetLockOutTimeMs(1000)
        .SetKeyPressTimeMs(static_cast<uint32_t>(4 * (i + 1)))
        .SetKeyReleaseTimeMs(8)
        .SetUseLowercaseHex(i == 1)
        .SetEnableGreenLed(true)
        .SetEnableBeepOnCardRead(true)
        .AddCardGoneCharacter(static_cast<uint8_t>('a' + i))
        .AddLeadingCharacter('L')
        .AddTrailingCharacter(static_cast<uint8_t>('T' + i))
        .SetCardType(kCdvi)
        .SetHighPriorityCardType(i == 2);
    return flat;
}

/// The flat record's bytes that the comparison leaves out.
std::string Differences(VelCommon::ReaderConfiguration const& expected, VelCommon::ReaderConfiguration const& actual,
                        std::vector<size_t> const& ignored)
{
    uint8_t a[sizeof(expected)];
    uint8_t b[sizeof(actual)];
    std::memcpy(a, &expected, sizeof(a));
    std::memcpy(b, &actual, sizeof(b));
    std::ostringstream out;
    for (size_t i = 0; i < sizeof(a); ++i) {
        if (a[i] != b[i] && std::find(ignored.begin(), ignored.end(), i) == ignored.end()) {
            out << " offset " << i << ": " << int(a[i]) << " vs " << int(b[i]) << ";";
        }
    }
    return out.str();
}

// Never transferred (16-17, 41) or the reader's own (33-36).
std::vector<size_t> const kNotTransferred = {16, 17, 33, 34, 35, 36, 41};

class HwgRoundTrip : public ::testing::TestWithParam<Sim> {};

TEST_P(HwgRoundTrip, ExportThenImportRestoresEveryConfiguration)
{
    Attached attached(GetParam());
    attached.reader().Init();
    int const count = static_cast<int>(attached.reader().MetadataSnapshot().ConfigurationCount);
    ASSERT_GT(count, 0);
    // The SerialBinary reader holds one set of blocks for every configuration
    // number, so only the last write would stay.
    int const distinct = GetParam() == Sim::SerialBinary ? 1 : count;
    std::vector<VelCommon::ReaderConfiguration> written;
    for (int i = 0; i < count; ++i) {
        written.push_back(Sample(i < distinct ? i : 0));
        attached.reader().SetReaderConfiguration(static_cast<uint8_t>(i), written.back(),
                                                 VelCommon::ExtendedConfiguration{}, VelCommon::HashData{});
    }
    VelTestSupport::TempDirectory directory;
    std::string const path = directory.File("reader.hwg+");
    attached.reader().ReadHwgFileFromReader(path, true);
    ASSERT_TRUE(FileExists(path));
    EXPECT_EQ(VelCommon::HwgFileParser::ReadConfigurationFromHwgFile(path).size(), static_cast<size_t>(count));

    // Other settings in every configuration, then the file back.
    VelCommon::ReaderConfiguration other{};
    other.SetDisableKeystroking(true).SetFacDigitCount(20).SetDataHoldTimeMs(5000).SetCardType(kCdvi);
    for (int i = 0; i < count; ++i) {
        attached.reader().SetReaderConfiguration(static_cast<uint8_t>(i), other, VelCommon::ExtendedConfiguration{},
                                                 VelCommon::HashData{});
    }
    attached.reader().WriteHwgFileToReader(path);

    for (int i = 0; i < count; ++i) {
        VelCommon::ReaderConfiguration back{};
        VelCommon::ExtendedConfiguration extended{};
        attached.reader().GetReaderConfiguration(static_cast<uint8_t>(i), back, extended);
        EXPECT_EQ(Differences(written[static_cast<size_t>(i)], back, kNotTransferred), "") << "configuration " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, HwgRoundTrip, ::testing::Values(Sim::FeatureReport, Sim::SerialBinary),
                         SimParamName);

class FeatureReportFiles : public ReaderOperationsRig::FeatureReportTest {
protected:
    void SetConfigurationCount(size_t count)
    {
        device().WithState([count](VelTestSupport::SimulatedReaderState& s) {
            for (auto& location : s.locations) {
                location.resize(count);
            }
        });
    }
    std::string WriteHwg(std::vector<VelCommon::ReaderConfiguration> const& flats, char const* name)
    {
        std::string const path = directory.File(name);
        std::vector<VelCommon::ExtendedConfiguration> extended(flats.size());
        VelCommon::HwgFileWriteOptions options;
        options.DeviceFirmwareVersion = "1";
        options.LibraryVersion = "1";
        VelCommon::HwgFileParser::WriteConfigurationToHwgFile(flats, extended, path, options);
        return path;
    }

    VelTestSupport::TempDirectory directory;
};

TEST_F(FeatureReportFiles, AnHwgFileOfAnotherCountIsRefusedBeforeAnythingIsSent)
{
    attached.reader().Init();
    std::string const path = WriteHwg({Sample(0), Sample(1)}, "two.hwg+");
    try {
        Requests const sent = attached.Segment([&] { attached.reader().WriteHwgFileToReader(path); });
        FAIL() << "imported";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage(),
                  "Number of configurations in HWG file-2 does not match reader's configuration count-4.");
        EXPECT_EQ(e.GetLine(), 678);
    }
    EXPECT_EQ(device().GetState().writeConfigurationCount, 0u);
}

TEST_F(FeatureReportFiles, BeforeInitEveryNonEmptyHwgFileHasTheWrongCount)
{
    std::string const path = WriteHwg({Sample(0)}, "one.hwg+");
    try {
        attached.reader().WriteHwgFileToReader(path);
        FAIL() << "imported";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage(),
                  "Number of configurations in HWG file-1 does not match reader's configuration count-0.");
    }
    EXPECT_TRUE(attached.Log().empty());
}

TEST_F(FeatureReportFiles, TheReadersOwnSettingsStayOverAnHwgImport)
{
    attached.reader().Init();
    // The reader's block 4 and 5 settings that a template never carries.
    VelProtocol::ReaderConfigurationBlock4 block4{};
    block4.CfgRb3 = 0x21;
    block4.CfgRb4 = 0x22;
    block4.UseFixedLengthFac = 1;
    block4.UseFixedLengthId = 0;
    block4.UseIndividualIdAndFacFixedLengths = 1;
    VelProtocol::ReaderConfigurationBlock5 block5{};
    block5.CarrowindCompatibilityCharacter = 'k';
    block5.CarrowindCharacterCount = 3;
    block5.DisableCardConfiguration = 1;
    block5.CardType = kCdvi;
    device().WithState([&](VelTestSupport::SimulatedReaderState& s) {
        for (auto& configuration : s.locations[0]) {
            configuration[3] = Encode(block4);
            configuration[4] = Encode(block5);
        }
    });
    std::vector<VelCommon::ReaderConfiguration> flats;
    for (int i = 0; i < 4; ++i) {
        flats.push_back(Sample(i));
        flats.back()
            .SetCfgRb3(0x55)
            .SetCfgRb4(0x56)
            .SetUseFixedLengthFac(false)
            .SetUseFixedLengthId(true)
            .SetUseIndividualIdAndFacFixedLengths(false)
            .SetDisableCardConfiguration(false)
            .SetCarrowindCompatibilityCharacter('z')
            .SetCarrowindCharacterCount(1);
    }
    attached.reader().WriteHwgFileToReader(WriteHwg(flats, "four.hwg+"));
    auto const state = device().GetState();
    EXPECT_EQ(state.writeConfigurationCount, 4u);
    for (size_t i = 0; i < 4; ++i) {
        auto const stored4 = Decode<VelProtocol::ReaderConfigurationBlock4>(state.locations[0][i][3]);
        auto const stored5 = Decode<VelProtocol::ReaderConfigurationBlock5>(state.locations[0][i][4]);
        EXPECT_EQ(stored4.CfgRb3, 0x21);
        EXPECT_EQ(stored4.CfgRb4, 0x22);
        EXPECT_EQ(stored4.UseFixedLengthFac, 1);
        EXPECT_EQ(stored4.UseFixedLengthId, 0);
        EXPECT_EQ(stored4.UseIndividualIdAndFacFixedLengths, 1);
        EXPECT_EQ(stored5.CarrowindCompatibilityCharacter, 'k');
        EXPECT_EQ(stored5.CarrowindCharacterCount, 3);
        EXPECT_EQ(stored5.DisableCardConfiguration, 1);
        // Files of several configurations carry the card type and priority.
        EXPECT_EQ(static_cast<uint16_t>(stored5.CardType), kCdvi);
        EXPECT_EQ(stored5.SetHighPriorityCardType, i == 2 ? 1 : 0);
    }
}

TEST_F(FeatureReportFiles, AOneConfigurationFileKeepsTheReadersCardType)
{
    SetConfigurationCount(1);
    VelProtocol::ReaderConfigurationBlock5 block5{};
    block5.CardType = kCdvi;
    block5.SetHighPriorityCardType = 1;
    device().WithState([&](VelTestSupport::SimulatedReaderState& s) { s.locations[0][0][4] = Encode(block5); });
    attached.reader().Init();
    std::string const path = directory.File("single.hwg+");
    attached.reader().ReadHwgFileFromReader(path, false);
    // Such a file carries no card type: read alone it says "off".
    auto const pairs = VelCommon::HwgFileParser::ReadConfigurationFromHwgFile(path);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(static_cast<uint16_t>(pairs[0].first.CardType), 0);

    attached.reader().WriteHwgFileToReader(path);
    auto const stored5 = Decode<VelProtocol::ReaderConfigurationBlock5>(device().GetState().locations[0][0][4]);
    EXPECT_EQ(static_cast<uint16_t>(stored5.CardType), kCdvi);
    EXPECT_EQ(stored5.SetHighPriorityCardType, 1);
    EXPECT_EQ(device().GetState().writeConfigurationCount, 1u);
}

TEST_F(FeatureReportFiles, AFailedHwgReadLeavesNoFileAndAnOldFileUntouched)
{
    attached.reader().Init();
    // Configuration 3 cannot be selected.
    device().AddFault(VelTestSupport::SimulatedFault::NoReply({0x89, 0x81, 0x03}));
    std::string const fresh = directory.File("fresh.hwg+");
    EXPECT_THROW(attached.reader().ReadHwgFileFromReader(fresh, true), Vel::ReaderException);
    EXPECT_FALSE(FileExists(fresh));
    std::string const old = directory.File("old.hwg+");
    VelTestSupport::WriteFileBytes(old, "previous\n");
    EXPECT_THROW(attached.reader().ReadHwgFileFromReader(old, true), Vel::ReaderException);
    EXPECT_EQ(VelTestSupport::ReadFileBytes(old), "previous\n");
}

TEST_F(FeatureReportFiles, ExportsNameTheReadersFirmwareAndAnUnknownLibrary)
{
    device().WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.strings[4] = "FW 4.2.1";
        s.bleSections[0x10] = std::vector<uint8_t>(128, 0x5A);
    });
    SetConfigurationCount(1);
    attached.reader().Init();
    std::string const checked = directory.File("checked.hwg+");
    std::string const unchecked = directory.File("unchecked.hwg+");
    attached.reader().ReadHwgFileFromReader(checked, true);
    attached.reader().ReadHwgFileFromReader(unchecked, false);
    for (std::string const& path : {checked, unchecked}) {
        std::string const text = VelTestSupport::ReadFileBytes(path);
        EXPECT_NE(text.find("LibraryVersion = Unknown\n"), std::string::npos) << text;
        EXPECT_NE(text.find("DeviceFirmwareVersion = FW 4.2.1\n"), std::string::npos) << text;
    }
    EXPECT_NE(VelTestSupport::ReadFileBytes(checked).find("iEndOfHwgFile"), std::string::npos);
    EXPECT_EQ(VelTestSupport::ReadFileBytes(unchecked).find("iEndOfHwgFile"), std::string::npos);

    std::string const ble = directory.File("key.blehwg");
    attached.reader().ReadBleConfigurationFromReader(VelCommon::BleDataType::Key, ble);
    std::string const text = VelTestSupport::ReadFileBytes(ble);
    EXPECT_NE(text.find(":Library Version: Unknown\n"), std::string::npos) << text;
    EXPECT_NE(text.find(":Device FW Version: FW 4.2.1\n"), std::string::npos) << text;
}

TEST_F(FeatureReportFiles, AnHwgRoundTripCarriesTheExtendedConfiguration)
{
    device().WithState([](VelTestSupport::SimulatedReaderState& s) {
        for (auto& location : s.locations) {
            for (auto& configuration : location) {
                configuration[1] = ReaderTestRig::Block2WithFlags(0, 0, 1, 0);
            }
        }
    });
    attached.reader().Init();
    VelCommon::ExtendedConfiguration extended = ReaderOperationsRig::ValidExtended();
    extended.Header.FieldEntryCount = 1;
    std::vector<uint8_t> bytes = extended.ToVector();
    bytes[4] = 0x12;
    bytes[5] = 0x34;
    extended = VelCommon::ExtendedConfiguration::FromVector(bytes);
    ASSERT_NO_THROW(extended.Header.Validate());
    attached.reader().SetReaderConfiguration(0, Sample(0), extended, VelCommon::HashData{});
    auto const image = device().GetState().extendedConfiguration;

    std::string const path = directory.File("extended.hwg+");
    attached.reader().ReadHwgFileFromReader(path, true);
    device().WithState([](VelTestSupport::SimulatedReaderState& s) { s.extendedConfiguration.fill(0); });
    attached.reader().WriteHwgFileToReader(path);
    EXPECT_EQ(device().GetState().extendedConfiguration, image);
}

TEST_F(FeatureReportFiles, AnHwgImportStopsAtTheFirstFailedConfiguration)
{
    attached.reader().Init();
    std::vector<VelCommon::ReaderConfiguration> flats{Sample(0), Sample(1), Sample(2), Sample(3)};
    std::string const path = WriteHwg(flats, "four.hwg+");
    device().AddFault(VelTestSupport::SimulatedFault::NoReply({0x89, 0x81, 0x02}));
    try {
        attached.reader().WriteHwgFileToReader(path);
        FAIL() << "imported";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage().rfind("Operation 'WriteHwgFileToReader' failed", 0), 0u) << e.GetMessage();
    }
    EXPECT_EQ(device().GetState().writeConfigurationCount, 2u);
}

// ---- BLE-HWG files -----------------------------------------------------------------------------

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return bytes;
}

std::string WriteBleFile(VelTestSupport::TempDirectory const& directory, char const* name, VelCommon::BleDataType type,
                         std::vector<uint8_t> const& data)
{
    VelCommon::ReaderBleConfiguration configuration{};
    configuration.SetBleDataType(type).SetBleData(data);
    std::string const path = directory.File(name);
    VelCommon::BleHwgFileParser::WriteBleConfigurationToBleHwgFile(configuration, path, {"1", "1"}, true);
    return path;
}

std::vector<uint8_t> StoredBleData(VelTestSupport::SimulatedFeatureReportReader& device)
{
    auto const state = device.GetState();
    std::vector<uint8_t> data;
    for (uint8_t section : {0, 1, 2}) {
        auto const found = state.bleSections.find(section);
        std::vector<uint8_t> bytes = found == state.bleSections.end() ? std::vector<uint8_t>(128, 0) : found->second;
        bytes.resize(128);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    return data;
}

TEST_F(FeatureReportFiles, ABleDataExportHoldsTheSectionsAndImportsBack)
{
    std::vector<uint8_t> const data = Pattern(384, 3);
    device().WithState([&](VelTestSupport::SimulatedReaderState& s) {
        for (uint8_t section = 0; section < 3; ++section) {
            s.bleSections[section] = std::vector<uint8_t>(data.begin() + section * 128, data.begin() + section * 128 + 128);
        }
    });
    attached.reader().Init();
    std::string const path = directory.File("ble.blehwg");
    attached.reader().ReadBleConfigurationFromReader(VelCommon::BleDataType::Data, path);
    VelCommon::ReaderBleConfiguration const read = VelCommon::BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(path);
    EXPECT_EQ(read.DataType, VelCommon::BleDataType::Data);
    EXPECT_EQ(read.GetBleData(), data);

    device().WithState([](VelTestSupport::SimulatedReaderState& s) { s.bleSections.clear(); });
    attached.reader().WriteBleConfigurationToReader(VelCommon::BleDataType::Data, path);
    // Without the RF HID BLE module the firmware keeps its bytes at zero.
    std::vector<uint8_t> expected = data;
    for (size_t offset : {145, 146, 147, 148, 173, 194, 213}) {
        expected[offset] = 0x00;
    }
    EXPECT_EQ(StoredBleData(device()), expected);
}

TEST_F(FeatureReportFiles, ABleKeyRoundTripsUnchanged)
{
    std::vector<uint8_t> const key = Pattern(128, 9);
    device().WithState([&](VelTestSupport::SimulatedReaderState& s) { s.bleSections[0x10] = key; });
    attached.reader().Init();
    std::string const path = directory.File("key.blehwg");
    attached.reader().ReadBleConfigurationFromReader(VelCommon::BleDataType::Key, path);
    device().WithState([](VelTestSupport::SimulatedReaderState& s) { s.bleSections.clear(); });
    attached.reader().WriteBleConfigurationToReader(VelCommon::BleDataType::Key, path);
    EXPECT_EQ(device().GetState().bleSections[0x10], key);
}

TEST_F(FeatureReportFiles, WithTheRfHidBleModuleTheFirmwaresBytesAreForced)
{
    device().WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.installedHardware = 0x40;
        s.supportedHardware = 0x3FF;
    });
    attached.reader().Init();
    ASSERT_TRUE(attached.reader().MetadataSnapshot().ModuleInstalled[6]);
    std::vector<uint8_t> data(384, 0x00);
    data[146] = 0x41;
    attached.reader().WriteBleConfigurationToReader(VelCommon::BleDataType::Data,
                                                    WriteBleFile(directory, "in.blehwg", VelCommon::BleDataType::Data, data));
    std::vector<uint8_t> const stored = StoredBleData(device());
    std::vector<uint8_t> expected(384, 0x00);
    expected[146] = 0x44;
    expected[147] = 0x49;
    expected[148] = 0x48;
    expected[173] = 0xFC;
    expected[194] = 0xC1;
    expected[213] = 0xFC;
    EXPECT_EQ(stored, expected);
}

struct BleRefusal {
    char const* name;
    VelCommon::BleDataType asked;
    VelCommon::BleDataType inFile;
    size_t size;
    char const* message;
    int line;
};

void PrintTo(BleRefusal const& c, std::ostream* os) { *os << c.name; }

class BleImportRefusals : public ::testing::TestWithParam<BleRefusal> {};

TEST_P(BleImportRefusals, ComeBeforeTheFrameAndSendNothing)
{
    BleRefusal const& c = GetParam();
    Attached attached(Sim::FeatureReport);
    attached.reader().Init();
    VelTestSupport::TempDirectory directory;
    std::string const path = WriteBleFile(directory, "in.blehwg", c.inFile, std::vector<uint8_t>(c.size, 1));
    try {
        Requests const sent = attached.Segment(
            [&] { attached.reader().WriteBleConfigurationToReader(c.asked, path); });
        FAIL() << "imported";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage(), c.message);
        EXPECT_EQ(e.GetLine(), c.line);
        EXPECT_EQ(e.GetFunction(), "WriteBleConfigurationToReader");
    }
    EXPECT_TRUE(attached.rig.featureReport->GetState().bleSections.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Reader, BleImportRefusals,
    ::testing::Values(
        BleRefusal{"UnencryptedKeyFromKeyFile", VelCommon::BleDataType::UnencryptedKey, VelCommon::BleDataType::Key,
                   128, "Invalid BLE configuration file: Expected BLE Key type, got Key type.", 861},
        BleRefusal{"KeyFromDataFile", VelCommon::BleDataType::Key, VelCommon::BleDataType::Data, 384,
                   "Invalid BLE configuration file: Expected BLE Key type, got Data type.", 861},
        BleRefusal{"ShortData", VelCommon::BleDataType::Data, VelCommon::BleDataType::Data, 100,
                   "Invalid BLE configuration data size. Expected 384 bytes, got 100 bytes.", 873},
        BleRefusal{"LongKey", VelCommon::BleDataType::Key, VelCommon::BleDataType::Key, 200,
                   "Invalid BLE configuration data size. Expected 128 bytes, got 200 bytes.", 873}),
    [](::testing::TestParamInfo<BleRefusal> const& info) { return std::string(info.param.name); });

TEST_F(FeatureReportFiles, ABrokenBleFileIsReportedAsSuch)
{
    attached.reader().Init();
    std::string const path = directory.File("broken.blehwg");
    VelTestSupport::WriteFileBytes(path, "not a BLE file\n");
    try {
        attached.reader().WriteBleConfigurationToReader(VelCommon::BleDataType::Data, path);
        FAIL() << "imported";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage().rfind("Failed to read BLE configuration file: ", 0), 0u) << e.GetMessage();
        EXPECT_GT(e.GetMessage().size(), std::string("Failed to read BLE configuration file: ").size());
        EXPECT_EQ(e.GetLine(), 850);
    }
}

TEST_F(FeatureReportFiles, AFailedBleReadLeavesAnOldFileUntouched)
{
    attached.reader().Init();
    device().WithState([](VelTestSupport::SimulatedReaderState& s) { s.bleModuleInstalled = false; });
    std::string const fresh = directory.File("fresh.blehwg");
    EXPECT_THROW(attached.reader().ReadBleConfigurationFromReader(VelCommon::BleDataType::Key, fresh),
                 Vel::ReaderException);
    EXPECT_FALSE(FileExists(fresh));
    std::string const old = directory.File("old.blehwg");
    VelTestSupport::WriteFileBytes(old, "previous\n");
    EXPECT_THROW(attached.reader().ReadBleConfigurationFromReader(VelCommon::BleDataType::Data, old),
                 Vel::ReaderException);
    EXPECT_EQ(VelTestSupport::ReadFileBytes(old), "previous\n");
}

TEST(FileLogLines, EachForcedBleByteIsWarnedAbout)
{
    auto const result = VelTestSupport::RunChild(VelTestSupport::TestProgramPath("reader_operations_child"),
                                                 {"ble-override"}, {{"VEL_LOG_LEVEL", "warn"}}, ".");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    // The dash is U+2014 in UTF-8.
    std::string const dash = "\xE2\x80\x94";
    char const* const lines[] = {"offset 146 was 0x41, overridden to 0x44", "offset 148 was 0x00, overridden to 0x48",
                                 "offset 173 was 0x00, overridden to 0xFC", "offset 194 was 0x00, overridden to 0xC1",
                                 "offset 213 was 0x00, overridden to 0xFC"};
    size_t at = 0;
    for (char const* line : lines) {
        std::string const expected = std::string("[READER] Byte at ") + line + " " + dash +
                                     " this field is read-only and managed by the reader's firmware.\n";
        size_t const found = result.out.find(expected, at);
        EXPECT_NE(found, std::string::npos) << "missing in order: " << expected << "\nin:\n" << result.out;
        at = found == std::string::npos ? at : found;
    }
    // Bytes that already hold the firmware's value are not mentioned.
    EXPECT_EQ(result.out.find("offset 145 "), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("offset 147 "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("imported\n"), std::string::npos) << result.out;
}

// ---- Smart-card files -------------------------------------------------------------------------

struct IniBlob {
    uint8_t type;
    std::vector<uint8_t> data;
};

std::string IniText(std::vector<IniBlob> const& blobs)
{
    std::ostringstream covered;
    for (size_t i = 0; i < blobs.size(); ++i) {
        covered << "[Blob" << i << "]\n";
        covered << "hdr=" << std::hex << std::uppercase << int(blobs[i].type) << " 0 " << blobs[i].data.size()
                << " 0\n";
        covered << "data=";
        for (size_t k = 0; k < blobs[i].data.size(); ++k) {
            covered << (k ? " " : "") << int(blobs[i].data[k]);
        }
        covered << std::dec << "\n";
    }
    std::string const text = covered.str();
    return text + "[EOF]\niEndOfIniFile=" + VelCommon::CalculateCrc32Hex(std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> Padded(std::vector<uint8_t> bytes)
{
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    return bytes;
}

TEST_F(FeatureReportFiles, ASmartCardImportWritesEachBlobWithItsWaits)
{
    attached.reader().Init();
    std::vector<IniBlob> const blobs = {{15, {1, 2, 3, 4, 5, 6, 7, 8}}, {2, {9, 10, 11, 12, 13}}};
    std::string const path = directory.File("cards.ini");
    VelTestSupport::WriteFileBytes(path, IniText(blobs));
    attached.reader().WriteSmartCardConfigurationToReader(path);
    auto const state = device().GetState();
    EXPECT_EQ(state.blobs.at(15), Padded(blobs[0].data));
    EXPECT_EQ(state.blobs.at(2), Padded(blobs[1].data));
    EXPECT_EQ(state.writeConfigurationCount, 2u);
    // blob, 500 ms, write, 500 ms, blob, write, 500 ms.
    EXPECT_EQ(attached.ReaderWaits(), (std::vector<int>{500, 500, 500}));
}

/// A wait that reports what the reader has stored when it comes.
class ProbeDelay : public VelCommon::TimeDelay {
public:
    explicit ProbeDelay(std::function<void(int)> onWait)
        : onWait_(std::move(onWait))
    {
    }
    void DelayMilliseconds(int ms) override { onWait_(ms); }
    void DelaySeconds(int s) override { onWait_(s * 1000); }

private:
    std::function<void(int)> onWait_;
};

TEST_F(FeatureReportFiles, ASmartCardImportWaitsBetweenItsSteps)
{
    attached.reader().Init();
    std::string const path = directory.File("cards.ini");
    VelTestSupport::WriteFileBytes(path, IniText({{15, {1, 2, 3, 4}}, {2, {5, 6, 7, 8}}}));
    // Per wait: its length, the blobs held and the configuration writes done.
    std::vector<std::array<uint32_t, 3>> seen;
    attached.reader().SetTimeDelay(std::make_shared<ProbeDelay>([&](int ms) {
        auto const state = device().GetState();
        seen.push_back({static_cast<uint32_t>(ms), static_cast<uint32_t>(state.blobs.size()),
                        state.writeConfigurationCount});
    }));
    attached.reader().WriteSmartCardConfigurationToReader(path);
    // blob, 500 ms, write, 500 ms, blob, write, 500 ms.
    EXPECT_EQ(seen, (std::vector<std::array<uint32_t, 3>>{{500, 1, 0}, {500, 1, 1}, {500, 2, 2}}));
}

TEST_F(FeatureReportFiles, ASmartCardImportStopsAtTheFirstFailedBlob)
{
    attached.reader().Init();
    std::vector<IniBlob> const blobs = {{2, {1, 2, 3, 4}}, {4, {5, 6, 7, 8}}, {5, {9, 9, 9, 9}}};
    std::string const path = directory.File("cards.ini");
    VelTestSupport::WriteFileBytes(path, IniText(blobs));
    // The header of the second blob is not answered.
    device().AddFault(VelTestSupport::SimulatedFault::NoReply({0x89, 0x90, 0x00, 0x00, 0x04}));
    try {
        attached.reader().WriteSmartCardConfigurationToReader(path);
        FAIL() << "imported";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage().rfind("Operation 'WriteSmartCardConfigurationToReader' failed", 0), 0u)
            << e.GetMessage();
    }
    auto const state = device().GetState();
    EXPECT_EQ(state.blobs.count(2), 1u);
    EXPECT_EQ(state.blobs.count(4), 0u);
    EXPECT_EQ(state.blobs.count(5), 0u);
    EXPECT_EQ(state.writeConfigurationCount, 1u);
    EXPECT_EQ(attached.ReaderWaits(), (std::vector<int>{500}));
}

TEST_F(FeatureReportFiles, ABrokenIniFileFailsInsideTheFrameAndSendsNothing)
{
    attached.reader().Init();
    std::string const path = directory.File("cards.ini");
    std::string text = IniText({{2, {1, 2, 3, 4}}});
    text[1] = 'X';
    VelTestSupport::WriteFileBytes(path, text);
    Requests sent;
    try {
        sent = attached.Segment([&] { attached.reader().WriteSmartCardConfigurationToReader(path); });
        FAIL() << "imported";
    } catch (Vel::ReaderException const& e) {
        FAIL() << "reported as a reader failure: " << e.GetMessage();
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "SmartCard Ini file has been tampered: " + path);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(attached.ReaderWaits().empty());
}

class SmartCardRead : public ::testing::TestWithParam<uint16_t> {};

TEST_P(SmartCardRead, GivesExactlyTheHeadersLength)
{
    uint16_t const length = GetParam();
    Attached attached(Sim::FeatureReport);
    std::vector<uint8_t> const stored = Padded(Pattern(length, 0x30));
    attached.rig.featureReport->WithState([&](VelTestSupport::SimulatedReaderState& s) { s.blobs[6] = stored; });
    attached.reader().Init();
    VelCommon::SmartCardConfiguration configuration{};
    configuration.Header.BlobType = 6;
    configuration.Header.DataLength = length;
    configuration.Header.HeaderByte1 = 0x11;
    attached.reader().ReadSmartCardConfigurationFromReader(configuration);
    EXPECT_EQ(static_cast<uint16_t>(configuration.Header.DataLength), length);
    EXPECT_EQ(configuration.Header.HeaderByte1, 0x11);
    EXPECT_EQ(configuration.GetData(), Pattern(length, 0x30));
}

INSTANTIATE_TEST_SUITE_P(Reader, SmartCardRead, ::testing::Values(uint16_t{5}, uint16_t{8}),
                         [](::testing::TestParamInfo<uint16_t> const& info) {
                             return "Length" + std::to_string(info.param);
                         });

TEST_F(FeatureReportFiles, AFailedSmartCardReadReportsTheReaderAndKeepsTheRecord)
{
    attached.reader().Init();
    device().AddFault(VelTestSupport::SimulatedFault::NoReply({0x89, 0x10}));
    VelCommon::SmartCardConfiguration configuration{};
    configuration.Header.BlobType = 6;
    configuration.Header.DataLength = 8;
    configuration.Data[0] = 0x77;
    VelCommon::SmartCardConfiguration const before = configuration;
    try {
        attached.reader().ReadSmartCardConfigurationFromReader(configuration);
        FAIL() << "read";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage().rfind("Operation 'ReadSmartCardConfigurationFromReader' failed", 0), 0u)
            << e.GetMessage();
        EXPECT_TRUE(e.HasProtocolException());
    }
    EXPECT_EQ(std::memcmp(&configuration, &before, sizeof(configuration)), 0);
}

} // namespace
