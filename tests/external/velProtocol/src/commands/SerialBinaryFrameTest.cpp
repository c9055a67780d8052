// Exact frames sent by every SerialBinary command for given arguments, with
// replies scripted so that multi-phrase commands run to their end.

#include <gtest/gtest.h>

#include "SerialBinaryTestSupport.h"
#include "commands/BeepWithSerialBinaryProtocol.h"
#include "commands/CopyConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetActiveConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetBaudRateWithSerialBinaryProtocol.h"
#include "commands/GetBeeperVolumeWithSerialBinaryProtocol.h"
#include "commands/GetCardAnalyzerDataWithSerialBinaryProtocol.h"
#include "commands/GetCardAnalyzerStatusWithSerialBinaryProtocol.h"
#include "commands/GetCardDataWithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock2WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock2WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock4WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock4WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock5WithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock5WithSerialBinaryProtocol.h"
#include "commands/GetControlFirmwareVersionWithSerialBinaryProtocol.h"
#include "commands/GetRadioFirmwareVersionWithSerialBinaryProtocol.h"
#include "commands/GetESNWithSerialBinaryProtocol.h"
#include "commands/GetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "commands/SetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetInstalledHardwareWithSerialBinaryProtocol.h"
#include "commands/GetLuidWithSerialBinaryProtocol.h"
#include "commands/GetPartNumberWithSerialBinaryProtocol.h"
#include "commands/GetQueuedIdWithSerialBinaryProtocol.h"
#include "commands/GetStringWithSerialBinaryProtocol.h"
#include "commands/GetSupportedCardsWithSerialBinaryProtocol.h"
#include "commands/GetSystemUptimeWithSerialBinaryProtocol.h"
#include "commands/LoadStoredDefaultsWithSerialBinaryProtocol.h"
#include "commands/SetActiveConfigurationWithSerialBinaryProtocol.h"
#include "commands/SetBaudRateWithSerialBinaryProtocol.h"
#include "commands/SetBeeperVolumeWithSerialBinaryProtocol.h"
#include "commands/SetCardAnalyzerControlWithSerialBinaryProtocol.h"
#include "commands/SetLuidWithSerialBinaryProtocol.h"
#include "commands/WriteConfigurationWithSerialBinaryProtocol.h"

namespace {

using namespace SerialBinaryTest;
using namespace VelProtocol;

// Checks the exact bytes that each command puts on the line, using a scripted transport instead of
// a real port. A table of cases pairs a command run with the replies it will read and the frames
// it must send. The single parameterized test queues the replies, runs the command and then
// compares everything transmitted with the expected frames. Replies have to be queued before the
// run, because commands with several phrases decide from one reply whether and what to send next.
// Cases share only constant byte strings, and each test gets its own transport.
struct FrameCase {
    // Shown in failure output and turned into the test name, so labels must stay distinct after
    // that conversion: GoogleTest refuses duplicate names within a suite.
    std::string label;
    Run run;
    // Replies in the order they are read. An entry of {{}} is one empty reply, enough for a
    // command whose single answer does not matter here, while {} means that no reply is queued at
    // all.
    std::vector<Bytes> replies;
    // Complete frames in sending order. One frame too many, one too few or a different split of
    // the same bytes fails the case.
    std::vector<Bytes> frames;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FrameCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(FrameCase const& c, std::ostream* os) { *os << c.label; }

// Builds the run by hand because this command also takes a delay object, which is created afresh
// inside the lambda on every run. Only Execute is called and the recorded delays are not examined,
// so the case covers the frame alone.
Run CopyRun(ConfigurationLocation source, ConfigurationLocation destination, uint8_t a, uint8_t b)
{
    // Captures by value: the lambda is stored in the case table and runs long after the arguments
    // of this function are gone.
    return [=](VelTestSupport::ScriptedTransport& transport) {
        std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> record;
        CopyConfigurationWithSerialBinaryProtocol command(
            source, destination, a, b, VelTestSupport::MakeRecordingDelay(record));
        command.Execute(transport);
    };
}

// The command takes a card count together with a list of that many default entries, so both are
// made from the same number. The count must not be negative, since it also becomes the size of the
// vector.
Run AnalyzerRun(int32_t count)
{
    return [=](VelTestSupport::ScriptedTransport& transport) {
        GetCardAnalyzerDataWithSerialBinaryProtocol command(count, std::vector<CardAnalyzerData>(count));
        command.Execute(transport);
    };
}

// An 11-byte analyzer reply whose fourth byte is the card's bit count, which decides how many data
// frames follow. With 8 data bytes (64 bits) per frame, 12 bits need one frame, 255 bits need
// four, and 0 bits need none.
Bytes Analyzed(uint8_t bits) { return {0x0C, 0x22, 0x11, bits, 0, 0, 0, 0, 0, 0x90, 0x00}; }

Bytes const kOk{0x90, 0x00};
// The same eight bytes pass through FromVector of all five block types and must reappear unchanged
// in the Set frame, so a bit that a block type loses or moves shows up as a frame difference.
Bytes const kBlockBytes{0x1A, 0x0A, 0x53, 0x1A, 0x22, 0x2C, 0x0D, 0x81};

// Adds one read case and one write case for a block. The number is one-based and must fit the
// template arguments, as it supplies both the labels and the block index in the frames.
template <class Get, class Set, class Block>
void AddBlockCases(std::vector<FrameCase>& cases, int number)
{
    // Blocks are counted from zero in the frame: block 1 is sent as 0x00 and block 5 as 0x04.
    uint8_t const p1 = static_cast<uint8_t>(number - 1);
    cases.push_back(
        {"GetConfigurationBlock" + std::to_string(number), Exchange<Get>(), {{}}, {{0xFA, 0x01, p1, 0x00, 0x08}}});
    // The write header differs from the read header only in its second byte, 0x81 instead of 0x01.
    // Its last byte, 0x08, is the number of block bytes appended next, giving 13 bytes in all.
    Bytes frame{0xFA, 0x81, p1, 0x00, 0x08};
    frame.insert(frame.end(), kBlockBytes.begin(), kBlockBytes.end());
    cases.push_back({"SetConfigurationBlock" + std::to_string(number), Exchange<Set>(Block::FromVector(kBlockBytes)),
        {{}}, {frame}});
}
// One leading byte, eight data bytes and the two status bytes 90 00. It serves both the analyzer
// data and the queued ID pages.
Bytes const kData11{0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00};

// Literal cases come first, then those whose frames are assembled in code. Some show rules worth
// keeping: a long beep sets the top bit of the count, so 2 becomes 0x82; LUID 0x1234 goes out low
// byte first as 34 12; the queued ID flags 0x5A appear only in the last of five frames. Paged
// reads stop at a terminator: the zero byte after 0x43 ends the string, and the zero entry after
// card type 5 ends the card list.
std::vector<FrameCase> Cases()
{
    std::vector<FrameCase> cases{
        {"Beep short count 3", Exchange<BeepWithSerialBinaryProtocol>(BEEP_DURATION::Short, uint8_t{3}), {kOk},
            {{0xFA, 0x0C, 0x03, 0x03, 0x00}}},
        {"Beep long count 2", Exchange<BeepWithSerialBinaryProtocol>(BEEP_DURATION::Long, uint8_t{2}), {kOk},
            {{0xFA, 0x0C, 0x03, 0x82, 0x00}}},
        {"Beep duration 7 counts as short",
            Exchange<BeepWithSerialBinaryProtocol>(static_cast<BEEP_DURATION>(7), uint8_t{1}), {kOk},
            {{0xFA, 0x0C, 0x03, 0x01, 0x00}}},
        {"CopyConfiguration 1 to 2", CopyRun(ConfigurationLocation::Stored1, ConfigurationLocation::Stored2, 0, 0),
            {{}}, {{0xFA, 0x09, 0x82, 0x01, 0x02, 0x00, 0x00}}},
        {"CopyConfiguration 3 to 2 with bytes",
            CopyRun(ConfigurationLocation::FactoryDefaults, ConfigurationLocation::Stored2, 0x05, 0xA6), {{}},
            {{0xFA, 0x09, 0x82, 0x03, 0x02, 0x05, 0xA6}}},
        {"GetActiveConfiguration", Exchange<GetActiveConfigurationWithSerialBinaryProtocol>(), {{}},
            {{0xFA, 0x09, 0x01, 0x00, 0x00}}},
        {"GetBaudRate", Exchange<GetBaudRateWithSerialBinaryProtocol>(), {{}}, {{0xFA, 0x0D, 0x01, 0x00, 0x00}}},
        {"GetBeeperVolume", Exchange<GetBeeperVolumeWithSerialBinaryProtocol>(), {{}},
            {{0xFA, 0x0C, 0x06, 0x00, 0x00}}},
        {"GetCardAnalyzerStatus", Exchange<GetCardAnalyzerStatusWithSerialBinaryProtocol>(), {{}},
            {{0xFA, 0x0C, 0x08, 0x00, 0x00}}},
        {"GetCardAnalyzerData two cards", AnalyzerRun(2), {Analyzed(12), kData11, Analyzed(0)},
            {{0xFA, 0x0C, 0x09, 0x00, 0x00}, {0xFA, 0x0C, 0x09, 0x00, 0x01}, {0xFA, 0x0C, 0x09, 0x01, 0x00}}},
        {"GetCardAnalyzerData 255 bits", AnalyzerRun(1), {Analyzed(255), kData11, kData11, kData11, kData11},
            {{0xFA, 0x0C, 0x09, 0x00, 0x00}, {0xFA, 0x0C, 0x09, 0x00, 0x01}, {0xFA, 0x0C, 0x09, 0x00, 0x02},
                {0xFA, 0x0C, 0x09, 0x00, 0x03}, {0xFA, 0x0C, 0x09, 0x00, 0x04}}},
        {"GetCardData size 1", Exchange<GetCardDataWithSerialBinaryProtocol>(GetCardDataSizeParameters::EightBytes),
            {{}}, {{0xFA, 0x00, 0x00, 0x00, 0x0C}}},
        {"GetCardData size 2", Exchange<GetCardDataWithSerialBinaryProtocol>(GetCardDataSizeParameters::ThirtyTwoBytes),
            {{}}, {{0xFA, 0x00, 0x00, 0x00, 0x24}}},
        {"GetCardData size 3 sends nothing",
            [](VelTestSupport::ScriptedTransport& transport) {
                // The value 3 is accepted by the constructor, which stands outside the
                // expectation, and must be rejected by Execute. The empty frame list then proves
                // that the exception came before anything was sent.
                GetCardDataWithSerialBinaryProtocol command(static_cast<GetCardDataSizeParameters>(3));
                EXPECT_THROW(command.Execute(transport), ProtocolException);
            },
            {}, {}},
        {"GetESN", Exchange<GetESNWithSerialBinaryProtocol>(), {{0x08}, {0x08}, {0x08}, {0x08}, {0x08}},
            {{0xFA, 0x08, 0x00, 0x00, 0x00}, {0xFA, 0x08, 0x01, 0x00, 0x00}, {0xFA, 0x08, 0x02, 0x00, 0x00},
                {0xFA, 0x08, 0x03, 0x00, 0x00}, {0xFA, 0x08, 0x04, 0x00, 0x00}}},
        {"GetInstalledHardware", Exchange<GetInstalledHardwareWithSerialBinaryProtocol>(), {{}},
            {{0xFA, 0x09, 0x05, 0x00, 0x00}}},
        {"GetLuid", Exchange<GetLuidWithSerialBinaryProtocol>(), {{}}, {{0xFA, 0x05, 0x00, 0x00, 0x08}}},
        {"GetPartNumber", Exchange<GetPartNumberWithSerialBinaryProtocol>(), {{0x0C}, {0x0C}, {0x0C}},
            {{0xFA, 0x0C, 0x01, 0x00, 0x00}, {0xFA, 0x0C, 0x01, 0x01, 0x00}, {0xFA, 0x0C, 0x01, 0x02, 0x00}}},
        {"GetQueuedId flags 0x5A",
            Exchange<GetQueuedIdWithSerialBinaryProtocol>(static_cast<QueuedIdFlagParameters>(0x5A)),
            {kData11, kData11, kData11, kData11, kData11},
            {{0xFA, 0x0C, 0x02, 0x00, 0x00}, {0xFA, 0x0C, 0x02, 0x01, 0x00}, {0xFA, 0x0C, 0x02, 0x02, 0x00},
                {0xFA, 0x0C, 0x02, 0x03, 0x00}, {0xFA, 0x0C, 0x02, 0x04, 0x5A}}},
        {"GetString index 3 two pages", Exchange<GetStringWithSerialBinaryProtocol>(GetStringIndex::String3),
            {{0x0C, 0x41, 0x42}, {0x0C, 0x43, 0x00}}, {{0xFA, 0x0C, 0x04, 0x03, 0x00}, {0xFA, 0x0C, 0x04, 0x03, 0x01}}},
        {"GetSupportedCards two pages", Exchange<GetSupportedCardsWithSerialBinaryProtocol>(),
            {{0x09, 0x04, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x90, 0x00},
                {0x09, 0x04, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00}},
            {{0xFA, 0x09, 0x04, 0x00, 0x00}, {0xFA, 0x09, 0x04, 0x01, 0x00}}},
        {"GetSystemUptime", Exchange<GetSystemUptimeWithSerialBinaryProtocol>(), {{}},
            {{0xFA, 0x09, 0x06, 0x00, 0x00}}},
        {"LoadStoredDefaults", Exchange<LoadStoredDefaultsWithSerialBinaryProtocol>(), {{}},
            {{0xFA, 0x03, 0x00, 0x00, 0x00}}},
        {"SetActiveConfiguration 2", Exchange<SetActiveConfigurationWithSerialBinaryProtocol>(uint8_t{2}), {{}},
            {{0xFA, 0x09, 0x81, 0x02, 0x00}}},
        {"SetBaudRate code 4", Exchange<SetBaudRateWithSerialBinaryProtocol>(SerialReaderBaudRate::Code4), {{}},
            {{0xFA, 0x0D, 0x81, 0x04, 0x00}}},
        {"SetBeeperVolume 3", Exchange<SetBeeperVolumeWithSerialBinaryProtocol>(BeepVolume::Level3), {{}},
            {{0xFA, 0x0C, 0x86, 0x03, 0x00, 0x00}}},
        {"SetCardAnalyzerControl 2",
            Exchange<SetCardAnalyzerControlWithSerialBinaryProtocol>(CardAnalyzerControlParameter::Value2), {{}},
            {{0xFA, 0x0C, 0x88, 0x02, 0x00}}},
        {"SetLuid 0x1234", Exchange<SetLuidWithSerialBinaryProtocol>(uint16_t{0x1234}), {{0x06}, kOk},
            {{0xFA, 0x06, 0x00, 0x00, 0x02}, {0x34, 0x12}}},
        {"WriteConfiguration with LUID", Exchange<WriteConfigurationWithSerialBinaryProtocol>(true), {{}},
            {{0xFA, 0x02, 0x80, 0x00, 0x00}}},
        {"WriteConfiguration without LUID", Exchange<WriteConfigurationWithSerialBinaryProtocol>(false), {{}},
            {{0xFA, 0x02, 0x00, 0x00, 0x00}}},
        {"GetControlFirmwareVersion module 2",
            Exchange<GetControlFirmwareVersionWithSerialBinaryProtocol>(static_cast<FirmwareVersionModuleType>(2)),
            {{}}, {{0xFA, 0x09, 0x03, 0x00, 0x02}}},
        {"GetRadioFirmwareVersion module 5",
            Exchange<GetRadioFirmwareVersionWithSerialBinaryProtocol>(static_cast<FirmwareVersionModuleType>(5)), {{}},
            {{0xFA, 0x09, 0x03, 0x01, 0x05}}},
    };
    // A 128-byte image, matching the length byte 0x80 in both the read and the write frame. The
    // same image serves both cases.
    Bytes image(128, 0xFF);
    image[0] = 0x14;
    image[1] = 0x40;
    image[2] = 0x20;
    image[3] = 0x10;
    image[126] = 0x00;
    image[127] = 0x00;
    // The full data reply is 1 + 128 + 2 = 131 bytes: the leading 0x0A, the image and the status
    // word.
    Bytes dataReply{0x0A};
    dataReply.insert(dataReply.end(), image.begin(), image.end());
    dataReply.push_back(0x90);
    dataReply.push_back(0x00);
    // The read takes two phases: a request for 8 bytes, then one for 0x80 bytes. The header reply
    // repeats the first four image bytes so that both answers describe the same configuration.
    cases.push_back({"GetExtendedConfiguration", Exchange<GetExtendedConfigurationWithSerialBinaryProtocol>(),
        {{0x0A, 0x14, 0x40, 0x20, 0x10, 0, 0, 0, 0, 0x90, 0x00}, dataReply},
        {{0xFA, 0x0A, 0x00, 0x00, 0x08}, {0xFA, 0x0A, 0x00, 0x00, 0x80}}});
    // Only the last byte of the second hash part is set, so exactly two frames are expected: the
    // image and that part. No frame is sent for the first part, and a value at index 15 shows that
    // the part is considered up to its end.
    VelCommon::HashData hash{};
    hash.SecondHashPart[15] = 0x77;
    Bytes imageFrame{0xFA, 0x8A, 0x00, 0x00, 0x80};
    imageFrame.insert(imageFrame.end(), image.begin(), image.end());
    // The final header byte 0x10 is the 16 hash bytes that follow. The image frame must precede
    // this one, and each has its own 8A 90 00 reply.
    Bytes hashFrame{0xFA, 0x8A, 0x00, 0x11, 0x10};
    hashFrame.insert(hashFrame.end(), hash.SecondHashPart, hash.SecondHashPart + 16);
    cases.push_back({"SetExtendedConfiguration second hash part",
        Exchange<SetExtendedConfigurationWithSerialBinaryProtocol>(
            VelCommon::ExtendedConfiguration::FromVector(image), hash),
        {{0x8A, 0x90, 0x00}, {0x8A, 0x90, 0x00}}, {imageFrame, hashFrame}});
    // Keep the block number in step with the three types in each call; a mismatch would expect the
    // wrong index byte.
    AddBlockCases<GetConfigurationBlock1WithSerialBinaryProtocol, SetConfigurationBlock1WithSerialBinaryProtocol,
        ReaderConfigurationBlock1>(cases, 1);
    AddBlockCases<GetConfigurationBlock2WithSerialBinaryProtocol, SetConfigurationBlock2WithSerialBinaryProtocol,
        ReaderConfigurationBlock2>(cases, 2);
    AddBlockCases<GetConfigurationBlock3WithSerialBinaryProtocol, SetConfigurationBlock3WithSerialBinaryProtocol,
        ReaderConfigurationBlock3>(cases, 3);
    AddBlockCases<GetConfigurationBlock4WithSerialBinaryProtocol, SetConfigurationBlock4WithSerialBinaryProtocol,
        ReaderConfigurationBlock4>(cases, 4);
    AddBlockCases<GetConfigurationBlock5WithSerialBinaryProtocol, SetConfigurationBlock5WithSerialBinaryProtocol,
        ReaderConfigurationBlock5>(cases, 5);
    return cases;
}

class SerialBinaryFrameTest : public ::testing::TestWithParam<FrameCase> { };

TEST_P(SerialBinaryFrameTest, SendsExactFrames)
{
    FrameCase const& c = GetParam();
    // A new transport for each case, so neither queued replies nor recorded frames carry over.
    VelTestSupport::ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
    transport.QueueReplies(c.replies);
    c.run(transport);
    EXPECT_EQ(transport.TransmittedData(), c.frames);
    // Every scripted reply was asked for: no phrase went without its reply read.
    EXPECT_EQ(transport.PendingReplies(), 0u);
    // The requested receive length stays 8 even when the frame asks for 0x80 bytes and a 131-byte
    // reply is queued. A case that receives nothing passes this loop without a check.
    for (uint16_t const length : transport.ReceiveLengths()) {
        EXPECT_EQ(length, 8u);
    }
}

// Labels contain spaces, which GoogleTest does not allow in parameter names, so TestName converts
// them first.
INSTANTIATE_TEST_SUITE_P(AllCommands, SerialBinaryFrameTest, ::testing::ValuesIn(Cases()),
    [](auto const& info) { return TestName(info.param.label); });

} // namespace
