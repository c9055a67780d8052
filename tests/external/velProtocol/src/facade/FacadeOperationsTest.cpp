#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FacadeTestSupport.h"
#include "SimulatedFeatureReportReader.h"
#include "SimulatedSerialBinaryReader.h"
#include "SysfsFixtureTree.h"
#include "facade/ProtocolFacade.h"
#include "facade/UsbReaderFilter.h"
#include "hidapi_standin/HidApiStandIn.h"

// The facade's own rules around the visitors: text and buffer copies, what a
// failure part-way leaves, the blob length, the firmware name, discovery.

namespace {

using FacadeTests::Describe;
using FacadeTests::ScopedFacade;
using FacadeTests::Text;
using VelProtocol::ProtocolFacade;

class FeatureReportFacade : public ::testing::Test {
protected:
    FeatureReportFacade()
        : reader_(std::make_shared<VelTestSupport::SimulatedFeatureReportReader>())
    {
        // The device must be registered before CreateInstance, which opens it by its serial
        // number.
        HidApiStandIn::AddDevice({"/dev/hidraw0", FacadeTests::kVendorId, FacadeTests::kProductId, L"FR1", L"Reader",
                                  std::nullopt, reader_});
        ProtocolCommandResult record{};
        facade_ = std::make_unique<ScopedFacade>(ProtocolFacade::CreateInstance(
            FacadeTests::UsbDefinition(VelCommon::ProtocolType::FeatureReport, "FR1"), 1, &record));
        // Non-fatal because GoogleTest's ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_NE(facade_->Handle(), 0u) << Describe(record);
    }
    ProtocolFacade const& Facade() const { return facade_->Facade(); }

    HidApiStandIn::Scope scope_;
    std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader> reader_;
    std::unique_ptr<ScopedFacade> facade_;
};

class SerialBinaryFacade : public ::testing::Test {
protected:
    SerialBinaryFacade()
    {
        ProtocolCommandResult record{};
        facade_ = std::make_unique<ScopedFacade>(
            ProtocolFacade::CreateInstance(FacadeTests::SerialDefinition(reader_.PortPath()), 0, &record));
        EXPECT_NE(facade_->Handle(), 0u) << Describe(record);
    }
    ProtocolFacade const& Facade() const { return facade_->Facade(); }

    // Declared before the facade so that the port still exists while the facade is being closed.
    VelTestSupport::SimulatedSerialBinaryReader reader_;
    std::unique_ptr<ScopedFacade> facade_;
};

// Checks a refusal for lack of room. The function is "operator()", the name __func__ has inside a
// lambda, so the line number is what tells one operation's refusal from another's.
void ExpectTooSmall(ProtocolCommandResult const& record, std::string const& message, int line)
{
    EXPECT_TRUE(record.HasException);
    EXPECT_EQ(Text(record.ExceptionType), "OrvantaException");
    EXPECT_EQ(Text(record.Message), message);
    EXPECT_EQ(Text(record.File), "ProtocolFacade");
    EXPECT_EQ(record.Line, line);
    EXPECT_EQ(Text(record.Function), "operator()");
}

// Runs each text operation three times: with exactly enough room, with one byte too few, and with
// a null buffer.
TEST_F(SerialBinaryFacade, TextReadsNeedRoomForTheTerminator)
{
    reader_.Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
        s.esn = "123456789";
        s.partNumber = "PN-1";
        s.strings[2] = "ab";
    });
    struct Read {
        char const* name;
        std::function<ProtocolCommandResult(char*, size_t)> call;
        std::string text;
        // The source line recorded in the exception, which differs for each operation.
        int line;
    };
    std::vector<Read> const reads = {
        {"GetESN", [&](char* b, size_t n) { return Facade().GetESN(b, n); }, "123456789", 958},
        {"GetPartNumber", [&](char* b, size_t n) { return Facade().GetPartNumber(b, n); }, "PN-1", 978},
        {"GetString",
         [&](char* b, size_t n) { return Facade().GetString(b, n, VelProtocol::GetStringIndex::String2); }, "ab",
         1053},
    };
    for (auto const& read : reads) {
        SCOPED_TRACE(read.name);
        // Two bytes more than the text and its terminator need. "PN-1" gets a 7-byte buffer and a
        // stated size of 5, so index 5 must still hold '#'.
        std::vector<char> exact(read.text.size() + 3, '#');
        ProtocolCommandResult const fits = read.call(exact.data(), read.text.size() + 1);
        EXPECT_TRUE(FacadeTests::IsCleared(fits)) << Describe(fits);
        EXPECT_EQ(std::string(exact.data()), read.text);
        EXPECT_EQ(exact[read.text.size() + 1], '#') << "only the text and one terminator are written";

        std::vector<char> small(read.text.size() + 3, '#');
        // The stated size equals the text length, which leaves no place for the terminator. The
        // call must refuse without writing a shortened text.
        ExpectTooSmall(read.call(small.data(), read.text.size()), "Input buffer is too small to hold the result.",
                       read.line);
        EXPECT_EQ(std::string(small.begin(), small.end()), std::string(read.text.size() + 3, '#'));
        // A null buffer is refused like a small one, even with a stated size that would be ample.
        ExpectTooSmall(read.call(nullptr, 100), "Input buffer is too small to hold the result.", read.line);
    }
}

TEST_F(FeatureReportFacade, CardDataGoesToTheStartOfABufferThatHoldsIt)
{
    reader_->WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.cardPresent = true;
        s.cardBitCount = 26;
        for (size_t i = 0; i < s.cardData.size(); ++i) {
            // Bytes run from 1 to 32, so the value 32 at index 31 shows that the data was neither
            // shifted nor shortened.
            s.cardData[i] = static_cast<uint8_t>(i + 1);
        }
    });
    std::vector<uint8_t> full(32, 0xEE);
    EXPECT_FALSE(
        Facade().GetCardData(VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes, full.data(), 32).HasException);
    EXPECT_EQ(full[31], 32);

    // One byte short of the 32 that the size parameter asks for; the refusal must come before any
    // byte is copied.
    std::vector<uint8_t> small(31, 0xEE);
    ExpectTooSmall(
        Facade().GetCardData(VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes, small.data(), small.size()),
        "Input buffer is too small to hold the result. This command requires at least 32 bytes.", 1142);
    EXPECT_EQ(small, std::vector<uint8_t>(31, 0xEE));
}

// Reads a configuration that fails partway and checks that no block already read has leaked into
// the caller's structure.
TEST_F(FeatureReportFacade, AFailedBlockLeavesTheWholeConfigurationUntouched)
{
    // Gives the reader data that differs from the 0xA5 fill, so a partial copy could not go
    // unnoticed.
    reader_->WithState([](VelTestSupport::SimulatedReaderState& s) { s.locations[0][2][0].fill(0x33); });
    reader_->AddFault(VelTestSupport::SimulatedFault::NoReply({0x82}));
    VelProtocol::ReaderConfiguration configuration;
    // Both structures are filled bytewise, which makes their padding equal too and lets memcmp
    // compare them whole.
    std::memset(static_cast<void*>(&configuration), 0xA5, sizeof configuration);
    ProtocolCommandResult const result = Facade().GetConfiguration(2, configuration);
    EXPECT_TRUE(result.HasException);
    VelProtocol::ReaderConfiguration sentinel;
    std::memset(static_cast<void*>(&sentinel), 0xA5, sizeof sentinel);
    EXPECT_EQ(std::memcmp(static_cast<void const*>(&configuration), static_cast<void const*>(&sentinel), sizeof configuration), 0);
    // The switch and the first two block reads did reach the reader.
    EXPECT_EQ(reader_->GetState().activeConfiguration, 2);
}

TEST_F(FeatureReportFacade, VectorsAreReplacedOnSuccessAndKeptOnFailure)
{
    reader_->WithState([](VelTestSupport::SimulatedReaderState& s) { s.supportedCards = {0x0005, 0x0006}; });
    // Three old entries against two new ones: appending would give five, and overwriting in place
    // would leave 0x9999 behind.
    std::vector<uint16_t> cards{0x7777, 0x8888, 0x9999};
    EXPECT_FALSE(Facade().GetSupportedCards(cards).HasException);
    EXPECT_EQ(cards, (std::vector<uint16_t>{0x0005, 0x0006}));

    std::vector<uint16_t> kept{0x7777};
    // Makes the device read fail, so the error arises in the transport before there is a list to
    // hand over.
    HidApiStandIn::FailDeviceCall("/dev/hidraw0", HidApiStandIn::Operation::GetFeatureReport, 1, "Input/output error");
    EXPECT_TRUE(Facade().GetSupportedCards(kept).HasException);
    EXPECT_EQ(kept, (std::vector<uint16_t>{0x7777}));
}

TEST_F(FeatureReportFacade, ModuleStateKeepsTheCallersValueOnFailure)
{
    reader_->WithState([](VelTestSupport::SimulatedReaderState& s) { s.moduleStates[1] = 2; });
    // 7 is a marker that differs from the reader's 2, so an unchanged value is told apart from a
    // result.
    auto state = static_cast<VelProtocol::ReaderModuleState>(7);
    ProtocolCommandResult const ok = Facade().ConfigureModuleState(
        VelProtocol::ReaderModuleAction::Read, static_cast<VelProtocol::ReaderModuleId>(1), state);
    EXPECT_FALSE(ok.HasException) << Describe(ok);
    EXPECT_EQ(state, static_cast<VelProtocol::ReaderModuleState>(2));

    state = static_cast<VelProtocol::ReaderModuleState>(7);
    // Module 9 makes the operation fail, and the marker must survive.
    EXPECT_TRUE(Facade()
                    .ConfigureModuleState(VelProtocol::ReaderModuleAction::Read,
                                          static_cast<VelProtocol::ReaderModuleId>(9), state)
                    .HasException);
    EXPECT_EQ(state, static_cast<VelProtocol::ReaderModuleState>(7));
}

TEST_F(FeatureReportFacade, BlobIsCutToTheHeadersLength)
{
    VelCommon::BlobHeader header{};
    header.BlobType = 15;
    header.DataLength = 5;
    ASSERT_FALSE(Facade().SetBlob(header, {1, 2, 3, 4, 5}).HasException);
    // Nine old bytes outnumber both the five wanted and the eight that two four-byte words carry,
    // so neither stale nor padding bytes can slip through.
    std::vector<uint8_t> read{9, 9, 9, 9, 9, 9, 9, 9, 9};
    ProtocolCommandResult const result = Facade().GetBlob(header, read);
    EXPECT_FALSE(result.HasException) << Describe(result);
    // Two words come back; the caller gets its five bytes, not the padding.
    EXPECT_EQ(read, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST_F(FeatureReportFacade, FirmwareWithoutANameIsReportedLikeAnEmptyName)
{
    ProtocolCommandResult const none = Facade().UpgradeFirmware(nullptr);
    ProtocolCommandResult const empty = Facade().UpgradeFirmware("");
    EXPECT_TRUE(none.HasException);
    EXPECT_EQ(Describe(none), Describe(empty));
    EXPECT_EQ(Text(none.ExceptionType), "OrvantaException");
    EXPECT_EQ(Text(none.File), "UpgradeFirmwareVisitor");
    // The name is rejected before anything is sent, so a bad call cannot leave the reader in the
    // middle of an upgrade.
    EXPECT_TRUE(reader_->Requests().empty());
}

TEST_F(FeatureReportFacade, ReceiveReplacesThePayloadsBytes)
{
    ASSERT_FALSE(Facade().Beep(1, VelProtocol::BEEP_DURATION::Short).HasException);
    VelTransport::TransportPayload payload{{1, 2, 3}, 8, 3, false};
    EXPECT_FALSE(Facade().Receive(payload).HasException);
    // The three bytes passed in are gone and the vector has grown to eight, so callers must not
    // expect their data to be kept or appended to.
    EXPECT_EQ(payload.data, std::vector<uint8_t>(8, 0));
}

TEST_F(FeatureReportFacade, DeviceIdIsTheDefinitionTheFacadeWasOpenedWith)
{
    VelCommon::DeviceId id;
    // The 0x7E fill shows how far each text is written.
    std::memset(&id, 0x7E, sizeof id);
    EXPECT_FALSE(Facade().GetDeviceId(id).HasException);
    EXPECT_EQ(static_cast<unsigned>(id.VendorId), FacadeTests::kVendorId);
    EXPECT_EQ(static_cast<unsigned>(id.ProductId), FacadeTests::kProductId);
    EXPECT_EQ(Text(id.SerialNumber), "FR1");
    // "FR1" takes indexes 0 to 2 and its terminator 3, so index 4 is the first that must be
    // untouched. The empty UsbPath likewise has one byte written.
    EXPECT_EQ(id.SerialNumber[4], 0x7E);
    EXPECT_EQ(id.UsbPath[0], '\0');
    EXPECT_EQ(id.UsbPath[1], 0x7E);
    // The answer comes from the stored definition; the reader is not asked.
    EXPECT_TRUE(reader_->Requests().empty());
}

TEST(FacadeDiscoveryTest, ListsOnlyListedReadersInEnumerationOrderAndReplacesTheVector)
{
    HidApiStandIn::Scope scope;
    // Supplies the sysfs entries from which USB paths are worked out, so the result does not
    // depend on the machine's real devices.
    VelTestSupport::SysfsFixtureTree tree;
    tree.Install();
    auto const& accepted = VelProtocol::UsbReaderFilter::kAcceptedDevices;
    HidApiStandIn::AddDevice({tree.AddUsbHidraw(0, "1", "4.2"), accepted[3].VendorId, accepted[3].ProductId, L"S-A",
                              L"Reader", std::nullopt, nullptr});
    // The maker's vendor with a product not on the list, and a listed product under another vendor.
    HidApiStandIn::AddDevice({tree.AddUsbHidraw(1, "1", "4.3"), accepted[0].VendorId, 0x7FFF, L"S-X", L"Other",
                              std::nullopt, nullptr});
    HidApiStandIn::AddDevice({tree.AddUsbHidraw(2, "1", "4.4"), 0x0001, accepted[0].ProductId, L"S-Y", L"Other",
                              std::nullopt, nullptr});
    // A virtual device with no serial number; it is still listed, with both texts empty.
    HidApiStandIn::AddDevice({tree.AddVirtualHidraw(3), accepted[14].VendorId, accepted[14].ProductId, std::nullopt,
                              L"Reader", std::nullopt, nullptr});

    // Starts with five entries, so a result of two proves that the old content was dropped.
    std::vector<VelCommon::ReaderDefinition> readers(5);
    ProtocolCommandResult const result = ProtocolFacade::DiscoverUsbReaders(readers);
    EXPECT_TRUE(FacadeTests::IsCleared(result)) << Describe(result);
    ASSERT_EQ(readers.size(), 2u);
    EXPECT_EQ(static_cast<unsigned>(readers[0].DeviceId.VendorId), accepted[3].VendorId);
    // The strings "1" and "4.2" come back as 0x01420000: 01, then one digit each for 4 and 2, then
    // zeros.
    EXPECT_EQ(Text(readers[0].DeviceId.UsbPath), "0x01420000");
    EXPECT_EQ(Text(readers[0].DeviceId.SerialNumber), "S-A");
    EXPECT_EQ(readers[0].ProtocolType, VelCommon::ProtocolType::FeatureReport);
    EXPECT_EQ(static_cast<unsigned>(readers[1].DeviceId.ProductId), accepted[14].ProductId);
    EXPECT_EQ(Text(readers[1].DeviceId.UsbPath), "");
    EXPECT_EQ(Text(readers[1].DeviceId.SerialNumber), "");
    // hidapi's enumeration list belongs to the caller and has to be freed, including the entries
    // that the filter skips.
    EXPECT_EQ(HidApiStandIn::UnfreedEnumerationCount(), 0);
}

// Finding no reader is not an error: the two old entries are removed and the record reports
// success.
TEST(FacadeDiscoveryTest, NothingAttachedGivesAnEmptyListAndACleanRecord)
{
    HidApiStandIn::Scope scope;
    std::vector<VelCommon::ReaderDefinition> readers(2);
    EXPECT_TRUE(FacadeTests::IsCleared(ProtocolFacade::DiscoverUsbReaders(readers)));
    EXPECT_TRUE(readers.empty());
}

TEST(FacadeLibraryInfoTest, RecordTextAndProtocolList)
{
    VelProtocol::LibraryInfo info;
    std::memset(&info, 0x55, sizeof info);
    EXPECT_TRUE(FacadeTests::IsCleared(ProtocolFacade::GetLibraryInfo(info)));
    EXPECT_EQ(Text(info.LibraryName), "Velmora Protocol Library");
    // The 0x55 fill is gone here too, so a field without content is written as an empty text and
    // not left alone.
    EXPECT_EQ(Text(info.AuxiliaryText4), "");

    char probe[1];
    // With a size of 0 there is no room even for a terminator, so the call must fail.
    ProtocolCommandResult const tooSmall = ProtocolFacade::GetLibraryInfoAsString(probe, 0);
    EXPECT_TRUE(tooSmall.HasException);
    EXPECT_EQ(Text(tooSmall.Message), "Buffer size too small for library info string");
    std::vector<char> text(4096, 'x');
    EXPECT_TRUE(FacadeTests::IsCleared(ProtocolFacade::GetLibraryInfoAsString(text.data(), text.size())));
    EXPECT_EQ(std::string(text.data()).rfind("Library Name: Velmora Protocol Library\n", 0), 0u);
    // The last of the 4096 bytes was 'x' and is now zero. The text reads such as GetESN differ:
    // they stop after one terminator.
    EXPECT_EQ(text.back(), '\0');

    std::vector<uint8_t> protocols{9, 9};
    EXPECT_TRUE(FacadeTests::IsCleared(ProtocolFacade::GetSupportedProtocols(protocols)));
    // The old entries are replaced and the order is fixed. The list includes 0xFE, the Dummy type
    // that CreateInstance refuses, so being listed does not mean that a facade can be made.
    EXPECT_EQ(protocols, (std::vector<uint8_t>{0x01, 0x02, 0x03, 0xFE}));
}

} // namespace
