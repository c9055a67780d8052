// Reader configurations through the reader: the flat record and the extended
// configuration written to and read from the simulated readers, the block 2
// capability bytes, the keystroking pre-check and the LED settings.

#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ReaderException.h"
#include "ReaderOperationsFixture.h"
#include "ReaderOperationsRig.h"
#include "commands/ReaderConfigurationBlock2.h"
#include "commands/ReaderConfigurationBlock3.h"
#include "reader/ReaderConfigurationConversion.h"

namespace {

using ReaderOperationsRig::Attached;
using ReaderOperationsRig::SimParamName;
using ReaderOperationsRig::ValidExtended;
using ReaderOperationsRig::Requests;
using ReaderOperationsRig::Sim;

using Block = std::array<uint8_t, 8>;

/// Gives every configuration of the FeatureReport reader the same block 2
/// capability flags, so that the metadata gathering takes them.
void SetBlock2Flags(Attached& attached, Block const& block2)
{
    // Overwrites block index 1 in every configuration of every location, so the flags found do not
    // depend on which one is read. The other blocks keep their contents. The tests call this
    // before Init(), because that is when the metadata is gathered.
    attached.rig.featureReport->WithState([&](VelTestSupport::SimulatedReaderState& s) {
        for (auto& location : s.locations) {
            for (auto& configuration : location) {
                configuration[1] = block2;
            }
        }
    });
    // The serial simulator holds a single set of blocks. Both simulators are changed whichever one
    // the test attached, so the helper needs no Sim argument.
    attached.rig.serial.Update([&](VelTestSupport::SimulatedSerialBinaryState& s) { s.blocks[1] = block2; });
}

/// A flat record that uses most fields, with values the reader stores exactly.
VelCommon::ReaderConfiguration RichFlat()
{
    VelCommon::ReaderConfiguration flat{};
    flat.SetFacDigitCount(5)
        .SetIdDigitCount(10)
        .SetTotalStripLeadingParityCount(20)
        .SetTotalStripTrailingParityCount(14)
        .SetIdBitCount(16)
        .SetExpectedBitCount(26)
        .SetIdAndFacDelimiter(':')
        .SetTerminationCharacter('\r')
        .SetEnforceExpectedBitCount(true)
        .SetUseIdAndFacDelimiter(true)
        .SetDisableKeystroking(true)
        .SetDataHoldTimeMs(12750)
        .SetLockOutTimeMs(500)
        .SetKeyPressTimeMs(1020)
        .SetKeyReleaseTimeMs(8)
        .SetUseLowercaseHex(true)
        .SetEnableRedLed(true)
        .SetEnableOemBeeper(true)
        .SetUseLeadingCharacters(true)
        .SetEnableBeepOnCardRead(true)
        .AddCardGoneCharacter('x')
        .AddLeadingCharacter('A')
        .AddTrailingCharacter('B')
        .SetUseFixedLengthId(true)
        .SetCfgRb3(7)
        .SetCfgRb4(9)
        .SetAzertyKeyboardShift(true)
        .SetDisableCardConfiguration(true)
        .SetCardType(0xE912)
        .SetHighPriorityCardType(true)
        .SetCarrowindCompatibilityCharacter('c')
        .SetCarrowindCharacterCount(2);
    return flat;
}

/// Compares the fields that travel to the reader and back: everything but the
/// legacy time-out (16-17), the reader's capability bytes (33-36) and the USB
/// boot flag (41).
void ExpectSameTransferredFields(VelCommon::ReaderConfiguration const& expected,
                                 VelCommon::ReaderConfiguration const& actual)
{
    // Works on raw byte copies, so the const arguments stay untouched and a mismatch in any field
    // is found without naming the fields one by one.
    uint8_t a[sizeof(expected)];
    uint8_t b[sizeof(actual)];
    std::memcpy(a, &expected, sizeof(a));
    std::memcpy(b, &actual, sizeof(b));
    // These are byte positions in the record, zeroed in both copies so that they compare equal. If
    // the record's layout changes, this list has to change with it.
    for (size_t offset : {16, 17, 33, 34, 35, 36, 41}) {
        a[offset] = b[offset] = 0;
    }
    // Collects all mismatches before the single expectation, so one failure shows every differing
    // byte. Stored digit counts of 5 and 3 at offset 0 would give " offset 0: 5 vs 3;". The int
    // casts make the bytes print as numbers instead of characters.
    std::ostringstream differences;
    for (size_t i = 0; i < sizeof(a); ++i) {
        if (a[i] != b[i]) {
            differences << " offset " << i << ": " << int(a[i]) << " vs " << int(b[i]) << ";";
        }
    }
    EXPECT_EQ(differences.str(), "");
}

// The parameter picks the simulated reader, so both transports must satisfy the same round trip.
class ConfigurationRoundTrip : public ::testing::TestWithParam<Sim> {};

TEST_P(ConfigurationRoundTrip, WhatIsWrittenReadsBackFieldByField)
{
    Attached attached(GetParam());
    // The reader reports reverse-all-bytes and Talvern mode.
    SetBlock2Flags(attached, ReaderTestRig::Block2WithFlags(1, 0, 0, 1));
    // Has to follow SetBlock2Flags: the capability flags used for the write and the read below are
    // the ones found here.
    attached.reader().Init();

    VelCommon::ReaderConfiguration const flat = RichFlat();
    // The third flag above is 0, so this reader does not offer the extended configuration, and an
    // untouched record is enough on both sides.
    VelCommon::ExtendedConfiguration const extended{};
    VelCommon::HashData const hash{};
    attached.reader().SetReaderConfiguration(1, flat, extended, hash);

    VelCommon::ReaderConfiguration back{};
    VelCommon::ExtendedConfiguration extendedBack{};
    attached.reader().GetReaderConfiguration(1, back, extendedBack);
    ExpectSameTransferredFields(flat, back);
    // The capability bytes are the reader's, whatever the host sent.
    EXPECT_EQ(back.ReaderSupportsReverseAllBytes, 1);
    EXPECT_EQ(back.ReaderSupportsAsciiExtended, 0);
    EXPECT_EQ(back.EnableTalvernMode, 1);
    // Without the extended configuration capability the record stays as it was.
    EXPECT_EQ(extendedBack, VelCommon::ExtendedConfiguration{});
}

INSTANTIATE_TEST_SUITE_P(Reader, ConfigurationRoundTrip, ::testing::Values(Sim::FeatureReport, Sim::SerialBinary),
                         SimParamName);

class FeatureReportConfiguration : public ReaderOperationsRig::FeatureReportTest {
protected:
    // Looks at location 0 as the simulator holds it, bypassing the reader under test. Indexes
    // start at zero, so block 1 here is the one decoded as ReaderConfigurationBlock2. The
    // configuration index is bounds-checked by at(), the block index is not.
    Block StoredBlock(size_t configuration, size_t block)
    {
        return device().GetState().locations[0].at(configuration)[block];
    }
};

TEST_F(FeatureReportConfiguration, TheBlock2CapabilityBytesSentAreTheMetadatas)
{
    // The helper's arguments are, in order, reverse all bytes, ASCII extended, extended mode and
    // Talvern mode. Here just ASCII extended is on.
    SetBlock2Flags(attached, ReaderTestRig::Block2WithFlags(0, 1, 0, 0));
    attached.reader().Init();
    VelCommon::ReaderConfiguration flat = RichFlat();
    // Claims the opposite of the metadata for all three flags: reverse and extended mode are on
    // here but 0 in the reader, ASCII extended is off here but 1 there. The stored values can
    // therefore match only if the host's claims were replaced.
    flat.SetReaderSupportsReverseAllBytes(true).SetReaderSupportsExtendedMode(true).SetReaderSupportsAsciiExtended(false);
    attached.reader().SetReaderConfiguration(2, flat, VelCommon::ExtendedConfiguration{}, VelCommon::HashData{});
    Block const block2 = StoredBlock(2, 1);
    VelProtocol::ReaderConfigurationBlock2 const decoded =
        VelProtocol::ReaderConfigurationBlock2::FromVector(std::vector<uint8_t>(block2.begin(), block2.end()));
    EXPECT_EQ(decoded.ReaderSupportsReverseAllBytes, 0);
    EXPECT_EQ(decoded.ReaderSupportsAsciiExtended, 1);
    EXPECT_EQ(decoded.ReaderSupportsExtendedMode, 0);
    EXPECT_EQ(decoded.EnableTalvernMode, 0);
    // A whole configuration counts as one write, however many blocks it is made of.
    EXPECT_EQ(device().GetState().writeConfigurationCount, 1u);
}

TEST_F(FeatureReportConfiguration, TheExtendedConfigurationTravelsWhenTheReaderHasIt)
{
    // Turns on extended mode, the capability that lets the extended configuration be sent and read
    // back.
    SetBlock2Flags(attached, ReaderTestRig::Block2WithFlags(0, 0, 1, 0));
    attached.reader().Init();
    VelCommon::ExtendedConfiguration const extended = ValidExtended();
    attached.reader().SetReaderConfiguration(0, RichFlat(), extended, VelCommon::HashData{});
    std::vector<uint8_t> const written = extended.ToVector();
    // Plain auto takes a copy, so begin() and end() below belong to the same image and not to two
    // separate GetState() results.
    auto const image = device().GetState().extendedConfiguration;
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.end()), written);

    VelCommon::ReaderConfiguration back{};
    VelCommon::ExtendedConfiguration extendedBack{};
    attached.reader().GetReaderConfiguration(0, back, extendedBack);
    EXPECT_EQ(extendedBack, extended);
}

TEST_F(FeatureReportConfiguration, AnInvalidExtendedHeaderIsSkippedAndTheBlocksAreStillStored)
{
    SetBlock2Flags(attached, ReaderTestRig::Block2WithFlags(0, 0, 1, 0));
    attached.reader().Init();
    // Kept for comparison after the write: a skipped extended configuration must leave the stored
    // image exactly as it was.
    auto const imageBefore = device().GetState().extendedConfiguration;
    VelCommon::ExtendedConfiguration extended = ValidExtended();
    // Spoils one header member of an otherwise valid record, so the skip can be put down to the
    // header alone. The reader does offer extended mode here, which rules out a missing capability
    // as the cause.
    extended.Header.MaxStorageSize = 15;
    Requests const sent = attached.Segment([&] {
        attached.reader().SetReaderConfiguration(1, RichFlat(), extended, VelCommon::HashData{});
    });
    EXPECT_EQ(device().GetState().extendedConfiguration, imageBefore);
    EXPECT_EQ(device().GetState().writeConfigurationCount, 1u);
    // Requests of the extended configuration begin with 0x85. Checking the traffic as well as the
    // stored image also catches a request that was sent but changed nothing.
    for (auto const& request : sent) {
        EXPECT_NE(request.at(0), 0x85) << "an extended configuration request was sent";
    }
    VelCommon::ReaderConfiguration back{};
    VelCommon::ExtendedConfiguration extendedBack{};
    attached.reader().GetReaderConfiguration(1, back, extendedBack);
    // The flat record must arrive complete even though the extended part was dropped, and the call
    // must not throw.
    ExpectSameTransferredFields(RichFlat(), back);
}

TEST_F(FeatureReportConfiguration, EnablingKeystrokingIsRefusedBeforeAnythingIsSentWhereTheReaderCannot)
{
    // A part number whose fourth character before its second dash is '2'.
    device().WithState([](VelTestSupport::SimulatedReaderState& s) { s.partNumber = "PN-2000-01"; });
    // The part number has to be in place before the profile is built. In "PN-2000-01" the second
    // dash is at index 7, so the deciding character is the one at index 3, a '2'.
    attached.reader().Init();
    VelCommon::ReaderConfiguration flat = RichFlat();
    flat.SetDisableKeystroking(false);
    Requests sent;
    try {
        sent = attached.Segment([&] {
            attached.reader().SetReaderConfiguration(0, flat, VelCommon::ExtendedConfiguration{},
                                                     VelCommon::HashData{});
        });
        FAIL() << "keystroking was enabled";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage(), "Cannot enable keystroking on this reader. The reader does not support keystroking "
                                  "(READER_CAPABILITY_KEYSTROKING).");
        EXPECT_EQ(e.GetFile(), "Reader");
        // The origin is compared literally, so changing the file name, line or function that the
        // exception carries breaks this test.
        EXPECT_EQ(e.GetLine(), 343);
        EXPECT_EQ(e.GetFunction(), "SetReaderConfiguration");
    }
    EXPECT_TRUE(sent.empty());
    // The same record with keystroking off goes through, which shows that the refusal hangs on
    // this one field and leaves the reader usable.
    flat.SetDisableKeystroking(true);
    EXPECT_NO_THROW(attached.reader().SetReaderConfiguration(0, flat, VelCommon::ExtendedConfiguration{},
                                                             VelCommon::HashData{}));
}

TEST_F(FeatureReportConfiguration, TheKeystrokingPreCheckNeedsAProfile)
{
    // Init() is left out on purpose, so there is no capability profile when the write is
    // attempted.
    VelCommon::ReaderConfiguration flat{};
    try {
        attached.reader().SetReaderConfiguration(0, flat, VelCommon::ExtendedConfiguration{}, VelCommon::HashData{});
        FAIL() << "written before Init";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage(), "Reader capability profile not initialized. Call Init() first.");
        EXPECT_EQ(e.GetLine(), 120);
    }
    // An empty log shows that the missing profile is noticed before any request goes out.
    EXPECT_TRUE(attached.Log().empty());
}

TEST_F(FeatureReportConfiguration, AFailedReadLeavesBothRecordsUnchanged)
{
    // Without the extended mode flag the read would not ask for the extended image, and the fault
    // set below would not be met.
    SetBlock2Flags(attached, ReaderTestRig::Block2WithFlags(0, 0, 1, 0));
    attached.reader().Init();
    // The extended image read fails after the blocks were read.
    device().AddFault(VelTestSupport::SimulatedFault::NoReply({0x85}));
    VelCommon::ReaderConfiguration flat{};
    // Gives the record a recognisable value, so clearing it is noticed as well as overwriting it
    // with the blocks already read. The extended record starts from valid contents for the same
    // reason.
    flat.SetFacDigitCount(3);
    VelCommon::ReaderConfiguration const flatBefore = flat;
    VelCommon::ExtendedConfiguration extended = ValidExtended();
    VelCommon::ExtendedConfiguration const extendedBefore = extended;
    EXPECT_THROW(attached.reader().GetReaderConfiguration(0, flat, extended), Vel::ReaderException);
    // Comparing the raw bytes covers the whole flat record, including fields this test does not
    // set.
    EXPECT_EQ(std::memcmp(&flat, &flatBefore, sizeof(flat)), 0);
    EXPECT_EQ(extended, extendedBefore);
}

TEST_F(FeatureReportConfiguration, AValueTheFlatRecordRefusesEndsTheRead)
{
    attached.reader().Init();
    // Changes byte 0 of block index 0 in configuration 0 of location 0, which carries the facility
    // digit count. It is set after Init(), so the bad value is met by the configuration read
    // itself.
    device().WithState([](VelTestSupport::SimulatedReaderState& s) { s.locations[0][0][0][0] = 27; });
    VelCommon::ReaderConfiguration flat{};
    VelCommon::ExtendedConfiguration extended{};
    // ReaderException derives from OrvantaException, so its handler must come first. With the
    // order swapped, a reader failure would land in the general handler and the distinction tested
    // here would be lost.
    try {
        attached.reader().GetReaderConfiguration(0, flat, extended);
        FAIL() << "a digit count of 27 was accepted";
    } catch (Vel::ReaderException const&) {
        FAIL() << "reported as a reader failure";
    } catch (OrvantaException const& e) {
        EXPECT_NE(e.GetMessage().find("FacDigitCount"), std::string::npos) << e.GetMessage();
    }
}

// ---- LED settings -------------------------------------------------------------------------------

struct LedCase {
    // Also becomes the suffix of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    char const* name;
    Block block3; // as the reader holds it
    // Mode comes first and Enabled second, so {2, 1} means mode 2, enabled.
    Vel::LedConfiguration written;
    uint8_t softwareControl, red, green; // stored afterwards
};

// Makes GoogleTest show the case name in its messages instead of a dump of the struct's bytes.
void PrintTo(LedCase const& c, std::ostream* os) { *os << c.name; }

VelProtocol::ReaderConfigurationBlock3 Decode3(Block const& bytes)
{
    return VelProtocol::ReaderConfigurationBlock3::FromVector(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Builds a raw block through the protocol's own encoder, so the cases can be written as four
// flags. Members not set here keep their value-initialised state. The copy takes the first 8 bytes
// and needs ToVector() to return at least that many.
Block Encode3(uint8_t softwareControl, uint8_t red, uint8_t green, uint8_t beep)
{
    VelProtocol::ReaderConfigurationBlock3 block{};
    block.EnabledSoftwareControlledLed = softwareControl;
    block.EnableRedLed = red;
    block.EnableGreenLed = green;
    block.EnableBeepOnCardRead = beep;
    std::vector<uint8_t> const bytes = block.ToVector();
    Block out{};
    std::copy(bytes.begin(), bytes.begin() + 8, out.begin());
    return out;
}

class LedSettings : public ::testing::TestWithParam<LedCase> {};

TEST_P(LedSettings, WriteChangesOnlyTheLedMembers)
{
    LedCase const& c = GetParam();
    Attached attached(Sim::FeatureReport);
    // Prepares configuration 2 of location 0, the one addressed by SetLedConfiguration(2, ...)
    // below. The second 2 is the zero-based index of block 3.
    attached.rig.featureReport->WithState(
        [&](VelTestSupport::SimulatedReaderState& s) { s.locations[0][2][2] = c.block3; });
    attached.reader().Init();
    attached.reader().SetLedConfiguration(2, c.written);
    VelProtocol::ReaderConfigurationBlock3 const stored =
        Decode3(attached.rig.featureReport->GetState().locations[0][2][2]);
    EXPECT_EQ(stored.EnabledSoftwareControlledLed, c.softwareControl);
    EXPECT_EQ(stored.EnableRedLed, c.red);
    EXPECT_EQ(stored.EnableGreenLed, c.green);
    // The beep flag shares the block with the LED members. It survives only if the write starts
    // from the block the reader already holds.
    EXPECT_EQ(stored.EnableBeepOnCardRead, Decode3(c.block3).EnableBeepOnCardRead);
    EXPECT_EQ(attached.rig.featureReport->GetState().writeConfigurationCount, 1u);

    // Starts from values that none of the cases expects, so a read that leaves a member unfilled
    // is noticed.
    Vel::LedConfiguration back{9, 9};
    attached.reader().GetLedConfiguration(2, back);
    Vel::LedConfiguration const expected = Vel::ToLedConfiguration(stored);
    EXPECT_EQ(back.Mode, expected.Mode);
    EXPECT_EQ(back.Enabled, expected.Enabled);
}

// RedOnly: mode 2 sets red and clears the green that was on, giving 1, 1, 0. BothOn: mode 4 gives
// 1, 1, 1. With Enabled 0, only software control is cleared: mode 3 is ignored and red stays on,
// giving 0, 1, 0. Mode 0 turns software control on but keeps the stored LEDs, giving 1, 0, 1.
INSTANTIATE_TEST_SUITE_P(Reader, LedSettings,
                         ::testing::Values(LedCase{"RedOnly", Encode3(0, 0, 1, 1), {2, 1}, 1, 1, 0},
                                           LedCase{"BothOn", Encode3(0, 0, 0, 0), {4, 1}, 1, 1, 1},
                                           LedCase{"DisabledKeepsLeds", Encode3(1, 1, 0, 1), {3, 0}, 0, 1, 0},
                                           LedCase{"ModeZeroKeepsLeds", Encode3(0, 0, 1, 0), {0, 1}, 1, 0, 1}),
                         [](::testing::TestParamInfo<LedCase> const& info) { return std::string(info.param.name); });

// With software control off, the read reports mode 0 and disabled although both LED members are
// set in the block. The starting 7s show that both values are really written.
TEST_F(FeatureReportConfiguration, ReadLedSettingsOffWhateverTheLedsHold)
{
    device().WithState([](VelTestSupport::SimulatedReaderState& s) { s.locations[0][1][2] = Encode3(0, 1, 1, 0); });
    attached.reader().Init();
    Vel::LedConfiguration led{7, 7};
    attached.reader().GetLedConfiguration(1, led);
    EXPECT_EQ(led.Mode, 0);
    EXPECT_EQ(led.Enabled, 0);
}

TEST_F(FeatureReportConfiguration, AFailedLedReadSendsNoWrite)
{
    attached.reader().Init();
    // Drops the reply to the block read, whose request begins with 0x82. Writing LED settings
    // needs that read first, since the other members of the block have to be kept.
    device().AddFault(VelTestSupport::SimulatedFault::NoReply({0x82}));
    Requests const sent = attached.Segment([&] {
        // The exception is caught inside the lambda, so the segment ends normally and returns the
        // requests that were sent.
        EXPECT_THROW(attached.reader().SetLedConfiguration(0, Vel::LedConfiguration{4, 1}), Vel::ReaderException);
    });
    // The select and the block read, nothing after them.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].at(0), 0x82);
    EXPECT_EQ(device().GetState().writeConfigurationCount, 0u);
}

// ---- Log lines ----------------------------------------------------------------------------------

TEST(ConfigurationLogLines, AnInvalidExtendedHeaderIsSkippedWithItsWarning)
{
    // Runs in a child process, which gets its own log level through the environment and whose
    // output can be captured and searched.
    auto const result = VelTestSupport::RunChild(VelTestSupport::TestProgramPath("reader_operations_child"),
                                                 {"extended-skip"}, {{"VEL_LOG_LEVEL", "warn"}}, ".");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("[READER] Extended configuration skipped due to invalid data.\n"), std::string::npos)
        << result.out;
    // Besides the warning, the child reports the write as stored: dropping the extended part does
    // not stop the blocks.
    EXPECT_NE(result.out.find("stored: 1\n"), std::string::npos) << result.out;
}

TEST(ConfigurationLogLines, TheKeystrokingRefusalLogsNoFrameLine)
{
    // Trace level is needed here, so that a frame line logged by the refused call would show up in
    // the output.
    auto const result = VelTestSupport::RunChild(VelTestSupport::TestProgramPath("reader_operations_child"),
                                                 {"keystroking-refused"}, {{"VEL_LOG_LEVEL", "trace"}}, ".");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    size_t const refused = result.out.find("refused: Cannot enable keystroking");
    ASSERT_NE(refused, std::string::npos) << result.out;
    size_t const frameLine = result.out.find("[READER] AbstractReader called SetReaderConfiguration\n");
    // Only the write that follows, which keeps keystroking off, runs its frame.
    ASSERT_NE(frameLine, std::string::npos) << result.out;
    // find() returns the first occurrence, so a frame line logged before the refusal would give a
    // smaller position and fail here.
    EXPECT_GT(frameLine, refused) << result.out;
}

} // namespace
