/*
 * Feeds raw reader replies to the static decoders of the firmware version records and compares the
 * resulting fields. Parameterised suites pair a reply with its expected fields, so a new reply
 * shape needs just a new table entry. FromVector takes replies that begin with 89 03 or 09 03,
 * while FromKly36Response takes a text reply plus a module type from the caller. A further suite
 * hands the decoders replies one byte too short and pins the exception they raise. The last test
 * changes single bytes or fields and expects the records to compare unequal.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FirmwareVersions.h"
#include "commands/ProtocolException.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace VelProtocol;

// One reply and the fields expected from it. Byte 2 gives the kind, byte 3 the module and bytes 4
// to 7 the version; inOrder holds those four as sent and felica holds them reversed, because one
// reply is run through four decoders.
struct SixByteCase {
    char const* name;
    Bytes reply;
    std::array<uint8_t, 4> inOrder;
    std::array<uint8_t, 4> felica;
    uint8_t kind;
    uint8_t module;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// output instead of a dump of the struct's bytes.
void PrintTo(SixByteCase const& c, std::ostream* os) { *os << c.name; }

// A template because it reads the fields by name: a record type fits if it has VersionBytes,
// FirmwareKind and ModuleType. EXPECT rather than ASSERT lets one run report each field that
// differs.
template <class Record>
void ExpectRecord(Record const& record, std::array<uint8_t, 4> const& version, uint8_t kind, uint8_t module)
{
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(record.VersionBytes[i], version[i]) << "version byte " << i;
    }
    EXPECT_EQ(record.FirmwareKind, kind);
    EXPECT_EQ(record.ModuleType, module);
}

class SixByteVersionTest : public ::testing::TestWithParam<SixByteCase> {};

// The same reply goes to four decoders whatever its kind byte says, so a decoder must copy the
// kind and not compare it with its own type. The Control reply with kind 0, for example, has to
// decode as a FeliCa record too.
TEST_P(SixByteVersionTest, DecodesSelectorModuleAndVersionBytes)
{
    SixByteCase const& c = GetParam();

    ExpectRecord(MicrocontrollerFirmwareVersion::FromVector(c.reply), c.inOrder, c.kind, c.module);
    ExpectRecord(NxpSamFirmwareVersion::FromVector(c.reply), c.inOrder, c.kind, c.module);
    ExpectRecord(HidSeSamFirmwareVersion::FromVector(c.reply), c.inOrder, c.kind, c.module);
    // The FeliCa module reports its version bytes the other way round.
    ExpectRecord(FelicaSamFirmwareVersion::FromVector(c.reply), c.felica, c.kind, c.module);
}

// The Radio entry mixes 0x00, 0x7F and 0xFF so that a swapped position or a sign extension shows
// up. Reversed for FeliCa, 0A FF 00 7F becomes 7F 00 FF 0A.
INSTANTIATE_TEST_SUITE_P(
    FeatureReportReplies, SixByteVersionTest,
    ::testing::Values(
        SixByteCase{"Control", {0x89, 0x03, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04}, {1, 2, 3, 4}, {4, 3, 2, 1}, 0, 2},
        SixByteCase{"Radio", {0x89, 0x03, 0x01, 0x00, 0x0A, 0xFF, 0x00, 0x7F}, {0x0A, 0xFF, 0x00, 0x7F},
                    {0x7F, 0x00, 0xFF, 0x0A}, 1, 0},
        SixByteCase{"FelicaSam", {0x89, 0x03, 0x04, 0x03, 0x01, 0x02, 0x03, 0x04}, {1, 2, 3, 4}, {4, 3, 2, 1}, 4, 3}),
    [](::testing::TestParamInfo<SixByteCase> const& info) { return std::string(info.param.name); });

// The SerialBinary reply has no 89 and ends in the status word; the same
// positions hold the same fields.
INSTANTIATE_TEST_SUITE_P(
    SerialBinaryReplies, SixByteVersionTest,
    ::testing::Values(SixByteCase{"Control", {0x09, 0x03, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04, 0x90, 0x00},
                                  {1, 2, 3, 4}, {4, 3, 2, 1}, 0, 2},
                      SixByteCase{"Radio", {0x09, 0x03, 0x01, 0x05, 0xC0, 0x00, 0x11, 0x22, 0x90, 0x00},
                                  {0xC0, 0x00, 0x11, 0x22}, {0x22, 0x11, 0x00, 0xC0}, 1, 5}),
    [](::testing::TestParamInfo<SixByteCase> const& info) { return std::string(info.param.name); });

// A plain TEST may share the suite name because the parameterised suites are registered under
// their instantiation prefix.
TEST(SixByteVersionTest, FeatureReportAndSerialBinaryFormsGiveTheSameRecord)
{
    // The two replies differ in byte 0 and in the trailing 90 00. Equality therefore shows that
    // neither reaches the record.
    EXPECT_EQ(MicrocontrollerFirmwareVersion::FromVector({0x09, 0x03, 0x00, 0x02, 1, 2, 3, 4, 0x90, 0x00}),
              MicrocontrollerFirmwareVersion::FromVector({0x89, 0x03, 0x00, 0x02, 1, 2, 3, 4}));
}

// Part 1 is byte 4, part 2 is byte 5, and part 3 joins bytes 6 and 7 with the high byte first.
// Kind and module sit at bytes 2 and 3, as in the six-byte replies.
struct BluetoothCase {
    char const* name;
    Bytes reply;
    uint32_t part1;
    uint32_t part2;
    uint32_t part3;
    uint8_t kind;
    uint8_t module;
};

void PrintTo(BluetoothCase const& c, std::ostream* os) { *os << c.name; }

class BluetoothVersionTest : public ::testing::TestWithParam<BluetoothCase> {};

TEST_P(BluetoothVersionTest, DecodesFeatureReportReply)
{
    BluetoothCase const& c = GetParam();

    auto const version = BluetoothFirmwareVersion::FromVector(c.reply);

    // Brace initialisation refuses narrowing, so these comparisons compile only while the record's
    // parts convert to uint32_t without possible loss.
    EXPECT_EQ(uint32_t{version.VersionPart1}, c.part1);
    EXPECT_EQ(uint32_t{version.VersionPart2}, c.part2);
    EXPECT_EQ(uint32_t{version.VersionPart3}, c.part3);
    EXPECT_EQ(version.FirmwareKind, c.kind);
    EXPECT_EQ(version.ModuleType, c.module);
}

// In Sample, 01 2C gives 1 * 256 + 44 = 300. In HighBytes, FF 01 gives 255 * 256 + 1 = 65281, a
// value that a swapped byte order would turn into 511.
INSTANTIATE_TEST_SUITE_P(
    Replies, BluetoothVersionTest,
    ::testing::Values(BluetoothCase{"Sample", {0x89, 0x03, 0x02, 0x05, 0x01, 0x02, 0x01, 0x2C}, 1, 2, 300, 2, 5},
                      // Byte 6 is the high byte of part 3.
                      BluetoothCase{"HighBytes", {0x89, 0x03, 0x02, 0x00, 0xFF, 0x80, 0xFF, 0x01}, 255, 128, 65281,
                                    2, 0}),
    [](::testing::TestParamInfo<BluetoothCase> const& info) { return std::string(info.param.name); });

// The reply is kept as text because the decoder works on character codes. The module is listed
// separately, since it is an argument of the call and not part of the reply.
struct Kly36Case {
    char const* name;
    std::string reply;
    uint8_t module;
    uint32_t part1;
    uint32_t part2;
};

void PrintTo(Kly36Case const& c, std::ostream* os) { *os << c.name; }

class Kly36BluetoothVersionTest : public ::testing::TestWithParam<Kly36Case> {};

// Characters 5 to 8 form part 1 and characters 9 to 12 form part 2. "0102" becomes 0x30313032, not
// 102, because '0' is 0x30 and '1' is 0x31.
TEST_P(Kly36BluetoothVersionTest, TakesCharacterCodesAsBigEndianNumbers)
{
    Kly36Case const& c = GetParam();
    Bytes const reply(c.reply.begin(), c.reply.end());

    auto const version =
        BluetoothFirmwareVersion::FromKly36Response(reply, static_cast<FirmwareVersionModuleType>(c.module));

    EXPECT_EQ(uint32_t{version.VersionPart1}, c.part1);
    EXPECT_EQ(uint32_t{version.VersionPart2}, c.part2);
    // This reply form has no third part and no kind byte: the decoder sets part 3 to 0 and the
    // kind to 2 for whatever text arrives.
    EXPECT_EQ(uint32_t{version.VersionPart3}, 0u);
    EXPECT_EQ(version.FirmwareKind, 2);
    EXPECT_EQ(version.ModuleType, c.module);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Kly36BluetoothVersionTest,
    ::testing::Values(Kly36Case{"Digits", "RSX05010203040000000000\r", 0, 0x30313032, 0x30333034},
                      Kly36Case{"Letters", "RSX05ABCDwxyz0000000000\r", 7, 0x41424344, 0x7778797A},
                      // Exactly the 13 characters the decoder reads.
                      Kly36Case{"ShortestReply", "RSX0512345678", 1, 0x31323334, 0x35363738}),
    [](::testing::TestParamInfo<Kly36Case> const& info) { return std::string(info.param.name); });

// A reply one byte shorter than what a decoder reads is refused, never read past.
struct ShortReplyCase {
    char const* name;
    char const* record;
    char const* function;
    // The smallest length the decoder accepts. The test derives both the refused length, one less,
    // and the accepted length from it.
    size_t needed;
    // A plain function pointer suffices because the lambdas in the table capture nothing. The
    // second argument is the command name that the decoder puts in front of its message.
    void (*decode)(Bytes const&, std::string const&);
};

void PrintTo(ShortReplyCase const& c, std::ostream* os) { *os << c.name; }

ShortReplyCase const kShortReplyCases[] = {
    {"Microcontroller", "MicrocontrollerFirmwareVersion", "FromVector", 8,
     [](Bytes const& r, std::string const& n) { MicrocontrollerFirmwareVersion::FromVector(r, n); }},
    {"NxpSam", "NxpSamFirmwareVersion", "FromVector", 8,
     [](Bytes const& r, std::string const& n) { NxpSamFirmwareVersion::FromVector(r, n); }},
    {"HidSeSam", "HidSeSamFirmwareVersion", "FromVector", 8,
     [](Bytes const& r, std::string const& n) { HidSeSamFirmwareVersion::FromVector(r, n); }},
    {"FelicaSam", "FelicaSamFirmwareVersion", "FromVector", 8,
     [](Bytes const& r, std::string const& n) { FelicaSamFirmwareVersion::FromVector(r, n); }},
    {"Bluetooth", "BluetoothFirmwareVersion", "FromVector", 8,
     [](Bytes const& r, std::string const& n) { BluetoothFirmwareVersion::FromVector(r, n); }},
    {"BluetoothKly36", "BluetoothFirmwareVersion", "FromKly36Response", 13,
     [](Bytes const& r, std::string const& n) {
         BluetoothFirmwareVersion::FromKly36Response(r, FirmwareVersionModuleType::Module0, n);
     }},
};

class ShortVersionReplyTest : public ::testing::TestWithParam<ShortReplyCase> {};

// For the Microcontroller entry the message must end in "reply of 7 bytes is too short for
// MicrocontrollerFirmwareVersion (8 bytes needed)". The command name is the same for each entry,
// which shows that it comes from the argument and not from the record.
TEST_P(ShortVersionReplyTest, IsRefusedNamingTheCommand)
{
    ShortReplyCase const& c = GetParam();
    try {
        c.decode(Bytes(c.needed - 1, 0x30), "GetBluetoothFirmwareVersionWithKly36Protocol");
        FAIL() << "a short reply must not be decoded";
    } catch (ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(), "GetBluetoothFirmwareVersionWithKly36Protocol: reply of " +
                                      std::to_string(c.needed - 1) + " bytes is too short for " + c.record + " (" +
                                      std::to_string(c.needed) + " bytes needed)");
        EXPECT_EQ(e.GetFile(), "FirmwareVersions");
        EXPECT_EQ(e.GetFunction(), c.function);
    }
    EXPECT_THROW(c.decode(Bytes{}, ""), ProtocolException);
    // With exactly the needed length, a reply of nothing but 0x30 decodes. The decoders thus test
    // the length and not the leading bytes; checking the head is left to the caller.
    EXPECT_NO_THROW(c.decode(Bytes(c.needed, 0x30), ""));
}

INSTANTIATE_TEST_SUITE_P(Decoders, ShortVersionReplyTest, ::testing::ValuesIn(kShortReplyCases),
                         [](::testing::TestParamInfo<ShortReplyCase> const& info) {
                             return std::string(info.param.name);
                         });

TEST(FirmwareVersionEqualityTest, EveryFieldCounts)
{
    Bytes const reply{0x89, 0x03, 0x00, 0x02, 1, 2, 3, 4};
    auto const base = MicrocontrollerFirmwareVersion::FromVector(reply);
    // Starts at 2 because bytes 0 and 1 do not enter the record. Bytes 2 to 7 are the kind, the
    // module and the four version bytes.
    for (size_t i = 2; i < reply.size(); ++i) {
        Bytes changed = reply;
        // Flipping the lowest bit guarantees a different value whatever the byte was; the kind
        // goes from 0 to 1 and the module from 2 to 3.
        changed[i] ^= 0x01;
        EXPECT_NE(MicrocontrollerFirmwareVersion::FromVector(changed), base) << "reply byte " << i;
        EXPECT_NE(FelicaSamFirmwareVersion::FromVector(changed), FelicaSamFirmwareVersion::FromVector(reply));
        EXPECT_NE(NxpSamFirmwareVersion::FromVector(changed), NxpSamFirmwareVersion::FromVector(reply));
        EXPECT_NE(HidSeSamFirmwareVersion::FromVector(changed), HidSeSamFirmwareVersion::FromVector(reply));
    }
    EXPECT_EQ(MicrocontrollerFirmwareVersion::FromVector(reply), base);

    // The last two bytes, 1 and 44, make part 3 equal 300, so the 301 assigned below is the
    // nearest different value. Restoring the copy before the next change keeps the difference to
    // one field at a time.
    BluetoothFirmwareVersion const bluetooth = BluetoothFirmwareVersion::FromVector({0x89, 0x03, 0x02, 5, 1, 2, 1, 44});
    BluetoothFirmwareVersion other = bluetooth;
    EXPECT_EQ(other, bluetooth);
    other.ModuleType = 6;
    EXPECT_NE(other, bluetooth);
    other = bluetooth;
    other.VersionPart3 = 301;
    EXPECT_NE(other, bluetooth);
    other = bluetooth;
    other.FirmwareKind = 0;
    EXPECT_NE(other, bluetooth);
}

} // namespace
