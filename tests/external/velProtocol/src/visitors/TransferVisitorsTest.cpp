// Transfer visitors end to end on the simulated readers: recorded waits,
// round trips through the reader's storage, and what reaches the wire.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RecordingTimeDelay.h"
#include "TestFiles.h"
#include "external/velProtocol/src/commands/TransferTestSupport.h"
#include "TransferVisitorSupport.h"
#include "VisitorTables.h"
#include "commands/ProtocolException.h"
#include "visitors/EnableBootloaderModeVisitor.h"
#include "visitors/GetBleBlobVisitor.h"
#include "visitors/GetBleConfigurationVisitor.h"
#include "visitors/GetBlobVisitor.h"
#include "visitors/GetCardAnalyzerDataVisitor.h"
#include "visitors/GetCardAnalyzerStatusVisitor.h"
#include "visitors/GetMifareWriterStatusVisitor.h"
#include "visitors/SetBleBlobVisitor.h"
#include "visitors/SetBleConfigurationVisitor.h"
#include "visitors/SetBlobVisitor.h"
#include "visitors/UpgradeFirmwareVisitor.h"

namespace {

using Bytes = std::vector<uint8_t>;
using VelTestSupport::CatchProtocol;
using VelTestSupport::MakeRecordingDelay;
using VelTestSupport::RecordingTimeDelay;
using VelTestSupport::SimulatedReaderState;
using VisitorTables::Proto;
using VisitorTables::Rig;

// --- Bootloader and firmware upgrade -----------------------------------------

class FirmwareUpgradeVisitorTest : public testing::Test {
protected:
    // Switches the simulated reader into its bootloader; returns the visitor's result.
    uint8_t EnterBootloader(VelProtocol::BootloaderModule module)
    {
        // The recording delay fills bootloaderWaits_ while the visitor is built, so that pointer
        // is null until this method has run. The visit goes through the shared rig_, which leaves
        // the simulated reader in bootloader state for an upgrade visitor run later in the same
        // test.
        VelProtocol::EnableBootloaderModeVisitor visitor(module, MakeRecordingDelay(bootloaderWaits_));
        rig_.Run(visitor);
        return visitor.GetResult();
    }

    // One rig serves both the bootloader switch and the upgrade. The upgrade therefore meets the
    // reader state left by the switch, and the transmissions of both commands collect in one list.
    Rig rig_{Proto::FeatureReport};
    VelTestSupport::TempDirectory dir_;
    std::shared_ptr<RecordingTimeDelay::Record> bootloaderWaits_;
    // Set only when a test passes it to MakeRecordingDelay for its upgrade visitor; dereferencing
    // it before that would be a null access.
    std::shared_ptr<RecordingTimeDelay::Record> upgradeWaits_;
};

TEST_F(FirmwareUpgradeVisitorTest, BootloaderModeWaitsThreeSecondsAndKeepsTheReturnByte)
{
    // The reply byte has to be in place before the visit, because the visitor picks up its result
    // during the run.
    rig_.featureReport->WithState([](SimulatedReaderState& s) { s.bootloaderReturnByte = 0x42; });
    EXPECT_EQ(EnterBootloader(VelProtocol::BootloaderModule::Module2), 0x42);
    std::vector<int> const waits = bootloaderWaits_->Waits();
    // This has to be fatal: front() on an empty vector is undefined, and all_of would hold
    // trivially with no waits at all.
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), 3000);
    EXPECT_TRUE(std::all_of(waits.begin(), waits.end(), [](int w) { return w == 3000; }));
    SimulatedReaderState const s = rig_.featureReport->GetState();
    EXPECT_TRUE(s.bootloaderActive);
    EXPECT_EQ(s.bootloaderModule, 2);
}

TEST_F(FirmwareUpgradeVisitorTest, AFirmwareFileIsFlashedRecordByRecordWithTheDelaysTheBootloaderAsks)
{
    // The delay is set before the reader enters its bootloader. The 25 comes back as the second
    // number of each wait pair expected at the end of the test.
    rig_.featureReport->WithState([](SimulatedReaderState& s) {
        s.bootloaderDelayClass = 'W';
        s.bootloaderDelayMs = 25;
    });
    EnterBootloader(VelProtocol::BootloaderModule::Module0);
    std::string const path = dir_.File("image.hex");
    VelTestSupport::WriteFileBytes(path, ":020010001122BB\n:0100120044A9\n:00000001FF\n");

    // Source kind 1 reads from the file path, so a null stream is fine here. Kind 0 is the one
    // that needs a stream.
    VelProtocol::UpgradeFirmwareVisitor visitor(nullptr, path, 1, MakeRecordingDelay(upgradeWaits_));
    rig_.Run(visitor);

    SimulatedReaderState const s = rig_.featureReport->GetState();
    // The end record counts as flashed too: two data records and the end record make three, though
    // only the data records add bytes to the image.
    EXPECT_EQ(s.flashedRecords.size(), 3u);
    EXPECT_TRUE(s.bootloaderEndRecordSeen);
    EXPECT_EQ(s.flashedImage.at(0x10), 0x11);
    EXPECT_EQ(s.flashedImage.at(0x11), 0x22);
    EXPECT_EQ(s.flashedImage.at(0x12), 0x44);
    // Three chunks for each of the three lines and for the empty line after
    // the last line feed, one for the empty read at the file's end; each
    // chunk's reply is read 2 ms after it and followed by the delay the
    // bootloader asked for.
    std::vector<int> expected;
    // Nine chunks for the lines, three for the empty line and one for the empty read make 13, so
    // the list holds 26 waits. Comparing the whole list checks their order as well as their
    // number.
    for (int chunk = 0; chunk < 13; ++chunk) {
        expected.insert(expected.end(), {2, 25});
    }
    EXPECT_EQ(upgradeWaits_->Waits(), expected);
}

TEST_F(FirmwareUpgradeVisitorTest, AByteStreamIsSentSevenBytesARecord)
{
    EnterBootloader(VelProtocol::BootloaderModule::Module0);
    // Two 7-byte records, each a data record of two bytes (at 0 and at 2).
    std::string const raw("\x02\x00\x00\x00\xAA\xBB\x99\x02\x00\x02\x00\xCC\xDD\x53", 14);
    // The raw bytes were built with an explicit length of 14 because they contain zeros; a plain C
    // string would end after the first 0x02. The wrapper keeps the stream alive during the visit,
    // and the empty file name goes unused with kind 0.
    TransferVisitorSupport::StreamUpgrade visitor(true, "", 0, raw);
    rig_.Run(visitor);

    SimulatedReaderState const s = rig_.featureReport->GetState();
    // Fatal, because the next line indexes the records. There are exactly two, as this stream
    // carries no end record.
    ASSERT_EQ(s.flashedRecords.size(), 2u);
    EXPECT_EQ(s.flashedRecords[0], Bytes({0x02, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0x99}));
    EXPECT_EQ(s.flashedImage.at(0), 0xAA);
    EXPECT_EQ(s.flashedImage.at(1), 0xBB);
    EXPECT_EQ(s.flashedImage.at(2), 0xCC);
    EXPECT_EQ(s.flashedImage.at(3), 0xDD);
    // Each record went out as its three chunks: 7 bytes, then two empty ones.
    auto const sent = rig_.transport.TransmittedData();
    // One transmission comes before the chunks, so they start at index 1. Two records of three
    // chunks each then need at least 1 + 2 * 3 = 7 entries.
    ASSERT_GE(sent.size(), 7u);
    // The first byte of a chunk is the number of bytes that follow it, so an empty chunk is a lone
    // zero.
    EXPECT_EQ(sent[1], Bytes({0x07, 0x02, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0x99}));
    EXPECT_EQ(sent[2], Bytes({0x00}));
    EXPECT_EQ(sent[3], Bytes({0x00}));
}

// One row of the bad image table. The pointers refer to string literals, so rows can be copied
// freely.
struct BadImage {
    // Doubles as the suffix of the test name, so it must be unique and hold only letters, digits
    // and underscores.
    char const* label;
    char const* content;
    char const* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadImage. Without it a failure would print the row as raw bytes.
void PrintTo(BadImage const& c, std::ostream* os) { *os << c.label; }

class BadFirmwareImageTest : public testing::TestWithParam<BadImage> {};

// A bad image anywhere in the file is found before the first chunk goes out,
// so the reader is never left with part of it.
TEST_P(BadFirmwareImageTest, IsRefusedBeforeAnyByteIsSent)
{
    Rig rig(Proto::FeatureReport);
    VelTestSupport::TempDirectory dir;
    std::string const path = dir.File("bad.hex");
    VelTestSupport::WriteFileBytes(path, GetParam().content);
    std::shared_ptr<RecordingTimeDelay::Record> waits;
    VelProtocol::UpgradeFirmwareVisitor visitor(nullptr, path, 1, MakeRecordingDelay(waits));
    auto const e = CatchProtocol([&] { rig.Run(visitor); });
    EXPECT_EQ(e.GetMessage(), GetParam().message);
    EXPECT_TRUE(rig.transport.Calls().empty());
    EXPECT_TRUE(waits->Waits().empty());
}

// Records are counted from one. In the first image the second line sums to 01 + 00 + 01 + 00 + 02
// = 4, which calls for 0xFC, but it ends in 0xFD. In the second image the count 0x11 announces 17
// data bytes; with four bytes before them and the check byte that makes 22, one over the limit.
INSTANTIATE_TEST_SUITE_P(Images, BadFirmwareImageTest,
                         testing::Values(BadImage{"BadCheckByteInLastDataRecord",
                                                  ":0100000001FE\n:0100010002FD\n:00000001FF\n",
                                                  "Firmware record 2 has a bad check byte"},
                                         BadImage{"RecordTooLong",
                                                  ":11000000000102030405060708090A0B0C0D0E0F1077\n:00000001FF\n",
                                                  "Firmware record 1 is 22 bytes long; a record holds at most 21 "
                                                  "bytes"}),
                         [](testing::TestParamInfo<BadImage> const& info) { return info.param.label; });

TEST(UpgradeFirmwareVisitorSourceTest, AByteStreamKindWithoutAStreamSendsNothing)
{
    // The file name passes the argument check, but the stream kind has no
    // stream to read: the command refuses before its first phrase.
    Rig rig(Proto::FeatureReport);
    VelProtocol::UpgradeFirmwareVisitor visitor(nullptr, TransferVisitorSupport::FirmwareFilePath(), 0,
                                                std::make_unique<RecordingTimeDelay>());
    EXPECT_THROW(rig.Run(visitor), VelProtocol::ProtocolException);
    EXPECT_TRUE(rig.transport.Calls().empty());
}

// --- BLE sections and settings -------------------------------------------------

TEST(BleVisitorTest, ADataSectionWrittenIsReadBack)
{
    Rig rig(Proto::FeatureReport);
    // 384 bytes fill three sections of 128. The pattern below wraps in the cast: byte 128 is 897
    // modulo 256, or 0x81.
    Bytes data(384);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    VelProtocol::SetBleBlobVisitor write(VelCommon::BleDataType::Data, data);
    rig.Run(write);
    // Sections are numbered from zero, so section 2 holds bytes 256 to 383.
    EXPECT_EQ(rig.featureReport->GetState().bleSections.at(2), Bytes(data.begin() + 256, data.end()));

    VelProtocol::GetBleBlobVisitor read(VelCommon::BleDataType::Data);
    rig.Run(read);
    EXPECT_EQ(read.GetResult(), data);
}

TEST(BleVisitorTest, KeyDataTravelsInPayloadsThatAreNotLogged)
{
    Rig rig(Proto::FeatureReport);
    Bytes const key(128, 0xC3);
    VelProtocol::SetBleBlobVisitor write(VelCommon::BleDataType::Key, key);
    rig.Run(write);
    VelProtocol::GetBleBlobVisitor read(VelCommon::BleDataType::Key);
    rig.Run(read);
    EXPECT_EQ(read.GetResult(), key);
    auto const sent = rig.transport.Transmitted();
    // The loop below checks only payloads that it recognises and would pass if it recognised none,
    // so this line demands at least one secret payload.
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](auto const& p) { return p.secret; }));
    for (auto const& p : sent) {
        // A key word is an 8-byte payload with its word number in byte 3 and four key bytes from
        // byte 4 on; 128 key bytes make words 1 to 32. The size test comes first so that shorter
        // payloads are never indexed.
        bool const carriesKey = p.data.size() == 8 && p.data[1] == 0x90 && p.data[3] >= 1 && p.data[3] <= 32 &&
                                p.data[4] == 0xC3;
        if (carriesKey) {
            EXPECT_TRUE(p.secret);
        }
    }
}

TEST(BleVisitorTest, DataOfTheWrongSizeIsRefusedByTheCommandBeforeAnythingIsSent)
{
    Rig rig(Proto::FeatureReport);
    // One byte short of the 384 that the round trip above writes.
    VelProtocol::SetBleBlobVisitor write(VelCommon::BleDataType::Data, Bytes(383, 1));
    EXPECT_THROW(rig.Run(write), VelProtocol::ProtocolException);
    EXPECT_TRUE(rig.transport.Calls().empty());
}

TEST(BleVisitorTest, AFatalModuleStatusEndsTheReadAndLeavesTheResultEmpty)
{
    Rig rig(Proto::FeatureReport);
    // The scripted status must be set before the visit, which meets it while reading.
    rig.featureReport->WithState([](SimulatedReaderState& s) { s.bleStatusScript = {4}; });
    VelProtocol::GetBleBlobVisitor read(VelCommon::BleDataType::Data);
    EXPECT_THROW(rig.Run(read), VelProtocol::ProtocolException);
    EXPECT_TRUE(read.GetResult().empty());
}

TEST(BleVisitorTest, SettingsWrittenAreReadBackWithTheReservedBitsCleared)
{
    Rig rig(Proto::FeatureReport);
    VelProtocol::BleConfiguration settings;
    settings.Settings = 0xFF;
    settings.TapInRssi = -57;
    settings.TxPower = -4;
    VelProtocol::SetBleConfigurationVisitor write(settings);
    rig.Run(write);
    VelProtocol::GetBleConfigurationVisitor read;
    rig.Run(read);
    // 0xFF comes back as 0x9F, so bits 5 and 6 (0x60) are the ones cleared. The two negative
    // values below show that the sign survives the round trip.
    EXPECT_EQ(read.GetResult().Settings, 0x9F);
    EXPECT_EQ(read.GetResult().TapInRssi, -57);
    EXPECT_EQ(read.GetResult().TxPower, -4);
}

// --- Smart-card blobs ------------------------------------------------------------

TEST(BlobVisitorTest, FiveDataBytesGoOutAsTwoWordsTheSecondZeroPadded)
{
    Rig rig(Proto::FeatureReport);
    // The first header field is the number the blob is stored under and the third its length in
    // bytes. Five bytes need two words of four.
    VelProtocol::SetBlobVisitor write(VelCommon::BlobHeader{7, 0x01, 5, 0x02}, Bytes{1, 2, 3, 4, 5});
    rig.Run(write);
    auto const sent = rig.transport.TransmittedData();
    ASSERT_EQ(sent.size(), 4u); // header, two words, store
    // Byte 3 is the word number, counted from one, and the four data bytes follow it.
    EXPECT_EQ(sent[1], Bytes({0x89, 0x90, 0x00, 0x01, 1, 2, 3, 4}));
    EXPECT_EQ(sent[2], Bytes({0x89, 0x90, 0x00, 0x02, 5, 0, 0, 0}));
    // The padding is stored as well: the reader keeps eight bytes, not five.
    EXPECT_EQ(rig.featureReport->GetState().blobs.at(7), Bytes({1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(BlobVisitorTest, AHeaderOfNineBytesReadsThreeWords)
{
    Rig rig(Proto::FeatureReport);
    Bytes stored(12);
    for (size_t i = 0; i < stored.size(); ++i) {
        stored[i] = static_cast<uint8_t>(0xA0 + i);
    }
    rig.featureReport->WithState([&](SimulatedReaderState& s) { s.blobs[9] = stored; });
    // Nine bytes round up to three words of four. The result keeps all 12 bytes read and is not
    // cut back to the nine in the header.
    VelProtocol::GetBlobVisitor read(VelCommon::BlobHeader{9, 0x00, 9, 0x00});
    rig.Run(read);
    EXPECT_EQ(rig.transport.TransmittedData().size(), 4u); // header and three words
    EXPECT_EQ(read.GetResult(), stored);
}

// --- MIFARE writer and card analyzer ---------------------------------------------

TEST(MifareWriterVisitorTest, StatusComesFromTheReplyBytesFourThreeTwoFive)
{
    Rig rig(Proto::FeatureReport);
    // Four different values make the reordering visible. The stored bytes start at reply byte 2,
    // so reply bytes 4, 3, 2, 5 are 0x33, 0x22, 0x11, 0x44.
    rig.featureReport->WithState([](SimulatedReaderState& s) { s.mifareWriterStatus = {0x11, 0x22, 0x33, 0x44}; });
    VelProtocol::GetMifareWriterStatusVisitor visitor;
    rig.Run(visitor);
    auto const status = visitor.GetResult();
    EXPECT_EQ(Bytes(status.Status, status.Status + 4), Bytes({0x33, 0x22, 0x11, 0x44}));
}

TEST(CardAnalyzerVisitorTest, TheSerialStatusIsCheckedBeforeItIsRead)
{
    Rig rig(Proto::SerialBinary);
    // The reply carries data bytes ahead of the closing status 6A 82, which is not the success
    // status 90 00. A result still at 0 below shows that the data was not taken.
    rig.transport.QueueReply({0x0C, 0x34, 0x12, 0x6A, 0x82});
    VelProtocol::GetCardAnalyzerStatusVisitor visitor;
    auto const e = CatchProtocol([&] { rig.Run(visitor); });
    // The name of the throwing function shows that the status check failed, and not some later
    // step.
    EXPECT_EQ(e.GetFunction(), "ValidateResponse");
    EXPECT_EQ(visitor.GetResult(), 0);
}

TEST(CardAnalyzerVisitorTest, StatusIsReadOnBothProtocols)
{
    Rig fr(Proto::FeatureReport);
    // The two bytes differ, so a swapped byte order would show up as 0xEFBE.
    fr.featureReport->WithState([](SimulatedReaderState& s) { s.cardAnalyzerStatus = 0xBEEF; });
    VelProtocol::GetCardAnalyzerStatusVisitor onFeatureReport;
    fr.Run(onFeatureReport);
    EXPECT_EQ(onFeatureReport.GetResult(), 0xBEEF);

    Rig sb(Proto::SerialBinary);
    sb.serialBinary->Update([](VelTestSupport::SimulatedSerialBinaryState& s) { s.cardAnalyzerStatus = 0x1234; });
    VelProtocol::GetCardAnalyzerStatusVisitor onSerial;
    sb.Run(onSerial);
    EXPECT_EQ(onSerial.GetResult(), 0x1234);
}

// The records come back one per card asked for, each card's bytes reversed
// into the 32-byte data field.
TEST(CardAnalyzerVisitorTest, DataComesBackOneRecordPerCardOnFeatureReport)
{
    Rig rig(Proto::FeatureReport);
    rig.featureReport->WithState([](SimulatedReaderState& s) {
        // Each card is given as its type, its bit count and its bytes; 26 bits take four bytes and
        // 16 bits take two.
        s.analysedCards = {{0x0012, 26, {0xA1, 0xA2, 0xA3, 0xA4}}, {0x0034, 16, {0xB1, 0xB2}}};
    });
    VelProtocol::GetCardAnalyzerDataVisitor visitor(2);
    rig.Run(visitor);
    auto const records = visitor.GetResult();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].CardType, 0x0012);
    EXPECT_EQ(records[0].BitCount, 26);
    // Byte k of a card lands at index 31 - k, so the data sits at the end of the field: the first
    // byte at 31 and the fourth at 28.
    EXPECT_EQ(records[0].Data[31], 0xA1);
    EXPECT_EQ(records[0].Data[28], 0xA4);
    EXPECT_EQ(records[1].CardType, 0x0034);
    EXPECT_EQ(records[1].Data[31], 0xB1);
}

TEST(CardAnalyzerVisitorTest, DataComesBackOneRecordPerCardOnSerialBinary)
{
    Rig rig(Proto::SerialBinary);
    rig.serialBinary->Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
        // The same 26-bit layout as on the other protocol, so the shared expectations on bit count
        // and byte 31 show that both paths fill a record alike.
        s.analyzedCards = {{0x0056, 26, {0xC1, 0xC2, 0xC3, 0xC4}}};
    });
    VelProtocol::GetCardAnalyzerDataVisitor visitor(1);
    rig.Run(visitor);
    auto const records = visitor.GetResult();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].CardType, 0x0056);
    EXPECT_EQ(records[0].BitCount, 26);
    EXPECT_EQ(records[0].Data[31], 0xC1);
}

} // namespace
