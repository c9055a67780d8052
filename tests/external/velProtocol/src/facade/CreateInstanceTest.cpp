#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "FacadeTestSupport.h"
#include "SimulatedFeatureReportReader.h"
#include "SimulatedKly36Reader.h"
#include "SimulatedSerialBinaryReader.h"
#include "facade/ProtocolFacade.h"
#include "hidapi_standin/HidApiStandIn.h"

namespace {

using FacadeTests::Describe;
using FacadeTests::ScopedFacade;
using FacadeTests::Text;
using VelCommon::ProtocolType;
using VelProtocol::ProtocolFacade;
using VelProtocol::ProtocolHandle;

// Sets padding as well as fields, so a later memcmp or a look past a terminator can tell written
// bytes from untouched ones.
ProtocolCommandResult Filled(unsigned char byte)
{
    ProtocolCommandResult record;
    std::memset(&record, byte, sizeof record);
    return record;
}

struct TypeCase {
    std::string name;
    // Kept as a raw byte so that values with no enumerator, such as 4 or 0xFD, can be cast and
    // passed in.
    uint8_t type;
    std::string placeholder; // empty: a facade is made
};

void PrintTo(TypeCase const& c, std::ostream* os)
{
    *os << c.name;
}

class CreateByProtocolType : public ::testing::TestWithParam<TypeCase> {
protected:
    HidApiStandIn::Scope scope_;
};

// Takes one protocol value through CreateInstance. An accepted type must give a registered facade
// that can beep its reader; a refused one must give a zero handle and an exception that names the
// type.
TEST_P(CreateByProtocolType, MakesTheProtocolOrRefusesTheType)
{
    TypeCase const& c = GetParam();
    auto feature = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
    auto kly36 = std::make_shared<VelTestSupport::SimulatedKly36Reader>();
    // Both USB readers are attached in every case, so a refused type cannot be explained by a
    // missing device.
    HidApiStandIn::AddDevice({"/dev/hidraw0", FacadeTests::kVendorId, FacadeTests::kProductId, L"FR1", L"Reader",
                              std::nullopt, feature});
    HidApiStandIn::AddDevice({"/dev/hidraw1", FacadeTests::kVendorId, FacadeTests::kProductId, L"K1", L"Reader",
                              std::nullopt, kly36});
    std::unique_ptr<VelTestSupport::SimulatedSerialBinaryReader> serial;
    VelCommon::ReaderDefinition definition;
    auto const type = static_cast<ProtocolType>(c.type);
    // The serial reader is made just for its own case, because the definition needs the port path
    // that exists once the simulator is running.
    if (type == ProtocolType::SerialBinary) {
        serial = std::make_unique<VelTestSupport::SimulatedSerialBinaryReader>();
        definition = FacadeTests::SerialDefinition(serial->PortPath());
    } else {
        definition = FacadeTests::UsbDefinition(type, type == ProtocolType::Kly36 ? "K1" : "FR1");
    }

    ProtocolCommandResult record = Filled(0xAA);
    ScopedFacade facade(ProtocolFacade::CreateInstance(definition, 1, &record));

    if (c.placeholder.empty()) {
        // Fatal on failure, because the lines below turn the handle into a facade and use it.
        ASSERT_NE(facade.Handle(), 0u) << Describe(record);
        // A handle is the facade's address as an integer, and the registry must return that same
        // object.
        EXPECT_EQ(ProtocolFacade::GetInstance(facade.Handle()), reinterpret_cast<ProtocolFacade*>(facade.Handle()));
        // Only HasException is written on success.
        ProtocolCommandResult expected = Filled(0xAA);
        // The record starts as 0xAA throughout and one field is changed to false, so the
        // comparison fails if creation clears a text, the line or the padding.
        expected.HasException = false;
        EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
        // Shows that the chosen protocol matches the reader behind it, which a nonzero handle
        // alone would not.
        ProtocolCommandResult const beep = facade.Facade().Beep(1, VelProtocol::BEEP_DURATION::Short);
        EXPECT_FALSE(beep.HasException) << Describe(beep);
    } else {
        EXPECT_EQ(facade.Handle(), 0u);
        EXPECT_TRUE(record.HasException);
        EXPECT_EQ(Text(record.ExceptionType), "OrvantaException");
        // The message ends in the type's name, or in "Unknown" for a value that has none: 7 gives
        // "Unknown", 0xFE gives "Dummy".
        EXPECT_EQ(Text(record.Message),
                  "Unable to initialize an underlying protocol object given invalid type " + c.placeholder);
        EXPECT_EQ(Text(record.File), "ProtocolFactory");
        EXPECT_EQ(record.Line, 37);
        EXPECT_EQ(Text(record.Function), "GetProtocol");
        // The protocol is chosen first: no transport was made, no device touched.
        EXPECT_TRUE(HidApiStandIn::CallsOf("hid_open").empty());
        EXPECT_TRUE(HidApiStandIn::CallsOf("hid_init").empty());
    }
    // Limited to refused types, since an accepted USB facade is still alive here and holds its
    // device open.
    if (!c.placeholder.empty()) {
        EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
    }
}

// 4 is the first value after the accepted ones and 0xFD the last before the named values 0xFE and
// 0xFF, so both edges of the unnamed range are covered.
INSTANTIATE_TEST_SUITE_P(Types, CreateByProtocolType,
                         ::testing::Values(TypeCase{"FeatureReport", 1, ""}, TypeCase{"Kly36", 2, ""},
                                           TypeCase{"SerialBinary", 3, ""}, TypeCase{"Invalid", 0, "Invalid"},
                                           TypeCase{"Four", 4, "Unknown"}, TypeCase{"Seven", 7, "Unknown"},
                                           TypeCase{"LastUnknown", 0xFD, "Unknown"},
                                           TypeCase{"Dummy", 0xFE, "Dummy"},
                                           TypeCase{"UnknownProtocol", 0xFF, "UnknownProtocol"}),
                         [](::testing::TestParamInfo<TypeCase> const& info) { return info.param.name; });

class CreateInstanceTest : public ::testing::Test {
protected:
    HidApiStandIn::Scope scope_;
};

// Three attempts have two gaps of at least 500 ms between them, hence the lower bound of 1000 ms
// on the whole call.
TEST_F(CreateInstanceTest, MissingUsbReaderIsTriedRetryCountTimesHalfASecondApart)
{
    auto const started = std::chrono::steady_clock::now();
    ProtocolCommandResult record = Filled(0);
    ProtocolHandle const handle =
        ProtocolFacade::CreateInstance(FacadeTests::UsbDefinition(ProtocolType::FeatureReport, "NONE"), 3, &record);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(Describe(record),
              "OrvantaException: Unable to connect to the reader after 3 attempts (UsbHidTransport:60 init)");
    auto const opens = HidApiStandIn::CallsOf("hid_open");
    // Fatal on a wrong count, so that the gap loop below measures exactly two intervals.
    ASSERT_EQ(opens.size(), 3u);
    for (size_t i = 1; i < opens.size(); ++i) {
        EXPECT_GE(opens[i].at - opens[i - 1].at, std::chrono::milliseconds(500)) << i;
    }
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
    // Failed attempts must not leave a device handle behind.
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
}

// A count of -1 is reported as "0 attempts", and hid_open is not called even once.
TEST_F(CreateInstanceTest, ARetryCountBelowZeroMakesNoAttempt)
{
    auto const started = std::chrono::steady_clock::now();
    ProtocolCommandResult record = Filled(0);
    ProtocolHandle const handle =
        ProtocolFacade::CreateInstance(FacadeTests::UsbDefinition(ProtocolType::FeatureReport, "NONE"), -1, &record);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(Describe(record),
              "OrvantaException: Unable to connect to the reader after 0 attempts (UsbHidTransport:60 init)");
    EXPECT_TRUE(HidApiStandIn::CallsOf("hid_open").empty());
    // The bound is loose on purpose: it separates an immediate failure from a long run of
    // half-second waits without depending on the machine's speed.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// Fails a second creation while a first facade is open, then checks that the first handle still
// resolves to the same object.
TEST_F(CreateInstanceTest, AFailedCreationLeavesTheRegistryAsItWas)
{
    auto reader = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
    HidApiStandIn::AddDevice(
        {"/dev/hidraw0", FacadeTests::kVendorId, FacadeTests::kProductId, L"FR1", L"Reader", std::nullopt, reader});
    ScopedFacade open(ProtocolFacade::CreateInstance(FacadeTests::UsbDefinition(ProtocolType::FeatureReport, "FR1"),
                                                     1, nullptr));
    ASSERT_NE(open.Handle(), 0u);
    EXPECT_EQ(ProtocolFacade::CreateInstance(FacadeTests::UsbDefinition(ProtocolType::FeatureReport, "NONE"), 2,
                                             nullptr),
              0u);
    EXPECT_EQ(ProtocolFacade::GetInstance(open.Handle()), &open.Facade());
    // The one open handle belongs to the first facade; the two failed attempts added none.
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 1);
}

TEST_F(CreateInstanceTest, FailureWritesOnlyTheFieldsItsKindNames)
{
    // A transport exception: all five fields, each text with its terminator;
    // the bytes after each terminator stay as the caller left them.
    ProtocolCommandResult record = Filled(0xAA);
    // A retry count of 0 fails without an attempt, so this error comes without any half-second
    // wait.
    ProtocolFacade::CreateInstance(FacadeTests::UsbDefinition(ProtocolType::FeatureReport, "NONE"), 0, &record);
    EXPECT_TRUE(record.HasException);
    EXPECT_EQ(Text(record.Message), "Unable to connect to the reader after 0 attempts");
    std::string const message = Text(record.Message);
    // Index size() holds the terminator, so size() + 1 is the first byte that must still be 0xAA.
    EXPECT_EQ(static_cast<unsigned char>(record.Message[message.size() + 1]), 0xAA);
    // sizeof counts the literal's terminator: 16 characters give 17, which is the index just past
    // the terminator in the field.
    EXPECT_EQ(static_cast<unsigned char>(record.ExceptionType[sizeof "OrvantaException"]), 0xAA);
    EXPECT_EQ(record.Line, 60);

    // A serial port that cannot be opened: the port's own exception, field by field.
    ProtocolCommandResult serial = Filled(0xAA);
    EXPECT_EQ(ProtocolFacade::CreateInstance(FacadeTests::SerialDefinition("/dev/velmora-no-such-port"), 1, &serial),
              0u);
    EXPECT_TRUE(serial.HasException);
    EXPECT_EQ(Text(serial.ExceptionType), "OrvantaException");
    // rfind with position 0 is a prefix test; whatever follows the port name in the message is
    // left open.
    EXPECT_EQ(Text(serial.Message).rfind("Invalid serial port handle received for port name '/dev/velmora-no-such-port'", 0), 0u)
        << Describe(serial);
    EXPECT_EQ(serial.Line, 63);
    EXPECT_EQ(Text(serial.Function), "Configure");
}

// Without a record the handle is the sole sign of the outcome: nonzero for the attached reader,
// zero for the refused Dummy type.
TEST_F(CreateInstanceTest, NullRecordStillTellsSuccessFromFailure)
{
    auto reader = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
    HidApiStandIn::AddDevice(
        {"/dev/hidraw0", FacadeTests::kVendorId, FacadeTests::kProductId, L"FR1", L"Reader", std::nullopt, reader});
    ScopedFacade good(ProtocolFacade::CreateInstance(FacadeTests::UsbDefinition(ProtocolType::FeatureReport, "FR1"),
                                                     1, nullptr));
    EXPECT_NE(good.Handle(), 0u);
    EXPECT_EQ(ProtocolFacade::CreateInstance(FacadeTests::UsbDefinition(ProtocolType::Dummy, "FR1"), 1, nullptr), 0u);
}

TEST_F(CreateInstanceTest, DestroyClosesTheDeviceAndForgetsTheHandle)
{
    auto reader = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
    HidApiStandIn::AddDevice(
        {"/dev/hidraw0", FacadeTests::kVendorId, FacadeTests::kProductId, L"FR1", L"Reader", std::nullopt, reader});
    // Held as a bare handle because the test destroys the instance itself, midway.
    ProtocolHandle const handle =
        ProtocolFacade::CreateInstance(FacadeTests::UsbDefinition(ProtocolType::FeatureReport, "FR1"), 1, nullptr);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 1);
    // This shared ownership keeps the object alive past DestroyInstance, so the late call below
    // reaches a valid facade and not freed memory.
    std::shared_ptr<ProtocolFacade> const held = ProtocolFacade::Acquire(handle);
    ASSERT_TRUE(held);

    ProtocolFacade::DestroyInstance(handle);
    // The device is closed by DestroyInstance itself, even though a holder still keeps the facade
    // object alive.
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
    EXPECT_EQ(ProtocolFacade::GetInstance(handle), nullptr);
    EXPECT_EQ(ProtocolFacade::Acquire(handle), nullptr);
    // The holder may still call in and is told; nothing reaches the device.
    try {
        // Here the error leaves Beep as a C++ exception and is not turned into a
        // ProtocolCommandResult, so holders of an acquired facade must be ready to catch it.
        held->Beep(1, VelProtocol::BEEP_DURATION::Short);
        ADD_FAILURE() << "no exception";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "ProtocolFacade instance is being destroyed");
    }
    // Harmless: again, unknown, zero.
    ProtocolFacade::DestroyInstance(handle);
    ProtocolFacade::DestroyInstance(0);
    // Handles are addresses, so an unknown value has to be looked up in the registry and not
    // dereferenced.
    ProtocolFacade::DestroyInstance(0x1234);
    EXPECT_EQ(ProtocolFacade::GetInstance(0), nullptr);
    // Confirms that neither the repeated destroys nor the late Beep used a device handle after it
    // was closed.
    EXPECT_EQ(HidApiStandIn::InvalidHandleUses(), 0);
}

} // namespace
