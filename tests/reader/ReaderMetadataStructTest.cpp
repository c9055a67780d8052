/*
 * Pins the byte layout of the metadata record that C callers share: a table gives the expected
 * offset and size for each field, one parameterized test checks each row, and another walks the
 * rows to prove that they join up without gaps to 5751 bytes. Further tests check that the record
 * is plain data which starts as zero, and that its version and hardware fields have the size of
 * the protocol records copied into them. Changing a field's size means changing its row and the
 * offset of each row after it.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "FirmwareVersions.h"
#include "ReaderMetadataStruct.h"
#include "commands/ProtocolRecords.h"

namespace {

// Measured values, taken through offsetof and sizeof, as opposed to the numbers written out by
// hand in ExpectedPlace.
struct FieldPlace {
    char const* name;
    size_t offset;
    size_t size;
};

void PrintTo(FieldPlace const& field, std::ostream* os)
{
    *os << field.name << " at " << field.offset;
}

// Writes the field name once and derives the test name, the offset and the size from it, so the
// three cannot drift apart. sizeof on a qualified member name needs no object.
#define VEL_FIELD(name) FieldPlace{#name, offsetof(ReaderMetadataStruct, name), sizeof(ReaderMetadataStruct::name)}

// Every field in record order with the offset and size C callers rely on.
struct ExpectedPlace {
    FieldPlace actual;
    size_t offset;
    size_t size;
};

// Each expected offset is the previous one plus the previous size: PlaceholderText1 starts at 513
// because the text before it takes 512 bytes and its presence flag one. The order matters, as the
// gap test goes through the rows as they stand.
std::vector<ExpectedPlace> const kFields = {
    {VEL_FIELD(MicrocontrollerType), 0, 512},
    {VEL_FIELD(MicrocontrollerTypePresent), 512, 1},
    {VEL_FIELD(PlaceholderText1), 513, 512},
    {VEL_FIELD(PlaceholderText1Present), 1025, 1},
    {VEL_FIELD(DeviceIdText), 1026, 512},
    {VEL_FIELD(DeviceIdTextPresent), 1538, 1},
    {VEL_FIELD(PartNumber), 1539, 512},
    {VEL_FIELD(PartNumberPresent), 2051, 1},
    {VEL_FIELD(PlaceholderText2), 2052, 512},
    {VEL_FIELD(PlaceholderText2Present), 2564, 1},
    {VEL_FIELD(ConfigurationCount), 2565, 4},
    {VEL_FIELD(ConfigurationCountPresent), 2569, 1},
    {VEL_FIELD(ReaderString2), 2570, 512},
    {VEL_FIELD(ReaderString2Present), 3082, 1},
    {VEL_FIELD(Esn), 3083, 512},
    {VEL_FIELD(EsnPresent), 3595, 1},
    {VEL_FIELD(HardwareSummary), 3596, 512},
    {VEL_FIELD(HardwareSummaryPresent), 4108, 1},
    {VEL_FIELD(HardwareSummaryCopy), 4109, 512},
    {VEL_FIELD(HardwareSummaryCopyPresent), 4621, 1},
    {VEL_FIELD(ModuleSupported), 4622, 10},
    {VEL_FIELD(ModuleInstalled), 4632, 8},
    {VEL_FIELD(InstalledHardwarePresent), 4640, 1},
    {VEL_FIELD(ReaderString7), 4641, 512},
    {VEL_FIELD(ReaderString7Present), 5153, 1},
    {VEL_FIELD(ReaderString4), 5154, 512},
    {VEL_FIELD(ReaderString4Present), 5666, 1},
    {VEL_FIELD(ControlFirmwareVersion0), 5667, 6},
    {VEL_FIELD(ControlFirmwareVersion0Present), 5673, 1},
    {VEL_FIELD(ControlFirmwareVersion1), 5674, 6},
    {VEL_FIELD(ControlFirmwareVersion1Present), 5680, 1},
    {VEL_FIELD(ControlFirmwareVersion2), 5681, 6},
    {VEL_FIELD(ControlFirmwareVersion2Present), 5687, 1},
    {VEL_FIELD(RadioFirmwareVersion0), 5688, 6},
    {VEL_FIELD(RadioFirmwareVersion0Present), 5694, 1},
    {VEL_FIELD(RadioFirmwareVersion1), 5695, 6},
    {VEL_FIELD(RadioFirmwareVersion1Present), 5701, 1},
    {VEL_FIELD(RadioFirmwareVersion2), 5702, 6},
    {VEL_FIELD(RadioFirmwareVersion2Present), 5708, 1},
    {VEL_FIELD(BluetoothFirmwareVersion), 5709, 14},
    {VEL_FIELD(BluetoothFirmwareVersionPresent), 5723, 1},
    {VEL_FIELD(HidSeSamFirmwareVersion), 5724, 6},
    {VEL_FIELD(HidSeSamFirmwareVersionPresent), 5730, 1},
    {VEL_FIELD(NxpSamFirmwareVersion), 5731, 6},
    {VEL_FIELD(NxpSamFirmwareVersionPresent), 5737, 1},
    {VEL_FIELD(FelicaSamFirmwareVersion), 5738, 6},
    {VEL_FIELD(FelicaSamFirmwareVersionPresent), 5744, 1},
    {VEL_FIELD(ProtocolType), 5745, 1},
    {VEL_FIELD(ReaderSupportsExtendedMode), 5746, 1},
    {VEL_FIELD(TransparentModeSupported), 5747, 1},
    {VEL_FIELD(ReaderSupportsReverseAllBytes), 5748, 1},
    {VEL_FIELD(ReaderSupportsAsciiExtended), 5749, 1},
    {VEL_FIELD(EnableTalvernMode), 5750, 1},
};

#undef VEL_FIELD

void PrintTo(ExpectedPlace const& field, std::ostream* os)
{
    PrintTo(field.actual, os);
}

class ReaderMetadataFieldTest : public ::testing::TestWithParam<ExpectedPlace> {};

TEST_P(ReaderMetadataFieldTest, SitsAtItsOffsetWithItsSize)
{
    ExpectedPlace const& field = GetParam();
    EXPECT_EQ(field.actual.offset, field.offset);
    EXPECT_EQ(field.actual.size, field.size);
}

// The field name becomes the test name, which works because the field names are unique and contain
// only letters and digits; GoogleTest rejects duplicates.
INSTANTIATE_TEST_SUITE_P(Fields, ReaderMetadataFieldTest, ::testing::ValuesIn(kFields),
                         [](::testing::TestParamInfo<ExpectedPlace> const& info) {
                             return std::string(info.param.actual.name);
                         });

TEST(ReaderMetadataStructTest, FieldsFollowEachOtherWithoutGapsToTheLastByte)
{
    size_t next = 0;
    for (ExpectedPlace const& field : kFields) {
        EXPECT_EQ(field.actual.offset, next) << field.actual.name;
        // The next row has to start where this one ends: 0 + 512 gives 512, then 512 + 1 gives
        // 513, and the last flag at 5750 ends at 5751.
        next = field.actual.offset + field.actual.size;
    }
    EXPECT_EQ(next, 5751u);
    EXPECT_EQ(sizeof(ReaderMetadataStruct), 5751u);
}

TEST(ReaderMetadataStructTest, IsPlainDataThatStartsAllZero)
{
    static_assert(std::is_trivially_copyable<ReaderMetadataStruct>::value, "copied whole to C callers");
    static_assert(std::is_standard_layout<ReaderMetadataStruct>::value, "shared with C");
    ReaderMetadataStruct const metadata{};
    // Prefilled with 0xFF, so zeros in the comparison can only have come from the record itself.
    std::vector<uint8_t> bytes(sizeof(metadata), 0xFF);
    std::memcpy(bytes.data(), &metadata, sizeof(metadata));
    EXPECT_EQ(bytes, std::vector<uint8_t>(5751, 0));
}

// The version and hardware fields are filled by copying the protocol
// library's records byte for byte; their sizes must stay in step.
TEST(ReaderMetadataStructTest, VersionAndHardwareFieldsHoldTheProtocolRecordsWhole)
{
    // Control and radio versions 1 and 2 are not compared here; the table holds them to the same
    // six bytes as version 0.
    EXPECT_EQ(sizeof(ReaderMetadataStruct::ControlFirmwareVersion0), sizeof(VelProtocol::MicrocontrollerFirmwareVersion));
    EXPECT_EQ(sizeof(ReaderMetadataStruct::RadioFirmwareVersion0), sizeof(VelProtocol::MicrocontrollerFirmwareVersion));
    EXPECT_EQ(sizeof(ReaderMetadataStruct::BluetoothFirmwareVersion), sizeof(VelProtocol::BluetoothFirmwareVersion));
    EXPECT_EQ(sizeof(ReaderMetadataStruct::HidSeSamFirmwareVersion), sizeof(VelProtocol::HidSeSamFirmwareVersion));
    EXPECT_EQ(sizeof(ReaderMetadataStruct::NxpSamFirmwareVersion), sizeof(VelProtocol::NxpSamFirmwareVersion));
    EXPECT_EQ(sizeof(ReaderMetadataStruct::FelicaSamFirmwareVersion), sizeof(VelProtocol::FelicaSamFirmwareVersion));
    EXPECT_EQ(sizeof(ReaderMetadataStruct::ModuleSupported), sizeof(::InstalledHardwareInformation::Supported));
    EXPECT_EQ(sizeof(ReaderMetadataStruct::ModuleInstalled), sizeof(::InstalledHardwareInformation::Installed));

    VelProtocol::BluetoothFirmwareVersion version;
    // Each byte of the values carries its position plus one on a little-endian machine, so
    // 0x04030201 lands as 01 02 03 04 and index 3 reads 0x04. VersionPart3 starts at byte 8 and
    // ModuleType is the last byte, 13.
    version.VersionPart1 = 0x04030201;
    version.VersionPart3 = 0x0C0B0A09;
    version.ModuleType = 0x0E;
    ReaderMetadataStruct metadata{};
    std::memcpy(metadata.BluetoothFirmwareVersion, &version, sizeof(version));
    EXPECT_EQ(metadata.BluetoothFirmwareVersion[0], 0x01);
    EXPECT_EQ(metadata.BluetoothFirmwareVersion[3], 0x04);
    EXPECT_EQ(metadata.BluetoothFirmwareVersion[8], 0x09);
    EXPECT_EQ(metadata.BluetoothFirmwareVersion[13], 0x0E);
    // Copying a version does not mark it as present; the flag is a separate byte behind the record
    // and has to be set on its own.
    EXPECT_FALSE(metadata.BluetoothFirmwareVersionPresent);
}

} // namespace
