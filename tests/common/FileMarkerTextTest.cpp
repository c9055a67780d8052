// A reader text written into an HWG or BLE-HWG file must not carry one of the
// format's own marker texts: the file would not read back (a check taken for
// tampering, a configuration cut short, another BLE section type). The
// writers refuse such a text, naming the field, and leave the old file alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ExtendedConfiguration.h"
#include "OrvantaException.h"
#include "ReaderBleConfiguration.h"
#include "ReaderConfigurationStruct.h"
#include "TestFiles.h"
#include "common/BleHwgFileParser.h"
#include "common/HwgFileParser.h"

namespace {

using VelTestSupport::ReadFileBytes;
using VelTestSupport::TempDirectory;
using VelTestSupport::WriteFileBytes;

enum class Format { Hwg, BleHwg };
enum class Field { LibraryVersion, DeviceFirmwareVersion };

// One writer call and its expected outcome. The value goes into the chosen version field, and
// marker is the exact text the refusal has to quote, which can be shorter than the value: "END
// sFldSepData 2" is refused for "END sFldSepData". The label doubles as the test name, so it must
// be unique and hold letters and digits without blanks.
struct MarkerCase {
    char const* label;
    Format format;
    Field field;
    std::string value;
    std::string marker; // empty: the text is harmless and the file is written
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case would be shown as raw bytes of the struct.
void PrintTo(MarkerCase const& c, std::ostream* os) { *os << c.label; }

// Gives the field name as the writers spell it at the start of their message, so the two strings
// here are part of the expected text.
char const* NameOf(Field field)
{
    return field == Field::LibraryVersion ? "LibraryVersion" : "DeviceFirmwareVersion";
}

// Puts the case's value into one version field and an ordinary version into the other, so a
// refusal can be traced to the field under test.
void Write(MarkerCase const& c, std::string const& path)
{
    std::string const other = "1.6.0";
    // Both branches are lvalues of the same const type, so the references bind without a copy; c
    // and other outlive the calls below.
    std::string const& library = c.field == Field::LibraryVersion ? c.value : other;
    std::string const& device = c.field == Field::DeviceFirmwareVersion ? c.value : other;
    if (c.format == Format::Hwg) {
        VelCommon::HwgFileWriteOptions options;
        options.LibraryVersion = library;
        options.DeviceFirmwareVersion = device;
        options.WriteCrc = true;
        // The writer wants as many extended configurations as flat ones, hence one default record
        // and one image of 128 zero bytes.
        VelCommon::HwgFileParser::WriteConfigurationToHwgFile(
            {VelCommon::ReaderConfiguration{}},
            {VelCommon::ExtendedConfiguration::FromVector(std::vector<uint8_t>(128, 0))}, path, options);
        return;
    }
    VelCommon::BleHwgFileVersions versions;
    versions.LibraryVersion = library;
    versions.DeviceFirmwareVersion = device;
    VelCommon::ReaderBleConfiguration configuration{};
    configuration.SetBleDataType(VelCommon::BleDataType::Data);
    // The harmless BLE case reads these three bytes back, so a change here must be made in the
    // test body too.
    configuration.SetBleData({0x01, 0x02, 0x03});
    VelCommon::BleHwgFileParser::WriteBleConfigurationToBleHwgFile(configuration, path, versions, true);
}

// Must stay above Cases: objects at namespace scope are initialised in order of definition within
// a source file, and the table copies this string and also joins it to "x".
std::string const kHeader = "/--- Calvex and OEM Reader Configuration Template File ---";

std::vector<MarkerCase> const Cases = {
    {"HwgLibraryEndMarker", Format::Hwg, Field::LibraryVersion, "1.0 /--- iEndOfHwgFile", "/--- iEndOfHwgFile"},
    {"HwgDeviceEndMarker", Format::Hwg, Field::DeviceFirmwareVersion, "/--- iEndOfHwgFile", "/--- iEndOfHwgFile"},
    {"HwgDeviceNextConfig", Format::Hwg, Field::DeviceFirmwareVersion, "FW##NEXTCONFIG##2", "##NEXTCONFIG##"},
    {"HwgLibraryHeader", Format::Hwg, Field::LibraryVersion, "x" + kHeader, kHeader},
    {"HwgDeviceBeginBlock", Format::Hwg, Field::DeviceFirmwareVersion, "BEGIN sFldSepData", "BEGIN sFldSepData"},
    {"HwgLibraryEndBlock", Format::Hwg, Field::LibraryVersion, "END sFldSepData 2", "END sFldSepData"},
    // A control character becomes a blank in the file, so it can complete a marker.
    {"HwgDeviceMarkerJoinedByTab", Format::Hwg, Field::DeviceFirmwareVersion, "/---\tiEndOfHwgFile",
     "/--- iEndOfHwgFile"},
    {"HwgCheckKeyAloneIsHarmless", Format::Hwg, Field::LibraryVersion, "iEndOfHwgFile 1.6", ""},
    {"BleLibraryEndMarker", Format::BleHwg, Field::LibraryVersion, "/--- iEndOfHwgFile", "/--- iEndOfHwgFile"},
    {"BleDeviceBeginKeySection", Format::BleHwg, Field::DeviceFirmwareVersion, "FW BEGIN sFldBleData2",
     "BEGIN sFldBleData2"},
    {"BleLibraryBeginDataSection", Format::BleHwg, Field::LibraryVersion, "BEGIN sFldBleData1", "BEGIN sFldBleData1"},
    {"BleDeviceEndDataSection", Format::BleHwg, Field::DeviceFirmwareVersion, "END sFldBleData1", "END sFldBleData1"},
    {"BleLibraryEndKeySection", Format::BleHwg, Field::LibraryVersion, "END sFldBleData2", "END sFldBleData2"},
    {"BleDeviceHeader", Format::BleHwg, Field::DeviceFirmwareVersion, kHeader, kHeader},
    {"BleDeviceMarkerJoinedByLineFeed", Format::BleHwg, Field::DeviceFirmwareVersion, "BEGIN\nsFldBleData1",
     "BEGIN sFldBleData1"},
    {"BleOtherSectionNameIsHarmless", Format::BleHwg, Field::LibraryVersion, "sFldBleData3 2.0", ""},
};

// GoogleTest builds a new fixture object for each case, so no case sees files left by another.
class FileMarkerText : public testing::TestWithParam<MarkerCase> {
protected:
    TempDirectory dir_;
};

// Harmless values take the early return after a successful write. The others are tried twice,
// first over an existing file and then on a path where none exists.
TEST_P(FileMarkerText, IsRefusedNamingTheFieldAndTheOldFileStays)
{
    MarkerCase const& c = GetParam();
    std::string const path = dir_.File("existing.hwg");
    WriteFileBytes(path, "previous export\n");
    if (c.marker.empty()) {
        Write(c, path);
        // The value can be searched for unchanged because the harmless values hold no control
        // characters, which the writer would turn into blanks.
        EXPECT_NE(ReadFileBytes(path).find(c.value), std::string::npos);
        if (c.format == Format::BleHwg) {
            EXPECT_EQ(VelCommon::BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(path).GetBleData(),
                      (std::vector<uint8_t>{0x01, 0x02, 0x03}));
        }
        return;
    }
    std::string const fileKind = c.format == Format::Hwg ? "HWG" : "BLE HWG";
    try {
        Write(c, path);
        // FAIL records the failure and returns from the test, so the checks after the handler are
        // skipped when nothing was thrown.
        FAIL() << "the file was written";
    } catch (OrvantaException const& e) {
        // For HwgLibraryEndMarker this gives: LibraryVersion must not contain the HWG file marker
        // "/--- iEndOfHwgFile": the file could not be read back.
        EXPECT_EQ(e.GetMessage(), std::string(NameOf(c.field)) + " must not contain the " + fileKind +
                                      " file marker \"" + c.marker + "\": the file could not be read back");
        EXPECT_EQ(e.GetFile(), c.format == Format::Hwg ? "HwgFileParser" : "BleHwgFileParser");
        EXPECT_EQ(e.GetFunction(),
                  c.format == Format::Hwg ? "WriteConfigurationToHwgFile" : "WriteBleConfigurationToBleHwgFile");
    }
    EXPECT_EQ(ReadFileBytes(path), "previous export\n");
    // One directory entry means that the refused write left no temporary file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), std::filesystem::directory_iterator()),
              1);

    // Nothing appears where there was no file.
    std::string const fresh = dir_.File("fresh.hwg");
    EXPECT_THROW(Write(c, fresh), OrvantaException);
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

INSTANTIATE_TEST_SUITE_P(Fields, FileMarkerText, testing::ValuesIn(Cases),
                         [](testing::TestParamInfo<MarkerCase> const& info) { return info.param.label; });

} // namespace
