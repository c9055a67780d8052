// BLE sections, smart-card blobs and firmware upgrades against the simulated
// FeatureReport reader, behind the scripted transport and behind the hidapi
// stand-in through the USB HID transport.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "RecordingTimeDelay.h"
#include "ScriptedTransport.h"
#include "SimulatedFeatureReportReader.h"
#include "commands/EnableBootloaderModeWithFeatureReportProtocol.h"
#include "commands/GetBleBlobWithFeatureReportProtocol.h"
#include "commands/GetBlobWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "commands/SetBleBlobWithFeatureReportProtocol.h"
#include "commands/SetBlobWithFeatureReportProtocol.h"
#include "commands/UpgradeFirmwareWithFeatureReportProtocol.h"
#include "hidapi_standin/HidApiStandIn.h"
#include "transport/UsbHidTransport.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using VelCommon::BleDataType;
using VelProtocol::EnableBootloaderModeWithFeatureReportProtocol;
using VelProtocol::GetBleBlobWithFeatureReportProtocol;
using VelProtocol::GetBlobWithFeatureReportProtocol;
using VelProtocol::SetBleBlobWithFeatureReportProtocol;
using VelProtocol::SetBlobWithFeatureReportProtocol;
using VelProtocol::UpgradeFirmwareWithFeatureReportProtocol;
using VelTestSupport::MakeRecordingDelay;
using VelTestSupport::RecordingTimeDelay;
using VelTestSupport::ScriptedTransport;
using VelTestSupport::SimulatedFeatureReportReader;
using VelTestSupport::SimulatedReaderState;

namespace {

// Each byte adds 7 to the one before and wraps at 256, so seed 0x33 gives 0x33, 0x3A, 0x41. A
// shifted, swapped or dropped byte changes the comparison, which a constant fill would hide. The
// sequence repeats after 256 bytes.
Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return bytes;
}

// The fixture and the transport share one simulated reader, so a test can drive a command through
// transport_ and then look at, or script, the state behind it through reader_.
class SimulatedTransfers : public ::testing::Test {
protected:
    void SetUp() override { transport_.AttachDevice(reader_); }

    std::shared_ptr<SimulatedFeatureReportReader> reader_ = std::make_shared<SimulatedFeatureReportReader>();
    ScriptedTransport transport_;
    // Null until MakeRecordingDelay has been given it, so build a command with a recording delay
    // before calling waits_->Waits().
    std::shared_ptr<RecordingTimeDelay::Record> waits_;
};

TEST_F(SimulatedTransfers, BleSectionsRoundTripPerDataType)
{
    struct Case {
        BleDataType type;
        size_t size;
        std::vector<uint8_t> sections;
    };
    // Data is cut into 128-byte sections numbered from 0, so 384 bytes fill 0, 1 and 2, while a
    // key fills the single section 0x10.
    for (Case const& c : {Case{BleDataType::Data, 384, {0, 1, 2}}, Case{BleDataType::Key, 128, {0x10}}}) {
        Bytes const data = Pattern(c.size, static_cast<uint8_t>(c.type));
        SetBleBlobWithFeatureReportProtocol write(c.type, data, 10, 100, MakeRecordingDelay(waits_));
        write.Execute(transport_);
        // Keep this local copy: find() and end() below must refer to the same map, which separate
        // GetState() calls would not guarantee.
        auto const state = reader_->GetState();
        for (size_t i = 0; i < c.sections.size(); ++i) {
            auto const found = state.bleSections.find(c.sections[i]);
            // Fatal on purpose, because the next line dereferences the iterator.
            ASSERT_NE(found, state.bleSections.end());
            // Section i holds bytes 128 * i up to 128 * (i + 1), so the third one is compared with
            // bytes 256 to 383.
            EXPECT_EQ(found->second, Bytes(data.begin() + 128 * i, data.begin() + 128 * (i + 1)));
        }
        GetBleBlobWithFeatureReportProtocol read(c.type, 10, 100, MakeRecordingDelay(waits_));
        read.Execute(transport_);
        read.ValidateResponse();
        EXPECT_EQ(read.GetResult(), data);
    }
    // Comparing data alone would not show a stray request, so this also demands that the simulator
    // recognised everything both commands sent.
    EXPECT_TRUE(reader_->UnknownRequests().empty());
}

TEST_F(SimulatedTransfers, UnencryptedKeyIsStoredInSectionFour)
{
    Bytes const key = Pattern(16, 0x40);
    SetBleBlobWithFeatureReportProtocol write(BleDataType::UnencryptedKey, key, 10, 100, MakeRecordingDelay(waits_));
    write.Execute(transport_);
    // The 16 bytes are stored as they are, with no padding to the 128 bytes of the other sections.
    // at() throws if the section was never written.
    EXPECT_EQ(reader_->GetState().bleSections.at(0x04), key);
}

TEST_F(SimulatedTransfers, BusyModuleIsPolledUntilReady)
{
    reader_->WithState([](SimulatedReaderState& s) { s.blePollsBusy = 3; });
    // The poll delay of 15 differs from the 10 ms and 30 ms waits, so it can be told apart in the
    // recorded list.
    GetBleBlobWithFeatureReportProtocol read(BleDataType::Key, 15, 100, MakeRecordingDelay(waits_));
    read.Execute(transport_);
    read.ValidateResponse();
    // setup, the 30 ms setup pause, three busy polls each followed by the poll
    // delay, the ready poll, then the words.
    auto const waits = waits_->Waits();
    // Guards the begin() + 9 below. Reading the words adds further waits, so only the first nine
    // are pinned.
    ASSERT_GE(waits.size(), 9u);
    EXPECT_EQ(std::vector<int>(waits.begin(), waits.begin() + 9), (std::vector<int>{10, 30, 10, 15, 10, 15, 10, 15, 10}));
}

TEST_F(SimulatedTransfers, TransientStatusesAreRetriedAndFatalOnesStop)
{
    // Both scripted statuses are of the transient kind: the write has to repeat the refused
    // requests and still store the complete key.
    reader_->WithState([](SimulatedReaderState& s) { s.bleStatusScript = {7, 0x30}; });
    SetBleBlobWithFeatureReportProtocol write(BleDataType::Key, Pattern(128, 1), 10, 100, MakeRecordingDelay(waits_));
    write.Execute(transport_);
    EXPECT_EQ(reader_->GetState().bleSections.at(0x10), Pattern(128, 1));

    // The two zero statuses let the read get under way, so that code 12 strikes at data index 1
    // and not during setup.
    reader_->WithState([](SimulatedReaderState& s) { s.bleStatusScript = {0, 0, 12}; });
    GetBleBlobWithFeatureReportProtocol read(BleDataType::Key, 10, 100, MakeRecordingDelay(waits_));
    try {
        read.Execute(transport_);
        FAIL() << "out of memory must stop the read";
    } catch (VelProtocol::ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(), "Out of memory during GetBleBlob read data index 1");
    }
}

TEST_F(SimulatedTransfers, ReaderWithoutBleModuleFailsTheSetup)
{
    reader_->WithState([](SimulatedReaderState& s) { s.bleModuleInstalled = false; });
    GetBleBlobWithFeatureReportProtocol read(BleDataType::Data, 10, 100, MakeRecordingDelay(waits_));
    try {
        read.Execute(transport_);
        FAIL();
    } catch (VelProtocol::ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(), "Transient error persisted after 3 retries during GetBleBlob read setup. The reader "
                                  "may not have a BLE module installed.");
    }
    // One first attempt plus three retries. A higher count would mean the command went on to poll
    // or read after its setup had failed.
    EXPECT_EQ(reader_->Requests().size(), 4u);
}

TEST_F(SimulatedTransfers, BlobsRoundTripWithTheirPadding)
{
    // 5 is not a multiple of four and needs padding, whereas 64 and 1016 are and must come back
    // unchanged.
    for (uint16_t const length : {5, 64, 1016}) {
        VelCommon::BlobHeader header{};
        header.BlobType = 0x0A;
        header.HeaderByte1 = 0x01;
        header.DataLength = length;
        Bytes const data = Pattern(length, 0x33);
        SetBlobWithFeatureReportProtocol write(header, data);
        write.Execute(transport_);
        ASSERT_NO_THROW(write.ValidateResponse()) << length;
        GetBlobWithFeatureReportProtocol read(header);
        read.Execute(transport_);
        ASSERT_NO_THROW(read.ValidateResponse()) << length;
        Bytes expected = data;
        // Rounds up to whole four-byte words by integer division: 5 becomes 8 / 4 * 4 = 8, adding
        // three zero bytes, and 64 stays 64.
        expected.resize((length + 3u) / 4u * 4u, 0x00);
        EXPECT_EQ(read.GetResult(), expected) << length;
    }
}

class SimulatedFirmwareUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/velmora-flash-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;

        // The device is registered before the transport is initialised, and its vendor and product
        // IDs must equal those in the definition below.
        HidApiStandIn::Device device;
        device.path = "/dev/hidraw3";
        device.vendorId = 0x1D2A;
        device.productId = 0x0C31;
        device.serialNumber = L"FLASH01";
        device.responder = reader_;
        HidApiStandIn::AddDevice(device);
        VelCommon::ReaderDefinition definition{};
        definition.DeviceId.VendorId = 0x1D2A;
        definition.DeviceId.ProductId = 0x0C31;
        definition.ProtocolType = VelCommon::ProtocolType::FeatureReport;
        transport_ = std::make_unique<VelTransport::UsbHidTransport>(definition);
        transport_->init(1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Turns raw bytes into an Intel HEX file with objcopy, which must be on the PATH. A failed
    // conversion is recorded with EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    std::string HexFileOf(Bytes const& image)
    {
        fs::path const bin = dir_ / "image.bin";
        fs::path const hex = dir_ / "image.hex";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before objcopy opens the file.
        std::ofstream(bin, std::ios::binary)
            .write(reinterpret_cast<char const*>(image.data()), static_cast<std::streamsize>(image.size()));
        std::string const command = "objcopy -I binary -O ihex " + bin.string() + " " + hex.string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        return hex.string();
    }

    HidApiStandIn::Scope scope_;
    std::shared_ptr<SimulatedFeatureReportReader> reader_ = std::make_shared<SimulatedFeatureReportReader>();
    std::unique_ptr<VelTransport::UsbHidTransport> transport_;
    std::shared_ptr<RecordingTimeDelay::Record> waits_;
    fs::path dir_;
};

TEST_F(SimulatedFirmwareUpgrade, BootloaderReceivesTheWholeImage)
{
    EnableBootloaderModeWithFeatureReportProtocol enable(VelProtocol::BootloaderModule::Module2,
                                                         MakeRecordingDelay(waits_));
    enable.Execute(*transport_);
    EXPECT_EQ(enable.ParseResult(), 0x07);
    EXPECT_TRUE(reader_->GetState().bootloaderActive);
    EXPECT_EQ(reader_->GetState().bootloaderModule, 2);

    reader_->WithState([](SimulatedReaderState& s) {
        s.bootloaderDelayClass = 'W';
        s.bootloaderDelayMs = 5;
    });
    // 300 bytes make eighteen 16-byte records and a last one of 12, so a short record is covered
    // too.
    Bytes const image = Pattern(300, 0x11);
    UpgradeFirmwareWithFeatureReportProtocol upgrade(HexFileOf(image), MakeRecordingDelay(waits_));
    upgrade.Execute(*transport_);

    auto const state = reader_->GetState();
    EXPECT_TRUE(state.bootloaderEndRecordSeen);
    Bytes flashed;
    for (auto const& [address, byte] : state.flashedImage) {
        // The address must equal the number of bytes gathered so far, which also requires the
        // image to start at 0.
        EXPECT_EQ(address, flashed.size()) << "no gaps";
        flashed.push_back(byte);
    }
    EXPECT_EQ(flashed, image);
    // Short chunks travel unpadded: the count byte plus its bytes, after report ID 0.
    auto const sent = HidApiStandIn::CallsOf("hid_send_feature_report");
    ASSERT_GT(sent.size(), 1u);
    for (size_t i = 1; i < sent.size(); ++i) { // after the bootloader request
        auto const& call = sent[i];
        ASSERT_GE(call.data.size(), 2u);
        EXPECT_EQ(call.data[0], 0x00);
        // A chunk with count 7 is therefore 9 bytes long: report ID, count and seven data bytes.
        EXPECT_EQ(call.data.size(), call.data[1] + 2u);
    }
    // Every reply: 2 ms before it is read, then the 5 ms the bootloader asked for.
    auto const waits = waits_->Waits();
    // Two waits for every report except the bootloader request, so even indexes hold the 2 ms wait
    // and odd ones the 5 ms wait.
    ASSERT_EQ(waits.size(), 2 * (sent.size() - 1));
    for (size_t i = 0; i < waits.size(); ++i) {
        EXPECT_EQ(waits[i], i % 2 == 0 ? 2 : 5) << i;
    }
}

TEST_F(SimulatedFirmwareUpgrade, RefusedRecordStopsTheUpgrade)
{
    EnableBootloaderModeWithFeatureReportProtocol enable(VelProtocol::BootloaderModule::Module0,
                                                         MakeRecordingDelay(waits_));
    enable.Execute(*transport_);
    // The reader refuses the first chunk of the second record (16 bytes at
    // address 0x0010) with "bad check byte".
    reader_->AddFault(VelTestSupport::SimulatedFault::ReplaceReply({0x07, 0x10, 0x00, 0x10},
                                                                   {0x01, '2', '>', 0, 0, 0, 0, 0}, 1));
    // 64 bytes give four data records, so there is more left to send when the second is refused.
    UpgradeFirmwareWithFeatureReportProtocol upgrade(HexFileOf(Pattern(64, 0)), MakeRecordingDelay(waits_));
    try {
        upgrade.Execute(*transport_);
        FAIL() << "the refusal must stop the upgrade";
    } catch (VelProtocol::ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(), "Bad hex line check byte");
    }
    // A 16-byte record takes 21 bytes with its length, address, type and check byte, hence three
    // chunks of seven.
    EXPECT_EQ(HidApiStandIn::CallsOf("hid_send_feature_report").size(), 1u + 3u + 1u)
        << "bootloader request, three chunks of the first record, the first chunk of the second";
    // Only the first record was complete when the refusal came, and nothing later may be flashed.
    EXPECT_EQ(reader_->GetState().flashedRecords.size(), 1u);
}

} // namespace
