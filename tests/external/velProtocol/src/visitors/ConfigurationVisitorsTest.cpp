// Configuration visitors beyond the shared tables: the Kly36 copy directions,
// the record checks of the extended configuration write, and what the readers
// hold after a write.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConfigurationVisitorSamples.h"
#include "OrvantaException.h"
#include "VisitorTables.h"
#include "visitors/CopyConfigurationVisitor.h"
#include "visitors/GetActiveConfigurationVisitor.h"
#include "visitors/GetConfigurationBlock1Visitor.h"
#include "visitors/GetConfigurationBlock2Visitor.h"
#include "visitors/GetConfigurationBlock3Visitor.h"
#include "visitors/GetConfigurationBlock4Visitor.h"
#include "visitors/GetConfigurationBlock5Visitor.h"
#include "visitors/GetExtendedConfigurationVisitor.h"
#include "visitors/SetConfigurationBlock1Visitor.h"
#include "visitors/SetConfigurationBlock2Visitor.h"
#include "visitors/SetConfigurationBlock3Visitor.h"
#include "visitors/SetConfigurationBlock4Visitor.h"
#include "visitors/SetConfigurationBlock5Visitor.h"
#include "visitors/SetExtendedConfigurationVisitor.h"
#include "visitors/WriteConfigurationVisitor.h"

namespace {

using namespace ConfigurationVisitorSamples;
using VelProtocol::ConfigurationLocation;
using VisitorTables::Proto;
using VisitorTables::Rig;
using Bytes = std::vector<uint8_t>;

// --- Kly36 copy directions ----------------------------------------------------------

TEST(Kly36Copy, AKnownDirectionIsSentWithItsLetterAndConfirmed)
{
    struct Direction {
        ConfigurationLocation source, destination;
        // The letter that the simulated reader is expected to record for this pair.
        char letter;
    };
    for (Direction d : {Direction{ConfigurationLocation::Stored2, ConfigurationLocation::Working, 'D'},
                        Direction{ConfigurationLocation::Stored1, ConfigurationLocation::Working, 'R'},
                        Direction{ConfigurationLocation::Working, ConfigurationLocation::Stored1, 'W'}}) {
        SCOPED_TRACE(d.letter);
        // A fresh rig for each direction keeps the letters of earlier rounds out of the recorded
        // copies.
        Rig rig(Proto::Kly36);
        VelProtocol::CopyConfigurationVisitor visitor(d.source, d.destination, 0, 0);
        rig.Run(visitor);
        // Compares the whole record with a string of one letter, so a copy sent twice, such as
        // "DD", fails too.
        EXPECT_EQ(rig.kly36->Copies(), std::string(1, d.letter));
    }
}

TEST(Kly36Copy, APairTheRulesAllowButTheReaderLacksFailsBeforeSending)
{
    Rig rig(Proto::Kly36);
    // The SerialBinary protocol carries out this same pair, so the refusal comes from the Kly36
    // side and not from the visitor's general rules on locations.
    VelProtocol::CopyConfigurationVisitor visitor(ConfigurationLocation::Stored1, ConfigurationLocation::Stored2, 0, 0);
    try {
        rig.Run(visitor);
        // FAIL returns from the test at once, so the check on the transport below is reached only
        // after the expected exception.
        FAIL() << "no exception";
    } catch (std::invalid_argument const& e) {
        EXPECT_STREQ(e.what(), "Invalid source and destination combination");
    }
    // An empty call list proves that the pair was refused before any traffic, leaving the reader
    // untouched.
    EXPECT_TRUE(rig.transport.Calls().empty());
}

// --- record checks of the extended configuration write ---------------------------

struct RecordCheckCase {
    std::string name;
    VelCommon::ExtendedConfiguration configuration;
    VelCommon::HashData hash;
    std::string message;
    // Expected result of GetFile on the exception. It tells which check threw, for example a
    // record's own check or one made by the visitor.
    std::string file;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case name in place of
// the raw bytes of the structure.
void PrintTo(RecordCheckCase const& c, std::ostream* os) { *os << c.name; }

// Each case starts from a valid sample and spoils one or more members. Where two are spoiled, the
// expected message belongs to the check that runs first, so the cases pin down the order of the
// checks as well as their texts.
std::vector<RecordCheckCase> RecordCheckCases()
{
    std::vector<RecordCheckCase> cases;
    // The configuration is taken by value, so each case keeps its own copy and the shared variable
    // c can be changed for the next one.
    auto add = [&](std::string name, VelCommon::ExtendedConfiguration c, std::string message, std::string file,
                   VelCommon::HashData hash = NoHash()) {
        cases.push_back({std::move(name), c, hash, std::move(message), std::move(file)});
    };
    VelCommon::HashData badHash = NoHash();
    // This wrong state is always paired with an earlier error, and no case expects a message about
    // the hash. If the hash were checked sooner, those cases would fail.
    badHash.EnhanceSecurityFirmwareState = 5;

    VelCommon::ExtendedConfiguration c = Configuration(1, {1});
    c.Header.Version = 0;
    add("HeaderVersionZero", c, "FieldSeparator Structure Version value must be greater than 0",
        "FieldSeparatorDataHeader");
    // The header comes first, before the hash data that is also wrong.
    add("HeaderBeforeHash", c, "FieldSeparator Structure Version value must be greater than 0",
        "FieldSeparatorDataHeader", badHash);

    c = Configuration(1, {1});
    // One above the only accepted value, so a check that merely asked for at least 16 would let it
    // through.
    c.Header.MaxStorageSize = 17;
    add("StorageSizeOtherThan16", c, "Max storage size value must be equal to 16", "FieldSeparatorDataHeader");

    c = Configuration(2, {});
    // The error sits in the second entry while the first is valid, so a check that stopped after
    // one entry would miss it.
    c.FieldEntries[1].ConversionType = 4;
    add("FieldConversionType", c, "Invalid Conversion Type value was specified", "FieldEntry");

    c = Configuration(2, {});
    c.FieldEntries[1].ConversionType = 4;
    // The first entry starts at bit 0, so its sum is 0 + 200 = 200, far above 36. The visitor
    // makes this check, not the entry's record, as the expected file shows.
    c.FieldEntries[0].BitCountOfField = 200;
    // Entries in order: the first entry's bit sum before the second's record.
    add("FirstFieldSumBeforeSecondRecord", c,
        "Sum of BitCountOfField and StartingBitPosition must be less than maximum bit count defined in Application Data",
        "SetExtendedConfigurationVisitor");

    c = Configuration(0, {1, 1});
    // The header counts two separators, so index 1 is in use, and 3 is just outside the accepted
    // sizes of 1 and 2.
    c.SeparatorEntries[1].CharacterSize = 3;
    add("SeparatorCharacterSize", c, "SeparatorEntry::CharacterSize setting must be between 1 and 2 inclusive",
        "OrvantaException");

    c = Configuration(0, {2});
    // 232 is the first value past the limit of 231. The separator has two characters, so the
    // spoiled one at index 1 is within its count.
    c.SeparatorEntries[0].characters[1].USBKeyScanCode = 232;
    add("SeparatorCharacterScanCode", c, "SeparatorCharacter::USBKeyScanCode setting must be between 0 and 231 inclusive",
        "OrvantaException");

    c = Configuration(1, {1});
    c.AppData.FieldDefinitionType = 6;
    add("ApplicationDataType", c, "Invalid Field Definition Type value was specified", "ApplicationData");
    // Application data before the hash data.
    add("ApplicationDataBeforeHash", c, "Invalid Field Definition Type value was specified", "ApplicationData",
        badHash);

    c = Configuration(1, {1});
    c.AppData.FieldDefinitionType = 6;
    c.Header.SeparatorEntryCount = 2; // the second separator is all zero and its offset 0, not 1
    // The first separator holds one character at offset 0, so the next must start at 0 + 1 = 1,
    // but Separator leaves the offset at 0. Its character size of 1 is within range, so the offset
    // is what fails. The message counts entries from 1, which makes index 1 entry 2.
    c.SeparatorEntries[1] = Separator(0, 1);
    add("SeparatorOffsetBeforeApplicationData", c, "ByteOffset specified for separator entry 2 is 0, which should be 1",
        "SetExtendedConfigurationVisitor");
    return cases;
}

class ExtendedConfigurationRecordChecks : public testing::TestWithParam<RecordCheckCase> {};

// Both protocols must report the same message and file for a case, since the checks do not depend
// on how the configuration would be sent.
TEST_P(ExtendedConfigurationRecordChecks, TheFirstFailingCheckSpeaksAndNothingIsSent)
{
    for (Proto proto : {Proto::FeatureReport, Proto::SerialBinary}) {
        SCOPED_TRACE(VisitorTables::ProtoName(proto));
        Rig rig(proto);
        VelProtocol::SetExtendedConfigurationVisitor visitor(GetParam().configuration, GetParam().hash);
        try {
            rig.Run(visitor);
            // Unlike FAIL, this records the failure and carries on, so the transport check and the
            // second protocol still run.
            ADD_FAILURE() << "no exception";
        } catch (OrvantaException const& e) {
            EXPECT_EQ(e.GetMessage(), GetParam().message);
            EXPECT_EQ(e.GetFile(), GetParam().file);
        }
        // The checks have to finish before the first frame; otherwise a rejected configuration
        // could leave the reader partly written.
        EXPECT_TRUE(rig.transport.Calls().empty());
    }
}

// The case names become parts of the test names, so they must be unique and made of characters
// GoogleTest accepts there, without spaces.
INSTANTIATE_TEST_SUITE_P(SetExtendedConfigurationVisitor, ExtendedConfigurationRecordChecks,
                         testing::ValuesIn(RecordCheckCases()),
                         [](testing::TestParamInfo<RecordCheckCase> const& info) { return info.param.name; });

// --- what the readers hold after a write ------------------------------------------

TEST(ExtendedConfigurationRoundTrip, WhatIsWrittenReadsBackOnBothProtocols)
{
    // Three fields start at bits 0, 8 and 16, and two separators of different lengths have offsets
    // 0 and 2, so entries that changed places would not compare equal.
    VelCommon::ExtendedConfiguration const written = Configuration(3, {2, 1});
    for (Proto proto : {Proto::FeatureReport, Proto::SerialBinary}) {
        SCOPED_TRACE(VisitorTables::ProtoName(proto));
        Rig rig(proto);
        VelProtocol::SetExtendedConfigurationVisitor write(written, NoHash());
        rig.Run(write);
        // Reading goes through the same rig as the write, so the result comes from what the
        // simulated reader kept.
        VelProtocol::GetExtendedConfigurationVisitor read;
        rig.Run(read);
        EXPECT_TRUE(read.GetResult() == written);
        // A fixed value next to the comparison of the whole: the second character of the first
        // separator is 0x04 + 1 = 0x05. It would catch an equality that overlooked the characters.
        EXPECT_EQ(read.GetResult().SeparatorEntries[0].characters[1].USBKeyScanCode, 0x05);
    }
}

TEST(ExtendedConfigurationHash, AnAllZeroFirstPartIsNotSentUnlessSecurityIsEnhanced)
{
    VelCommon::HashData hash = NoHash();
    for (uint8_t i = 0; i < 16; ++i) {
        // The bytes run from 0xA0 to 0xAF, all different, so a shifted or reordered part would be
        // noticed.
        hash.SecondHashPart[i] = static_cast<uint8_t>(0xA0 + i);
    }
    // Only the state differs between the rounds, so any difference in traffic is due to it.
    for (uint8_t state : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(state));
        hash.EnhanceSecurityFirmwareState = state;
        Rig rig(Proto::SerialBinary);
        VelProtocol::SetExtendedConfigurationVisitor visitor(Configuration(1, {1}), hash);
        rig.Run(visitor);
        auto const s = rig.serialBinary->Snapshot();
        EXPECT_EQ(s.secondHashPart, Bytes(hash.SecondHashPart, hash.SecondHashPart + 16));
        auto const frames = rig.serialBinary->Frames();
        // The first part costs one more frame: two are sent with state 0 and three with state 1.
        // The second part arrives in both rounds.
        EXPECT_EQ(frames.size(), state == 1 ? 3u : 2u);
        EXPECT_EQ(s.firstHashPart.empty(), state == 0);

        Rig usb(Proto::FeatureReport);
        VelProtocol::SetExtendedConfigurationVisitor usbVisitor(Configuration(1, {1}), hash);
        usb.Run(usbVisitor);
        // Feature reports are judged by the requests themselves: a request counts when its first
        // byte is 0x85, and its third byte tells the parts apart, 0x01 for the first and 0x11 for
        // the second.
        size_t firstPartHeaders = 0;
        size_t secondPartHeaders = 0;
        for (Bytes const& request : usb.featureReport->Requests()) {
            // The length is tested first so that a short request is passed over and never indexed
            // beyond its end.
            if (request.size() >= 3 && request[0] == 0x85 && request[2] == 0x01) {
                ++firstPartHeaders;
            }
            if (request.size() >= 3 && request[0] == 0x85 && request[2] == 0x11) {
                ++secondPartHeaders;
            }
        }
        EXPECT_EQ(firstPartHeaders, state == 1 ? 2u : 0u);
        // Each part that is sent shows two such requests, so state 0 gives counts of 0 and 2, and
        // state 1 gives 2 and 2.
        EXPECT_EQ(secondPartHeaders, 2u);
    }
}

// Set and Get are named by the caller and Block is deduced from the argument. Set must be
// constructible from the block, Get without arguments, and Get's result must be comparable with
// the block. Nothing ties the two visitors together, so the caller has to pass a matching pair.
template <class Set, class Get, class Block>
void ExpectBlockRoundTrip(Block const& block)
{
    for (Proto proto : {Proto::FeatureReport, Proto::SerialBinary}) {
        SCOPED_TRACE(VisitorTables::ProtoName(proto));
        // A new rig per protocol makes sure that the block read back was written in the same
        // round.
        Rig rig(proto);
        Set write(block);
        rig.Run(write);
        Get read;
        rig.Run(read);
        EXPECT_TRUE(read.GetResult() == block);
    }
}

TEST(ConfigurationBlockRoundTrip, EachBlockWrittenReadsBackUnchanged)
{
    using namespace VelProtocol;
    ExpectBlockRoundTrip<SetConfigurationBlock1Visitor, GetConfigurationBlock1Visitor>(Block1());
    ExpectBlockRoundTrip<SetConfigurationBlock2Visitor, GetConfigurationBlock2Visitor>(Block2());
    ExpectBlockRoundTrip<SetConfigurationBlock3Visitor, GetConfigurationBlock3Visitor>(Block3());
    ExpectBlockRoundTrip<SetConfigurationBlock4Visitor, GetConfigurationBlock4Visitor>(Block4());
    ExpectBlockRoundTrip<SetConfigurationBlock5Visitor, GetConfigurationBlock5Visitor>(Block5());
}

TEST(ActiveConfigurationRead, EachProtocolsByteOrderOfTheWordIsKept)
{
    Rig usb(Proto::FeatureReport);
    usb.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.activeConfiguration = 2;
        // The two bytes differ, so a reversed order would read as 0x3412 and fail.
        s.activeConfigurationWord = 0x1234;
        s.activeConfigurationLastByte = 9;
        return 0;
    });
    VelProtocol::GetActiveConfigurationVisitor usbRead;
    usb.Run(usbRead);
    EXPECT_EQ(usbRead.GetResult().FirstValue, 2);
    // The test does not set this count; 4 is what the result holds without any preparation.
    EXPECT_EQ(usbRead.GetResult().ConfigurationCount, 4);
    EXPECT_EQ(usbRead.GetResult().WordValue, 0x1234);
    EXPECT_EQ(usbRead.GetResult().LastValue, 9);

    Rig serial(Proto::SerialBinary);
    serial.serialBinary->Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
        s.activeConfiguration = 1;
        // Again two different bytes: read in the wrong order, this would come back as 0xEFBE.
        s.activeConfigurationValue = 0xBEEF;
        s.activeConfigurationLast = 3;
    });
    VelProtocol::GetActiveConfigurationVisitor serialRead;
    serial.Run(serialRead);
    EXPECT_EQ(serialRead.GetResult().FirstValue, 1);
    EXPECT_EQ(serialRead.GetResult().WordValue, 0xBEEF);
    EXPECT_EQ(serialRead.GetResult().LastValue, 3);
}

TEST(WriteConfiguration, SerialBinaryCarriesTheLuidFlagAndFeatureReportCommitsWithoutIt)
{
    for (uint8_t flag : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(flag));
        Rig serial(Proto::SerialBinary);
        VelProtocol::WriteConfigurationVisitor serialWrite(flag);
        serial.Run(serialWrite);
        // The flag given as 1 reaches the reader as 0x80, the top bit of the byte, while 0 stays
        // 0x00.
        EXPECT_EQ(serial.serialBinary->Snapshot().lastWriteConfigurationFlag, flag == 1 ? 0x80 : 0x00);

        Rig usb(Proto::FeatureReport);
        VelProtocol::WriteConfigurationVisitor usbWrite(flag);
        usb.Run(usbWrite);
        EXPECT_EQ(usb.featureReport->GetState().writeConfigurationCount, 1u);
        // The whole traffic is compared, not just its start: one frame of 0x90 and seven zero
        // bytes. It is the same in both rounds, so the flag leaves no trace on this protocol.
        EXPECT_EQ(usb.transport.TransmittedData(), (std::vector<Bytes>{Bytes{0x90, 0, 0, 0, 0, 0, 0, 0}}));
    }
}

} // namespace
