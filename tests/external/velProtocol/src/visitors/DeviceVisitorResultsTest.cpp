// What the beeper, card data, identity and device visitors hand back on
// success, where the visitor itself shapes the result: the combined card read,
// the three readings of one secure-access module reply, the module state the
// reader answers with, and the Kly36 Bluetooth version behind its reply check.
#include <gtest/gtest.h>

#include <numeric>

#include "VisitorTables.h"
#include "visitors/BeepVisitor.h"
#include "visitors/ConfigureModuleStateVisitor.h"
#include "visitors/GetBluetoothFirmwareVersionVisitor.h"
#include "visitors/GetCardBitCountVisitor.h"
#include "visitors/GetCardDataVisitor.h"
#include "visitors/GetCardReadPayloadVisitor.h"
#include "visitors/GetControlFirmwareVersionVisitor.h"
#include "visitors/GetSamFirmwareVersionVisitor.h"

namespace VisitorTables {
namespace {

using namespace VelProtocol;

// Bytes 0x40 to 0x5F: no value repeats and none is zero. A phrase stored at the wrong offset, a
// phrase taken twice or a byte left unwritten therefore shows when the result is compared.
std::array<uint8_t, 32> CountingCard()
{
    std::array<uint8_t, 32> data{};
    std::iota(data.begin(), data.end(), uint8_t{0x40});
    return data;
}

TEST(CardReadPayload, FeatureReportReadsTheBitCountThenAllFourDataPhrases)
{
    Rig rig(Proto::FeatureReport);
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.cardPresent = true;
        s.cardBitCount = 35;
        s.cardData = CountingCard();
    });
    GetCardReadPayloadVisitor visitor(GetCardDataSizeParameters::ThirtyTwoBytes);
    rig.Run(visitor);

    auto const sent = rig.transport.TransmittedData();
    // One phrase for the bit count and four for the data, at eight card bytes a phrase. The check
    // is an ASSERT because the lines below index up to sent[4].
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0][0], 0x8E);
    // The second byte of a data phrase is its index, so the order counts as well: sent[3] must be
    // 8D 02.
    for (uint8_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[1 + i][0], 0x8D);
        EXPECT_EQ(sent[1 + i][1], i);
    }
    CardReadPayload const result = visitor.GetResult();
    EXPECT_EQ(result.BitCount, 35);
    auto const card = CountingCard();
    // The whole 32-byte card is compared, which needs the four phrases joined in index order.
    EXPECT_TRUE(std::equal(card.begin(), card.end(), result.Data));
}

TEST(CardReadPayload, SerialBinaryTakesBothFromOneReply)
{
    Rig rig(Proto::SerialBinary);
    rig.serialBinary->Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
        s.cardPresent = true;
        s.cardBitCount = 35;
        s.cardData = CountingCard();
    });
    GetCardReadPayloadVisitor visitor(GetCardDataSizeParameters::ThirtyTwoBytes);
    rig.Run(visitor);

    // A single frame is the point of the combined read here; the same payload takes five phrases
    // over FeatureReport.
    EXPECT_EQ(rig.serialBinary->Frames().size(), 1u);
    CardReadPayload const result = visitor.GetResult();
    EXPECT_EQ(result.BitCount, 35);
    auto const card = CountingCard();
    EXPECT_TRUE(std::equal(card.begin(), card.end(), result.Data));
}

TEST(CardReadPayload, SerialBinaryEightByteReadLeavesTheRestZero)
{
    Rig rig(Proto::SerialBinary);
    rig.serialBinary->Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
        s.cardPresent = true;
        s.cardBitCount = 26;
        s.cardData = CountingCard();
    });
    // The simulated card still holds 32 bytes. Just the size passed here limits what the visitor
    // may hand back.
    GetCardReadPayloadVisitor visitor(GetCardDataSizeParameters::EightBytes);
    rig.Run(visitor);

    CardReadPayload const result = visitor.GetResult();
    EXPECT_EQ(result.BitCount, 26);
    auto const card = CountingCard();
    EXPECT_TRUE(std::equal(card.begin(), card.begin() + 8, result.Data));
    // The card has 0x48 to 0x5F at these positions, so a byte other than zero would be card data
    // beyond the requested eight.
    for (size_t i = 8; i < sizeof result.Data; ++i) {
        EXPECT_EQ(result.Data[i], 0) << "byte " << i;
    }
}

TEST(CardReads, SerialBinarySingleReadsKeepOnlyTheirPart)
{
    Rig rig(Proto::SerialBinary);
    rig.serialBinary->Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
        s.cardPresent = true;
        s.cardBitCount = 35;
        s.cardData = CountingCard();
    });
    GetCardBitCountVisitor bitCount(GetCardDataSizeParameters::EightBytes);
    rig.Run(bitCount);
    EXPECT_EQ(bitCount.GetResult(), 35);

    // A second visitor on the same rig makes its own exchange. The card placed above is still
    // present for it.
    GetCardDataVisitor data(GetCardDataSizeParameters::EightBytes);
    rig.Run(data);
    auto const card = CountingCard();
    std::vector<uint8_t> const result = data.GetResult();
    // The vector may be longer than eight bytes, so just a lower bound is required. Stopping here
    // keeps the comparison below from reading past its end.
    ASSERT_GE(result.size(), 8u);
    EXPECT_TRUE(std::equal(card.begin(), card.begin() + 8, result.begin()));
}

TEST(CardReads, FeatureReportBitCountSendsOnePhraseWhateverTheSize)
{
    Rig rig(Proto::FeatureReport);
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.cardPresent = true;
        s.cardBitCount = 26;
    });
    // The larger size is passed on purpose: it would need four data phrases if the visitor fetched
    // the data too.
    GetCardBitCountVisitor visitor(GetCardDataSizeParameters::ThirtyTwoBytes);
    rig.Run(visitor);
    EXPECT_EQ(rig.transport.TransmittedData().size(), 1u);
    EXPECT_EQ(visitor.GetResult(), 26);
}

TEST(SamFirmwareVersion, OneReplyReadInOrderForHidSeAndNxpAndReversedForFelica)
{
    Rig rig(Proto::FeatureReport);
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        // The key is firmware kind 4 and module 3, the pair the visitor must ask for and then
        // report. Four different bytes make the reversed reading distinguishable from the one in
        // order.
        s.firmwareVersions[{4, 3}] = {0x01, 0x02, 0x03, 0x04};
    });
    GetSamFirmwareVersionVisitor visitor(3);
    rig.Run(visitor);

    auto const hidSe = visitor.GetHidSeSamFirmwareVersion();
    auto const nxp = visitor.GetNxpSamFirmwareVersion();
    auto const felica = visitor.GetFelicaSamFirmwareVersion();
    uint8_t const inOrder[4] = {0x01, 0x02, 0x03, 0x04};
    uint8_t const reversed[4] = {0x04, 0x03, 0x02, 0x01};
    EXPECT_TRUE(std::equal(inOrder, inOrder + 4, hidSe.VersionBytes));
    EXPECT_TRUE(std::equal(inOrder, inOrder + 4, nxp.VersionBytes));
    EXPECT_TRUE(std::equal(reversed, reversed + 4, felica.VersionBytes));
    EXPECT_EQ(hidSe.FirmwareKind, 4);
    EXPECT_EQ(hidSe.ModuleType, 3);
    EXPECT_EQ(felica.ModuleType, 3);
    // Counted after the three getters have run, so it shows that they share one reply and send
    // nothing themselves.
    EXPECT_EQ(rig.transport.TransmittedData().size(), 1u);
}

TEST(ModuleState, TheResultIsTheStateTheReaderAnswersWith)
{
    Rig rig(Proto::FeatureReport);
    // Module 2 answers 9 while the visitor is built with state 1. A visitor that returned its own
    // argument would fail.
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) { s.moduleStates[2] = 9; });
    ConfigureModuleStateVisitor visitor(ReaderModuleAction::Read, static_cast<ReaderModuleId>(2),
                                        static_cast<ReaderModuleState>(1));
    rig.Run(visitor);
    EXPECT_EQ(visitor.GetResult(), static_cast<ReaderModuleState>(9));
}

TEST(FirmwareVersions, SerialBinaryControlVersionDecodesTheCheckedReply)
{
    Rig rig(Proto::SerialBinary);
    rig.serialBinary->Update([](VelTestSupport::SimulatedSerialBinaryState& s) { s.firmwareVersion = {9, 8, 7, 6}; });
    GetControlFirmwareVersionVisitor visitor(static_cast<FirmwareVersionModuleType>(2));
    rig.Run(visitor);
    auto const version = visitor.GetResult();
    uint8_t const expected[4] = {9, 8, 7, 6};
    EXPECT_TRUE(std::equal(expected, expected + 4, version.VersionBytes));
    // The simulated state supplies just the four version bytes. Kind 0 stands for the control
    // firmware, and module 2 is the constructor argument.
    EXPECT_EQ(version.FirmwareKind, 0);
    EXPECT_EQ(version.ModuleType, 2);
}

TEST(Kly36, BluetoothVersionPassesItsReplyCheckAndDecodes)
{
    Rig rig(Proto::Kly36);
    // The eight bytes form two numbers, high byte first: 00 01 02 03 becomes 0x00010203 and 10 11
    // 12 13 becomes 0x10111213.
    rig.kly36->SetBluetoothVersionBytes({0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13});
    GetBluetoothFirmwareVersionVisitor visitor(FirmwareVersionModuleType::Module0);
    rig.Run(visitor);
    auto const version = visitor.GetResult();
    EXPECT_EQ(version.VersionPart1, 0x00010203u);
    EXPECT_EQ(version.VersionPart2, 0x10111213u);
    EXPECT_EQ(version.FirmwareKind, 2);
}

TEST(Kly36, BeepPassesItsReplyCheckAndSounds)
{
    Rig rig(Proto::Kly36);
    // Two is the largest count the rules accept for long beeps.
    BeepVisitor visitor(2, BEEP_DURATION::Long);
    rig.Run(visitor);
    // The list must hold its one beep before element 0 is read.
    ASSERT_EQ(rig.kly36->Beeps().size(), 1u);
    EXPECT_EQ(rig.kly36->Beeps()[0].count, 2);
    EXPECT_TRUE(rig.kly36->Beeps()[0].longBeep);
}

} // namespace
} // namespace VisitorTables
