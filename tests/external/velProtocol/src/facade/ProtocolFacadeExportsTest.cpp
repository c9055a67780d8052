/*
 * Calls the exported protocol functions as an outside caller would and checks the record each call
 * returns, together with what a simulated USB reader, a pseudo-terminal line or an enumerated
 * device list saw of it. Expected records are built whole and compared byte for byte, so type,
 * message, source position and unused bytes all count. The fixtures register a simulated device
 * first, create a handle on it, run the test and destroy the handle before the device goes away.
 * Output arguments are preloaded with marker values to show whether a failing call wrote to them.
 * Discovery is tested as a pair of calls, a count that fills a cache and a copy that reads from
 * it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FacadeTestSupport.h"
#include "ProtocolFacadeExports.h"
#include "PtyDevice.h"
#include "SimulatedFeatureReportReader.h"
#include "SysfsFixtureTree.h"
#include "facade/ProtocolLibraryInfo.h"
#include "facade/UsbReaderFilter.h"
#include "hidapi_standin/HidApiStandIn.h"

namespace {

namespace exports = VelProtocol::FacadeExports;
namespace standin = HidApiStandIn;
using FacadeTests::Describe;
using FacadeTests::IsCleared;
using VelCommon::ProtocolType;
using VelCommon::ReaderDefinition;
using VelProtocol::ProtocolHandle;
using VelProtocol::UsbReaderFilter;

// Expected in the File field of records that the export layer raises itself. The comparison is
// exact, so this text and the Line values passed next to it must change together with the source
// they describe.
constexpr char kLayer[] = "external/velProtocol/src/ProtocolFacadeExports";

// Builds the record a failing call is expected to return. Each copy stops one byte short of its
// field, so the zero left by the memset ends the string even when the text is too long and gets
// cut.
ProtocolCommandResult Record(char const* type, std::string const& message, char const* file, int32_t line,
                             char const* function)
{
    ProtocolCommandResult record;
    // Padding between the fields is compared too, so it has to be zero here and not whatever was
    // on the stack.
    std::memset(&record, 0, sizeof(record));
    record.HasException = true;
    std::strncpy(record.ExceptionType, type, sizeof(record.ExceptionType) - 1);
    std::strncpy(record.Message, message.c_str(), sizeof(record.Message) - 1);
    std::strncpy(record.File, file, sizeof(record.File) - 1);
    record.Line = line;
    std::strncpy(record.Function, function, sizeof(record.Function) - 1);
    return record;
}

// A refused handle carries a message but no type, file, function or line, unlike the argument
// errors, which fill in all of them.
ProtocolCommandResult InvalidHandle()
{
    return Record("", "Invalid protocol handle", "", 0, "");
}

// Compares the whole struct as raw bytes. A stale byte behind a string terminator or in padding
// therefore fails the test even when the fields read the same.
void ExpectRecord(ProtocolCommandResult const& actual, ProtocolCommandResult const& expected)
{
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(actual)), 0)
        << "got " << Describe(actual) << "\nwant " << Describe(expected);
}

// --- Records the layer fills itself, before any facade is reached ------------

struct OwnRecordCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // hold only characters that googletest accepts there.
    char const* name;
    // Stored as a function so that the exported call runs inside the test body and not while the
    // table is being built.
    std::function<ProtocolCommandResult()> call;
    ProtocolCommandResult expected;
};

// googletest finds this by argument lookup and prints the case name in its output; without it the
// struct would be shown as a dump of its bytes.
void PrintTo(OwnRecordCase const& c, std::ostream* os) { *os << c.name; }

class ExportsOwnRecord : public testing::TestWithParam<OwnRecordCase> {};

TEST_P(ExportsOwnRecord, IsTheWholeRecord)
{
    ExpectRecord(GetParam().call(), GetParam().expected);
}

// These buffers live at namespace scope so that lambdas without captures can pass them. They only
// stand for a valid pointer: the calls that receive them are expected to fail or to copy zero
// entries.
uint8_t gBytes[8] = {};
ReaderDefinition gReaders[2] = {};

// The table also pins which check comes first when two arguments are bad. Transmit and Receive
// with handle 0 and a null pointer report the pointer, while GetLuid with handle 0 and a null
// pointer reports the handle.
std::vector<OwnRecordCase> OwnRecordCases()
{
    // Captured by value in the case that uses it, because that lambda runs after this function has
    // returned.
    ProtocolHandle const unknown = 0xDEAD0000;
    return {
        {"BeepWithHandleZero", [] { return exports::Beep(0, 1, VelProtocol::BEEP_DURATION::Short); },
         InvalidHandle()},
        {"GetLuidWithUnregisteredHandle",
         [=] {
             VelProtocol::LuidResponseInformation luid;
             return exports::GetLuid(unknown, &luid);
         },
         InvalidHandle()},
        {"NullRecordPointerWithHandleZeroReportsTheHandle",
         [] { return exports::GetLuid(0, nullptr); }, InvalidHandle()},
        {"GetSupportedCardsWithHandleZero",
         [] {
             uint16_t codes[4];
             uint32_t count = 0;
             return exports::GetSupportedCards(0, codes, &count);
         },
         InvalidHandle()},
        {"TransmitWithNullDataAndHandleZero", [] { return exports::Transmit(0, nullptr, 4, 3); },
         Record("InvalidArgument", "data pointer cannot be null", kLayer, 778, "Transmit")},
        {"TransmitWithHandleZero", [] { return exports::Transmit(0, gBytes, sizeof(gBytes), 3); }, InvalidHandle()},
        {"ReceiveWithNullBufferAndHandleZero", [] { return exports::Receive(0, nullptr, 8, 3); },
         Record("InvalidArgument", "buffer pointer cannot be null", kLayer, 799, "Receive")},
        {"ReceiveWithHandleZero", [] { return exports::Receive(0, gBytes, sizeof(gBytes), 3); }, InvalidHandle()},
        {"DiscoveryWithoutCountPointer", [] { return exports::DiscoverUsbReaders(nullptr, nullptr); },
         Record("InvalidArgument", "readerCount pointer cannot be null", kLayer, 65, "DiscoverUsbReaders")},
        {"DiscoveryCopyWithoutCountPointer", [] { return exports::DiscoverUsbReaders(gReaders, nullptr); },
         Record("InvalidArgument", "readerCount pointer cannot be null", kLayer, 65, "DiscoverUsbReaders")},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportsOwnRecord, testing::ValuesIn(OwnRecordCases()),
                         [](testing::TestParamInfo<OwnRecordCase> const& info) { return std::string(info.param.name); });

// Zero is the value for "no handle". The record pointer is optional: the second call passes null
// for it as well and must still return 0.
TEST(ExportsCreation, NullDefinitionGivesNoHandleAndSaysWhy)
{
    ProtocolCommandResult result;
    std::memset(&result, 0, sizeof(result));
    EXPECT_EQ(exports::CreateProtocolInstance(nullptr, 1, &result), 0u);
    ExpectRecord(result, Record("InvalidArgument", "definition pointer cannot be null", kLayer, 100,
                                "CreateProtocolInstance"));
    EXPECT_EQ(exports::CreateProtocolInstance(nullptr, 1, nullptr), 0u);
}

TEST(ExportsLibraryInfo, IsTheProtocolLibrarysRecord)
{
    VelProtocol::LibraryInfo const info = exports::BuildLibraryInfo();
    VelProtocol::LibraryInfo const expected = VelProtocol::BuildLibraryInfoStruct();
    // A byte comparison, so both structs need the same content behind their strings and in any
    // padding, not just equal text.
    EXPECT_EQ(std::memcmp(&info, &expected, sizeof(info)), 0);
    EXPECT_STREQ(info.ShortName, "VEL Protocol");
}

// --- Forwarders on a simulated USB reader ------------------------------------

class ExportsOnUsbReader : public testing::Test {
protected:
    standin::Scope scope_;
    // Shared with the registered device, which lets a test change the state behind the handle and
    // read back which requests arrived.
    std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader> reader_ =
        std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
    ProtocolHandle handle_ = 0;

    void SetUp() override
    {
        // The device has to be registered before the handle is created, and its serial "FR1" is
        // the one the definition below asks for.
        standin::AddDevice({"/dev/hidraw0", FacadeTests::kVendorId, FacadeTests::kProductId, L"FR1", L"Reader",
                            std::nullopt, reader_});
        ReaderDefinition const definition = FacadeTests::UsbDefinition(ProtocolType::FeatureReport, "FR1");
        ProtocolCommandResult result;
        std::memset(&result, 0, sizeof(result));
        handle_ = exports::CreateProtocolInstance(&definition, 1, &result);
        // A fatal failure here skips the test body, but TearDown still runs and then passes 0 to
        // the destroy call.
        ASSERT_NE(handle_, 0u) << Describe(result);
        ASSERT_TRUE(IsCleared(result)) << Describe(result);
    }

    void TearDown() override { exports::DestroyProtocolInstance(handle_); }
};

TEST_F(ExportsOnUsbReader, BeepReachesTheReaderAndADestroyedHandleIsRefused)
{
    ProtocolCommandResult const result = exports::Beep(handle_, 3, VelProtocol::BEEP_DURATION::Short);
    EXPECT_TRUE(IsCleared(result)) << Describe(result);
    EXPECT_EQ(reader_->GetState().beeps, (std::vector<uint8_t>{3}));

    exports::DestroyProtocolInstance(handle_);
    ExpectRecord(exports::Beep(handle_, 1, VelProtocol::BEEP_DURATION::Short), InvalidHandle());
    uint16_t codes[4] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    // 77 is a marker: finding it again after the refused call shows that the count was not
    // touched.
    uint32_t count = 77;
    ExpectRecord(exports::GetSupportedCards(handle_, codes, &count), InvalidHandle());
    EXPECT_EQ(count, 77u);
    exports::DestroyProtocolInstance(handle_); // a second destroy is ignored
    // Keeps TearDown from passing the destroyed handle a third time.
    handle_ = 0;
}

TEST_F(ExportsOnUsbReader, NullRecordPointerOfALiveHandleIsRefusedBeforeTheReaderIsAsked)
{
    // Taken after SetUp, because creating the handle may already have sent requests. Only the
    // difference across the three refused calls matters.
    size_t const before = reader_->Requests().size();
    // The three refusals here share the same Line value, so the Function field and the message are
    // what tell them apart.
    ExpectRecord(exports::GetLuid(handle_, nullptr),
                 Record("InvalidArgument", "luid pointer cannot be null", kLayer, 100, "GetLuid"));
    ExpectRecord(exports::SetExtendedConfiguration(handle_, nullptr, nullptr),
                 Record("InvalidArgument", "configuration pointer cannot be null", kLayer, 100,
                        "SetExtendedConfiguration"));
    uint16_t codes[1];
    ExpectRecord(exports::GetSupportedCards(handle_, codes, nullptr),
                 Record("InvalidArgument", "count pointer cannot be null", kLayer, 100, "GetSupportedCards"));
    EXPECT_EQ(reader_->Requests().size(), before);
}

TEST_F(ExportsOnUsbReader, SupportedCardsAreCopiedWithTheirCount)
{
    reader_->WithState([](VelTestSupport::SimulatedReaderState& s) { s.supportedCards = {0x0001, 0x00A5, 0x1234}; });
    uint16_t codes[8] = {};
    // Goes in as 0 and three codes still come back, so the incoming value does not limit the copy.
    // The caller has to provide an array that is large enough.
    uint32_t count = 0;
    ProtocolCommandResult const result = exports::GetSupportedCards(handle_, codes, &count);
    ASSERT_TRUE(IsCleared(result)) << Describe(result);
    EXPECT_EQ(count, 3u);
    // Looks at one entry more than the count. The fourth is still the 0 from the initializer, so
    // nothing was written after the third code.
    EXPECT_EQ(std::vector<uint16_t>(codes, codes + 4), (std::vector<uint16_t>{0x0001, 0x00A5, 0x1234, 0}));
}

TEST_F(ExportsOnUsbReader, FailedSupportedCardsWritesNeitherCountNorArray)
{
    reader_->WithState([](VelTestSupport::SimulatedReaderState& s) { s.supportedCards = {0x0001, 0x00A5}; });
    // The state above holds two cards, so a reply would have had something to copy. The fault is
    // what makes the call fail, and both markers must survive it.
    reader_->AddFault(VelTestSupport::SimulatedFault::NoReply({}));
    uint16_t codes[4] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    uint32_t count = 77;
    ProtocolCommandResult const result = exports::GetSupportedCards(handle_, codes, &count);
    EXPECT_TRUE(result.HasException);
    EXPECT_EQ(count, 77u);
    EXPECT_EQ(std::vector<uint16_t>(codes, codes + 4), (std::vector<uint16_t>(4, 0xAAAA)));
}

TEST_F(ExportsOnUsbReader, CardDataFollowsTheFacadesBufferRule)
{
    // Each byte differs from its neighbour: byte 0 is 0x40 and byte 31 is 0x40 + 31 = 0x5F.
    // Checking both ends catches a shifted or shortened copy.
    reader_->WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.cardPresent = true;
        s.cardBitCount = 26;
        for (size_t i = 0; i < s.cardData.size(); ++i) {
            s.cardData[i] = static_cast<uint8_t>(0x40 + i);
        }
    });
    std::vector<uint8_t> buffer(32, 0xEE);
    ProtocolCommandResult result =
        exports::GetCardData(handle_, VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes, buffer.data(), 32);
    ASSERT_TRUE(IsCleared(result)) << Describe(result);
    EXPECT_EQ(buffer[0], 0x40);
    EXPECT_EQ(buffer[31], 0x40 + 31);

    // One byte less than the requested size of 32. The call must refuse and leave the buffer alone
    // instead of delivering the first 31 bytes.
    std::vector<uint8_t> small(31, 0xEE);
    result = exports::GetCardData(handle_, VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes, small.data(), 31);
    EXPECT_EQ(result.Line, 1142) << Describe(result);
    EXPECT_EQ(small, std::vector<uint8_t>(31, 0xEE));
}

TEST_F(ExportsOnUsbReader, RawExchangeSendsTheBytesAndReadsIntoTheBuffer)
{
    uint8_t const request[8] = {0x8C, 0x06, 0, 0, 0, 0, 0, 0}; // beeper volume read
    reader_->WithState([](VelTestSupport::SimulatedReaderState& s) { s.beeperVolume = 2; });
    ProtocolCommandResult result = exports::Transmit(handle_, request, sizeof(request), 3);
    ASSERT_TRUE(IsCleared(result)) << Describe(result);
    ASSERT_FALSE(reader_->Requests().empty());
    // Compares the last request only, since creating the handle may have sent others before it.
    EXPECT_EQ(reader_->Requests().back(), std::vector<uint8_t>(request, request + 8));

    // Twice the capacity passed to Receive, so index 8 is the first byte beyond it and shows an
    // overrun without leaving the array.
    uint8_t reply[16];
    std::memset(reply, 0xEE, sizeof(reply));
    result = exports::Receive(handle_, reply, 8, 3);
    ASSERT_TRUE(IsCleared(result)) << Describe(result);
    EXPECT_EQ(reply[0], 0x8C);
    EXPECT_EQ(reply[1], 0x06);
    EXPECT_EQ(reply[8], 0xEE) << "written past the capacity";
}

// --- A facade destroyed while a call of the layer is using it -------------------

TEST(ExportsLifetime, DestroyWhileCallsAreInsideFreesNothingTheyUse)
{
    // Three threads meet on one handle: the first call is held inside the device, a second call
    // queues behind it, and a destroy arrives while both are pending. The held call must finish
    // normally, and the second must fail without reaching the reader.
    standin::Scope scope;
    auto reader = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
    // Sits between the facade and the reader, so an exchange can be held here while the reader
    // behind it still records the beeps.
    auto gate = std::make_shared<FacadeTests::GatedResponder>(reader);
    standin::AddDevice({"/dev/hidraw0", FacadeTests::kVendorId, FacadeTests::kProductId, L"FR1", L"Reader",
                        std::nullopt, gate});
    ReaderDefinition const definition = FacadeTests::UsbDefinition(ProtocolType::FeatureReport, "FR1");
    ProtocolHandle const handle = exports::CreateProtocolInstance(&definition, 1, nullptr);
    ASSERT_NE(handle, 0u);

    // Armed only after creation, so that the traffic of creating the handle is not held up.
    gate->Arm();
    auto inside = std::async(std::launch::async,
                             [&] { return exports::Beep(handle, 1, VelProtocol::BEEP_DURATION::Short); });
    // From here on the first Beep is known to be inside the device, which is the state the destroy
    // has to cope with.
    ASSERT_TRUE(gate->WaitEntered());
    // A second call finds the facade and waits for it; the destroy then waits too.
    std::promise<void> waiterStarted;
    // The second call may fail in two ways, by a returned record or by a thrown runtime_error.
    // Both are reduced to their message so that one check below can accept either.
    auto waiting = std::async(std::launch::async, [&]() -> std::string {
        waiterStarted.set_value();
        try {
            ProtocolCommandResult const r = exports::Beep(handle, 2, VelProtocol::BEEP_DURATION::Short);
            return r.HasException ? std::string(r.Message) : std::string("success");
        } catch (std::runtime_error const& e) {
            return e.what();
        }
    });
    waiterStarted.get_future().wait();
    // The promise shows that the thread is running, not that it has entered Beep. The pause makes
    // the intended order likely, and the final check accepts both orders.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Runs on its own thread because it waits for the held call, which ends only after the Release
    // below. Called directly, it would keep this thread from ever getting there.
    auto destroy = std::async(std::launch::async, [&] { exports::DestroyProtocolInstance(handle); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate->Release();

    EXPECT_TRUE(IsCleared(inside.get()));
    destroy.get();
    std::string const outcome = waiting.get();
    // Found before the destroy: told the facade is going; found after: the handle is gone.
    EXPECT_TRUE(outcome == "ProtocolFacade instance is being destroyed" || outcome == "Invalid protocol handle")
        << outcome;
    // Only the beep of the first call arrived; the 2 from the waiting call never reached the
    // reader.
    EXPECT_EQ(reader->GetState().beeps, (std::vector<uint8_t>{1}));
    ExpectRecord(exports::Beep(handle, 1, VelProtocol::BEEP_DURATION::Short), InvalidHandle());
}

// --- Raw receive on a serial reader, which hands over whatever arrived ---------------

class ExportsOnSerialLine : public testing::Test {
protected:
    // Answers every frame with 64 bytes derived from it.
    VelTestSupport::PtyDevice line_{[](std::vector<uint8_t> const& frame) {
        // The first byte of the frame seeds a rising sequence. For a frame starting with 0x10 the
        // reply runs from 0x10 to 0x10 + 63 = 0x4F, so each position can be checked by its value.
        std::vector<uint8_t> reply(64);
        for (size_t i = 0; i < reply.size(); ++i) {
            reply[i] = static_cast<uint8_t>(frame[0] + i);
        }
        return VelTestSupport::ReplyNow(reply);
    }};
    ProtocolHandle handle_ = 0;

    void SetUp() override
    {
        ReaderDefinition const definition = FacadeTests::SerialDefinition(line_.SlavePath());
        ProtocolCommandResult result;
        std::memset(&result, 0, sizeof(result));
        handle_ = exports::CreateProtocolInstance(&definition, 0, &result);
        ASSERT_NE(handle_, 0u) << Describe(result);
    }
    void TearDown() override { exports::DestroyProtocolInstance(handle_); }

    // Sends one frame and returns once the line has answered it, so that a following Receive finds
    // the reply under way instead of racing the simulated device. A failed assertion here leaves
    // only this helper; the calling test goes on.
    void Ask()
    {
        uint8_t const request[5] = {0x10, 0, 0, 0, 0};
        ProtocolCommandResult const result = exports::Transmit(handle_, request, sizeof(request), 3);
        ASSERT_TRUE(IsCleared(result)) << Describe(result);
        ASSERT_TRUE(line_.WaitForFramesAnswered(1, std::chrono::seconds(5)));
    }
};

TEST_F(ExportsOnSerialLine, ReplyLargerThanTheBufferIsAnOverflowAndCopiesNothing)
{
    Ask();
    uint8_t buffer[8];
    std::memset(buffer, 0xEE, sizeof(buffer));
    // 64 bytes arrived for a capacity of 8. The message names both numbers, and the check below
    // shows that not even the first 8 bytes were handed over.
    ExpectRecord(exports::Receive(handle_, buffer, sizeof(buffer), 3),
                 Record("BufferOverflow", "Received data exceeds buffer size. Actual bytes: 64, Buffer capacity: 8",
                        kLayer, 814, "Receive"));
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), std::vector<uint8_t>(8, 0xEE));
}

TEST_F(ExportsOnSerialLine, ReplyThatFitsIsCopiedAndTheRestOfTheBufferStays)
{
    Ask();
    std::vector<uint8_t> buffer(100, 0xEE);
    ProtocolCommandResult const result = exports::Receive(handle_, buffer.data(), buffer.size(), 3);
    ASSERT_TRUE(IsCleared(result)) << Describe(result);
    EXPECT_EQ(buffer[0], 0x10);
    EXPECT_EQ(buffer[63], 0x10 + 63);
    // The reply fills indexes 0 to 63, so this is the first byte that must keep its marker
    // although the capacity of 100 would allow writing it.
    EXPECT_EQ(buffer[64], 0xEE);
}

// --- The cached two-call discovery ----------------------------------------------

class ExportsDiscovery : public testing::Test {
protected:
    standin::Scope scope_;
    VelTestSupport::SysfsFixtureTree tree_;

    void SetUp() override { tree_.Install(); }

    void Add(int index, char const* devpath, uint16_t vendorId, uint16_t productId, std::wstring const& serial)
    {
        standin::AddDevice({tree_.AddUsbHidraw(index, "1", devpath), vendorId, productId, serial, L"Reader",
                            std::nullopt, nullptr});
    }

    // Starts from zeroed memory because the results are compared as raw bytes. The USB path
    // follows the devpath given to Add: devpath "3" on bus "1" is expected as "0x01300000".
    static ReaderDefinition Expected(uint16_t vendorId, uint16_t productId, char const* usbPath, char const* serial)
    {
        ReaderDefinition d;
        std::memset(&d, 0, sizeof(d));
        d.DeviceId.VendorId = vendorId;
        d.DeviceId.ProductId = productId;
        std::strcpy(d.DeviceId.UsbPath, usbPath);
        std::strcpy(d.DeviceId.SerialNumber, serial);
        d.ProtocolType = ProtocolType::FeatureReport;
        return d;
    }

    // Makes the counting call, which also refills the cache that later copies read. The odd start
    // value makes a call that reports success without setting the count fail in the caller's
    // comparison. EXPECT is used because a fatal assertion needs a function returning void.
    static size_t Count()
    {
        size_t count = 12345;
        ProtocolCommandResult const result = exports::DiscoverUsbReaders(nullptr, &count);
        EXPECT_TRUE(IsCleared(result)) << Describe(result);
        return count;
    }
};

TEST_F(ExportsDiscovery, CountsThenCopiesTheListedReaders)
{
    Add(0, "1", UsbReaderFilter::kMakerVendorId, 0x0004, L"R-1");
    // The only device with a foreign vendor. It must be missing from the count and the copy, which
    // is why the expected paths below go from port 1 straight to port 3.
    Add(1, "2", 0x1234, 0x0004, L"NOT-A-READER");
    Add(2, "3", UsbReaderFilter::kSecondVendorId, 0x0102, L"R-2");
    Add(3, "4", UsbReaderFilter::kMakerVendorId, 0x000B, L"R-3");
    ASSERT_EQ(Count(), 3u);

    std::vector<ReaderDefinition> const expected = {
        Expected(UsbReaderFilter::kMakerVendorId, 0x0004, "0x01100000", "R-1"),
        Expected(UsbReaderFilter::kSecondVendorId, 0x0102, "0x01300000", "R-2"),
        Expected(UsbReaderFilter::kMakerVendorId, 0x000B, "0x01400000", "R-3"),
    };
    for (int round = 0; round < 2; ++round) { // the copy may be repeated
        SCOPED_TRACE(round);
        std::vector<ReaderDefinition> readers(3);
        // The vector starts out zeroed, and the expected records are zero in their unused bytes.
        // Filling it with 0x5A first makes any byte the copy leaves out show up as a difference.
        std::memset(readers.data(), 0x5A, readers.size() * sizeof(ReaderDefinition));
        size_t count = 3;
        ProtocolCommandResult const result = exports::DiscoverUsbReaders(readers.data(), &count);
        ASSERT_TRUE(IsCleared(result)) << Describe(result);
        EXPECT_EQ(count, 3u);
        EXPECT_EQ(std::memcmp(readers.data(), expected.data(), 3 * sizeof(ReaderDefinition)), 0);
    }
}

TEST_F(ExportsDiscovery, CopyWithAnotherCountFailsAndCopiesNothing)
{
    Add(0, "1", UsbReaderFilter::kMakerVendorId, 0x0001, L"A");
    Add(1, "2", UsbReaderFilter::kMakerVendorId, 0x0002, L"B");
    Add(2, "3", UsbReaderFilter::kThirdVendorId, 0x0201, L"C");
    ASSERT_EQ(Count(), 3u);

    ProtocolCommandResult const mismatch =
        Record("InvalidArgument",
               "Provided readerCount does not match the number of readers. Call DiscoverUsbReaders with readers set "
               "to nullptr to get the required buffer size.",
               kLayer, 80, "DiscoverUsbReaders");
    // The count must match exactly: 4 is refused although the array has room for it, just as 2 and
    // 0 are. The call also leaves the wrong value in place and does not correct it to 3.
    for (size_t wrong : {size_t{2}, size_t{4}, size_t{0}}) {
        SCOPED_TRACE(wrong);
        std::vector<ReaderDefinition> readers(4);
        std::memset(readers.data(), 0x5A, readers.size() * sizeof(ReaderDefinition));
        size_t count = wrong;
        ExpectRecord(exports::DiscoverUsbReaders(readers.data(), &count), mismatch);
        EXPECT_EQ(count, wrong);
        std::vector<unsigned char> const untouched(readers.size() * sizeof(ReaderDefinition), 0x5A);
        EXPECT_EQ(std::memcmp(readers.data(), untouched.data(), untouched.size()), 0);
    }
}

TEST_F(ExportsDiscovery, EachCountingCallReplacesTheCache)
{
    Add(0, "1", UsbReaderFilter::kMakerVendorId, 0x0001, L"A");
    Add(1, "2", UsbReaderFilter::kMakerVendorId, 0x0002, L"B");
    ASSERT_EQ(Count(), 2u);
    standin::Unplug("/dev/hidraw0");
    // The cache still holds two until the next counting call.
    ReaderDefinition two[2];
    // The first device is already unplugged, yet a copy of two still succeeds, since copying reads
    // the cache and does not look at the devices again.
    size_t count = 2;
    EXPECT_TRUE(IsCleared(exports::DiscoverUsbReaders(two, &count)));
    ASSERT_EQ(Count(), 1u);
    // After the recount the cache holds one reader, so the count that was right a moment ago is
    // now refused.
    count = 2;
    EXPECT_EQ(exports::DiscoverUsbReaders(two, &count).Line, 80);
    count = 1;
    ReaderDefinition one;
    ASSERT_TRUE(IsCleared(exports::DiscoverUsbReaders(&one, &count)));
    ReaderDefinition const expected = Expected(UsbReaderFilter::kMakerVendorId, 0x0002, "0x01200000", "B");
    EXPECT_EQ(std::memcmp(&one, &expected, sizeof(one)), 0);
}

TEST_F(ExportsDiscovery, NothingAttachedCountsZeroAndCopiesZero)
{
    ASSERT_EQ(Count(), 0u);
    // A non-null array selects the copying call. With an empty cache, zero is the matching count
    // and succeeds, while 1 is a mismatch like any other.
    size_t count = 0;
    EXPECT_TRUE(IsCleared(exports::DiscoverUsbReaders(gReaders, &count)));
    count = 1;
    EXPECT_EQ(exports::DiscoverUsbReaders(gReaders, &count).Line, 80);
}

// Another thread may refill the cache between one thread's count and its copy. The attached
// devices do not change, so each refill yields the same two readers and the count of 2 stays
// valid.
TEST_F(ExportsDiscovery, ConcurrentDiscoveriesEachSeeOneWholeCache)
{
    Add(0, "1", UsbReaderFilter::kMakerVendorId, 0x0001, L"A");
    Add(1, "2", UsbReaderFilter::kThirdVendorId, 0x0202, L"B");
    ReaderDefinition const first = Expected(UsbReaderFilter::kMakerVendorId, 0x0001, "0x01100000", "A");
    // Failures are tallied across the threads and checked once after the join.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                size_t count = 0;
                if (exports::DiscoverUsbReaders(nullptr, &count).HasException || count != 2) {
                    ++failures;
                    // Without a count of 2 the copy below would fail as well, and one fault would
                    // be tallied twice.
                    continue;
                }
                ReaderDefinition readers[2];
                if (exports::DiscoverUsbReaders(readers, &count).HasException ||
                    std::memcmp(&readers[0], &first, sizeof(first)) != 0) {
                    ++failures;
                }
            }
        });
    }
    // The threads use locals of this test by reference, so they must all have ended before the
    // tally is read and those locals go away.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(standin::ProcessWideOverlaps(), 0);
}

} // namespace
