// Opening, looking up and closing readers through the registry, the exported
// Close, the factory and discovery.

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "AbstractReader.h"
#include "Reader.h"
#include "ReaderCapabilityProfile.h"
#include "ReaderDiscovery.h"
#include "ReaderException.h"
#include "ReaderFactory.h"
#include "ReaderTestRig.h"

namespace {

using Clock = std::chrono::steady_clock;
using ReaderTestRig::Rig;

// Closes through the registry when an OpenReader goes out of scope, so a failed ASSERT that leaves
// the test early still closes the reader. A plain delete is impossible here because the handle is
// a void pointer. unique_ptr skips the deleter when it holds null.
struct ReaderCloser {
    void operator()(void* handle) const { Vel::AbstractReader::DestroyInstance(handle); }
};
using OpenReader = std::unique_ptr<void, ReaderCloser>;

enum class Attachment { FeatureReportUsb, Kly36Usb, SerialBinaryPty, None };

struct ProtocolTypeCase {
    char const* name;
    // Kept as a raw byte, not as the enum, so a row can carry any number, such as 4 in the row
    // named Unlisted.
    uint8_t protocolType;
    Attachment attachment;
    // Empty: the open succeeds.
    std::string failure;
};

// GoogleTest finds this function by argument-dependent lookup and prints the row's name in its
// reports instead of a dump of the struct's bytes.
void PrintTo(ProtocolTypeCase const& c, std::ostream* os) { *os << c.name; }

VelCommon::ReaderDefinition DefinitionFor(Rig& rig, ProtocolTypeCase const& c)
{
    VelCommon::ReaderDefinition definition;
    switch (c.attachment) {
    case Attachment::FeatureReportUsb: definition = rig.FeatureReportDefinition(); break;
    case Attachment::Kly36Usb: definition = rig.Kly36Definition(); break;
    case Attachment::SerialBinaryPty: definition = rig.SerialBinaryDefinition(); break;
    case Attachment::None: definition = rig.FeatureReportDefinition(); break;
    }
    // The type is overwritten last, after the switch has chosen a definition. In the Dummy row the
    // definition still points at the attached FR-1 reader and only its type becomes 0xFE, so the
    // failure comes from the type and not from a missing device.
    definition.ProtocolType = static_cast<VelCommon::ProtocolType>(c.protocolType);
    return definition;
}

class ProtocolTypeTable : public ::testing::TestWithParam<ProtocolTypeCase> {};

// Rows with an empty failure text must open and be found again by handle; the others must throw
// with exactly that text. File, line and function are expected to be the same for every failing
// row, so only the message depends on the type.
TEST_P(ProtocolTypeTable, OpensAReaderOrReportsTheFacadeFailure)
{
    Rig rig;
    ProtocolTypeCase const& c = GetParam();
    VelCommon::ReaderDefinition const definition = DefinitionFor(rig, c);
    if (c.failure.empty()) {
        OpenReader reader(Vel::AbstractReader::CreateReaderInstance(definition, 1));
        ASSERT_NE(reader.get(), nullptr);
        Vel::AbstractReader* const found = Vel::AbstractReader::GetInstance(reader.get());
        ASSERT_NE(found, nullptr);
        // The handle is the reader object's own address.
        EXPECT_EQ(static_cast<void*>(dynamic_cast<Vel::Reader*>(found)), reader.get());
        return;
    }
    try {
        Vel::AbstractReader::CreateReaderInstance(definition, 1);
        FAIL() << "the open succeeded";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage(), c.failure);
        EXPECT_EQ(e.GetFile(), "AbstractReader");
        EXPECT_EQ(e.GetLine(), 81);
        EXPECT_EQ(e.GetFunction(), "CreateReaderInstance");
        // Only the text of the facade's record is carried.
        EXPECT_FALSE(e.HasProtocolException());
    }
    // Only failing rows get here, since the successful branch has returned. A refused type must
    // leave no hidapi device open.
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
}

// The lambda turns each row's name into the test name suffix, so names must be unique and limited
// to letters, digits and underscores. Types 0, 0xFE and 0xFF are reported by names of their own,
// while 4 falls back to the text Unknown, which differs from UnknownProtocol for 0xFF.
INSTANTIATE_TEST_SUITE_P(
    ReaderRegistry, ProtocolTypeTable,
    ::testing::Values(
        ProtocolTypeCase{"FeatureReportOverUsb", 1, Attachment::FeatureReportUsb, ""},
        ProtocolTypeCase{"Kly36OverUsb", 2, Attachment::Kly36Usb, ""},
        ProtocolTypeCase{"SerialBinaryOnPty", 3, Attachment::SerialBinaryPty, ""},
        ProtocolTypeCase{"Dummy", 0xFE, Attachment::FeatureReportUsb,
                         "Unable to initialize an underlying protocol object given invalid type Dummy"},
        ProtocolTypeCase{"Invalid", 0, Attachment::FeatureReportUsb,
                         "Unable to initialize an underlying protocol object given invalid type Invalid"},
        ProtocolTypeCase{"UnknownProtocol", 0xFF, Attachment::FeatureReportUsb,
                         "Unable to initialize an underlying protocol object given invalid type UnknownProtocol"},
        ProtocolTypeCase{"Unlisted", 4, Attachment::FeatureReportUsb,
                         "Unable to initialize an underlying protocol object given invalid type Unknown"}),
    [](::testing::TestParamInfo<ProtocolTypeCase> const& info) { return std::string(info.param.name); });

TEST(ReaderRegistry, TwoReadersGetTwoHandlesAndCloseIndependently)
{
    Rig rig;
    void* const usb = Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1);
    void* const serial = Vel::AbstractReader::CreateReaderInstance(rig.SerialBinaryDefinition(), 1);
    ASSERT_NE(usb, nullptr);
    ASSERT_NE(serial, nullptr);
    EXPECT_NE(usb, serial);
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 1);

    Vel::AbstractReader::DestroyInstance(usb);
    EXPECT_EQ(Vel::AbstractReader::GetInstance(usb), nullptr);
    EXPECT_NE(Vel::AbstractReader::GetInstance(serial), nullptr);
    // The transport closed its device with the facade.
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
    Vel::AbstractReader::DestroyInstance(serial);
    EXPECT_EQ(Vel::AbstractReader::GetInstance(serial), nullptr);
}

TEST(ReaderRegistry, ClosingTwiceAndClosingWhatWasNeverOpenChangeNothing)
{
    Rig rig;
    void* const handle = Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1);
    Vel::AbstractReader::DestroyInstance(handle);
    EXPECT_NO_THROW(Vel::AbstractReader::DestroyInstance(handle));
    EXPECT_EQ(Vel::AbstractReader::GetInstance(handle), nullptr);

    // The address of a local int stands for a pointer that is not null yet was never registered.
    // Both it and null must be ignored by DestroyInstance and give null from GetInstance.
    int notAReader = 0;
    EXPECT_NO_THROW(Vel::AbstractReader::DestroyInstance(&notAReader));
    EXPECT_NO_THROW(Vel::AbstractReader::DestroyInstance(nullptr));
    EXPECT_EQ(Vel::AbstractReader::GetInstance(nullptr), nullptr);
    EXPECT_EQ(Vel::AbstractReader::GetInstance(&notAReader), nullptr);
    EXPECT_EQ(HidApiStandIn::InvalidHandleUses(), 0);
}

// Runs the call and passes only if it throws a std::runtime_error with the facade message.
// OrvantaException is caught first, so that one which also derives from std::runtime_error could
// not pass for the standard exception. FAIL returns from this helper only, so the calling test
// carries on with its next check.
void ExpectInvalidFacade(std::function<void()> const& call)
{
    try {
        call();
        FAIL() << "no exception";
    } catch (OrvantaException const& e) {
        FAIL() << "a library exception instead of the standard one: " << e.what();
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "AbstractReader instance has invalid protocol facade");
    }
}

TEST(ReaderRegistry, ExportedCloseReleasesTheDeviceButKeepsTheReaderRegistered)
{
    Rig rig;
    OpenReader handle(Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1));
    Vel::AbstractReader* const reader = Vel::AbstractReader::GetInstance(handle.get());
    // Init has to succeed before Close. Otherwise the missing profile checked further down would
    // merely show that the reader had never been initialized.
    reader->Init();

    reader->Close();
    EXPECT_EQ(Vel::AbstractReader::GetInstance(handle.get()), reader);
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
    ExpectInvalidFacade([&] { reader->Init(); });
    ExpectInvalidFacade([&] { reader->RefreshMetadata(); });
    ExpectInvalidFacade([&] { reader->GetMetadataStruct(false); });
    // The profile getter fails differently from the three calls above: it throws a ReaderException
    // about the missing profile, not the std::runtime_error about the facade. Despite the advice
    // in its message, Init cannot restore the profile at this point, because it throws as well.
    try {
        reader->GetReaderCapabilityProfile();
        FAIL() << "a profile after Close";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage(), "Reader capability profile not initialized. Call Init() first.");
        EXPECT_EQ(e.GetLine(), 120);
    }
    Vel::CardData card;
    EXPECT_THROW(static_cast<Vel::Reader*>(reader)->GetCardData(card, VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes),
                 Vel::ReaderException);
    EXPECT_NO_THROW(reader->Close());

    // The reader is destroyed by hand so that the look-up can be checked afterwards. The smart
    // pointer still holds the old address, and release() makes it let go without running its
    // deleter on that address again.
    Vel::AbstractReader::DestroyInstance(handle.get());
    EXPECT_EQ(Vel::AbstractReader::GetInstance(handle.get()), nullptr);
    handle.release();
}

TEST(ReaderRegistry, ANegativeRetryCountMakesNoAttempts)
{
    Rig rig;
    auto const start = Clock::now();
    EXPECT_THROW(Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), -1), Vel::ReaderException);
    // Retries are 500 ms apart: a second attempt would show.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(450));
    // Adds up both ways of opening a device, by identifiers and by path, so the limit holds
    // whichever one is used. The check allows a single open call; it does not demand zero.
    EXPECT_LE(HidApiStandIn::CallsOf("hid_open").size() + HidApiStandIn::CallsOf("hid_open_path").size(), 1u);
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
}

// Creating a reader holds the registry lock through all its attempts and pauses, and GetInstance
// needs the same lock. Looking up an unrelated serial reader therefore takes as long as the rest
// of the failing USB open.
TEST(ReaderRegistry, ASlowUsbOpenHoldsBackTheLookUpOfAnotherHandle)
{
    Rig rig;
    OpenReader serial(Vel::AbstractReader::CreateReaderInstance(rig.SerialBinaryDefinition(), 1));
    // The rig attaches products 0x0001 and 0x0002 only, so 0x0007 is never found and every attempt
    // fails.
    VelCommon::ReaderDefinition absent =
        ReaderTestRig::UsbDefinition(VelCommon::ProtocolType::FeatureReport, 0x0007, "ABSENT");

    std::atomic<bool> openFailed{false};
    // The exception has to be caught inside the thread, because one that leaves a thread function
    // ends the whole process.
    std::thread opener([&] {
        try {
            Vel::AbstractReader::CreateReaderInstance(absent, 3);
        } catch (Vel::ReaderException const&) {
            openFailed = true;
        }
    });
    // Wait for the first open attempt, with the registry lock held by now.
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (HidApiStandIn::CallsOf("hid_open").empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // With attempts at about 0, 500 and 1000 ms and a pause after each, a look-up that starts just
    // after the first attempt waits up to roughly 1500 ms. The check below asks for only 500 ms,
    // which leaves room for a late start.
    auto const start = Clock::now();
    Vel::AbstractReader* const found = Vel::AbstractReader::GetInstance(serial.get());
    auto const waited = Clock::now() - start;
    // Joining before the checks makes openFailed and the list of hid_open calls final.
    opener.join();

    EXPECT_NE(found, nullptr);
    EXPECT_TRUE(openFailed);
    // Three attempts with 500 ms after each failure; the look-up came after
    // the first attempt, so it waited for at least the remaining pauses.
    EXPECT_GE(waited, std::chrono::milliseconds(500));
    EXPECT_GE(HidApiStandIn::CallsOf("hid_open").size(), 3u);
}

TEST(ReaderFactory, BuildsAReaderForTheFacade)
{
    Rig rig;
    ReaderTestRig::OpenFacade facade(rig.FeatureReportDefinition());
    ASSERT_NE(facade.facade, nullptr);
    // This reader belongs to a unique_ptr with the ordinary deleter, not to the registry. It is
    // declared after the facade object, so it is destroyed first, while that object still exists.
    // The facade's integer handle is widened to pointer size to fit the void pointer parameter.
    std::unique_ptr<Vel::Reader> reader(Vel::ReaderFactory::BuildLumaro(
        facade.facade, reinterpret_cast<void*>(static_cast<uintptr_t>(facade.handle))));
    ASSERT_NE(reader, nullptr);
    reader->Init();
    EXPECT_EQ(reader->GetMetadataStruct(false).ProtocolType, 1);
    // Not in the registry: only CreateReaderInstance registers.
    EXPECT_EQ(Vel::AbstractReader::GetInstance(reader.get()), nullptr);
}

TEST(ReaderDiscovery, ListsTheAttachedReadersAnewOnEveryCall)
{
    HidApiStandIn::Scope scope;
    EXPECT_TRUE(Vel::ReaderDiscovery::DiscoverUsbReaders().empty());

    auto simulated = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
    HidApiStandIn::AddDevice({"/dev/hidraw50", ReaderTestRig::kVendorId, 0x0003, L"D-1", L"Reader", std::nullopt,
                              simulated});
    // A device with another vendor identifier. It must be left out, so the list holds one entry
    // although two devices are attached.
    HidApiStandIn::AddDevice({"/dev/hidraw51", 0x1111, 0x2222, L"X", L"Other", std::nullopt, nullptr});
    std::vector<VelCommon::ReaderDefinition> const first = Vel::ReaderDiscovery::DiscoverUsbReaders();
    std::vector<VelCommon::ReaderDefinition> const again = Vel::ReaderDiscovery::DiscoverUsbReaders();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(uint16_t{first[0].DeviceId.VendorId}, ReaderTestRig::kVendorId);
    EXPECT_EQ(uint16_t{first[0].DeviceId.ProductId}, 0x0003);
    ASSERT_EQ(again.size(), 1u);
    // Compares the raw bytes of both records, including any padding, so discovery must fill the
    // whole structure identically on each call.
    EXPECT_EQ(std::memcmp(&first[0], &again[0], sizeof(first[0])), 0);

    HidApiStandIn::AddDevice({"/dev/hidraw52", ReaderTestRig::kVendorId, 0x0004, L"D-2", L"Reader", std::nullopt,
                              simulated});
    std::vector<VelCommon::ReaderDefinition> const third = Vel::ReaderDiscovery::DiscoverUsbReaders();
    // The reader attached between the calls shows up without any refresh step, and it comes after
    // the earlier one, at index 1.
    ASSERT_EQ(third.size(), 2u);
    EXPECT_EQ(uint16_t{third[1].DeviceId.ProductId}, 0x0004);
    EXPECT_EQ(HidApiStandIn::UnfreedEnumerationCount(), 0);
}

} // namespace
