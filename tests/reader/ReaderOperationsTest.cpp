// The reader's operations on the three simulated readers: the capability
// frame around each (before Init, refused capabilities, failed replies), the
// exchanges of the multi-step operations and credential subscriptions.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <tuple>
#include <type_traits>

#include "CapabilityRule.h"
#include "ChildProcess.h"
#include "ReaderCapabilityProfile.h"
#include "ReaderException.h"
#include "ReaderOperationsFixture.h"
#include "ReaderOperationsRig.h"
#include "reader/ReaderConfigurationConversion.h"
#include "TestFiles.h"
#include "VelResult.h"
#include "common/BleHwgFileParser.h"
#include "common/HwgFileParser.h"

namespace {

using ReaderOperationsRig::Attached;
using ReaderOperationsRig::SimParamName;
using ReaderOperationsRig::OpsReader;
using ReaderOperationsRig::Requests;
using ReaderOperationsRig::Sim;
using ReaderOperationsRig::Text;

// The whole message expected from an operation that runs before Init; the text is compared in
// full, so a change in the reader's wording has to be made here as well.
char const kNoProfile[] = "Reader capability profile not initialized. Call Init() first.";

// A host holding a const reader may call every operation but the two exports.
template <typename T>
struct IsConstMember : std::false_type {};
// Matches a pointer to a member function only when the function is const; a non-const one falls
// back to the false case above. Return type, class and arguments are left open, so one pattern
// serves the different signatures listed below.
template <typename R, typename C, typename... A>
struct IsConstMember<R (C::*)(A...) const> : std::true_type {};

// Checked while compiling, with no test run needed. The comparison works both ways: dropping const
// from Beep stops the build, and so does adding it to an export. The named method must not be
// overloaded, because the address of an overloaded name has no single type here.
#define ASSERT_OPERATION_CONSTNESS(name, isConst)                                                                    \
    static_assert(IsConstMember<decltype(&Vel::Reader::name)>::value == (isConst), #name " constness")
ASSERT_OPERATION_CONSTNESS(GetCardData, true);
ASSERT_OPERATION_CONSTNESS(Beep, true);
ASSERT_OPERATION_CONSTNESS(GetBeeperVolume, true);
ASSERT_OPERATION_CONSTNESS(SetBeeperVolume, true);
ASSERT_OPERATION_CONSTNESS(AnalyzeCard, true);
ASSERT_OPERATION_CONSTNESS(GetLuid, true);
ASSERT_OPERATION_CONSTNESS(SetLuid, true);
ASSERT_OPERATION_CONSTNESS(GetModuleState, true);
ASSERT_OPERATION_CONSTNESS(SetModuleState, true);
ASSERT_OPERATION_CONSTNESS(GetQueuedCardData, true);
ASSERT_OPERATION_CONSTNESS(EnableKeystroking, true);
ASSERT_OPERATION_CONSTNESS(ResetReaderConfiguration, true);
ASSERT_OPERATION_CONSTNESS(WriteUserDefaultsToReader, true);
ASSERT_OPERATION_CONSTNESS(ConfigureBaudRate, true);
ASSERT_OPERATION_CONSTNESS(GetSupportedCardTypes, true);
ASSERT_OPERATION_CONSTNESS(EnableTransparentMode, true);
ASSERT_OPERATION_CONSTNESS(GetTransparentModeStatus, true);
ASSERT_OPERATION_CONSTNESS(GetReaderConfiguration, true);
ASSERT_OPERATION_CONSTNESS(SetReaderConfiguration, true);
ASSERT_OPERATION_CONSTNESS(GetLedConfiguration, true);
ASSERT_OPERATION_CONSTNESS(SetLedConfiguration, true);
ASSERT_OPERATION_CONSTNESS(WriteSmartCardConfigurationToReader, true);
ASSERT_OPERATION_CONSTNESS(ReadSmartCardConfigurationFromReader, true);
ASSERT_OPERATION_CONSTNESS(WriteHwgFileToReader, true);
ASSERT_OPERATION_CONSTNESS(WriteBleConfigurationToReader, true);
ASSERT_OPERATION_CONSTNESS(OnCredentialPresented, true);
ASSERT_OPERATION_CONSTNESS(UnsubscribeCredentialCallback, true);
ASSERT_OPERATION_CONSTNESS(ReadHwgFileFromReader, false);
ASSERT_OPERATION_CONSTNESS(ReadBleConfigurationFromReader, false);
#undef ASSERT_OPERATION_CONSTNESS

// What an operation meets on a reader of one protocol once initialised.
enum class Offer {
    Offered,    // the protocol runs it
    NotOffered, // the protocol refuses it: a failed record, nothing sent
    Refused,    // the default profile lacks a required capability
    Vacuous,    // runs, but the reader reports no configurations to work on
};

// One row of the operations table: a name, a call that runs the operation with prepared arguments,
// and what it meets on each protocol. The three offers stand in the order FeatureReport, Kly36,
// SerialBinary, and the two texts at the end stay null unless a row needs them. The name must be
// the one the reader puts in its error messages, since the tests build the expected text from it.
struct OperationCase {
    char const* name;
    std::function<void(OpsReader&, VelTestSupport::TempDirectory const&)> run;
    Offer featureReport;
    Offer kly36;
    Offer serialBinary;
    // The operation whose frame reports a failed reply: the export runs whole
    // configuration reads, whose own failure ends it.
    char const* failingOperation = nullptr;
    // The missing capabilities as the refusal lists them.
    char const* refusedText = nullptr;
};

struct OperationOnReader {
    OperationCase operation;
    Sim sim;
};

void PrintTo(OperationOnReader const& c, std::ostream* os) { *os << c.operation.name << " on " << SimName(c.sim); }

std::string NameOf(::testing::TestParamInfo<OperationOnReader> const& info)
{
    return std::string(info.param.operation.name) + "_" + SimName(info.param.sim);
}

Offer OfferOn(OperationOnReader const& c)
{
    switch (c.sim) {
    case Sim::FeatureReport: return c.operation.featureReport;
    case Sim::Kly36: return c.operation.kly36;
    case Sim::SerialBinary: return c.operation.serialBinary;
    }
    return Offer::Offered;
}

constexpr Offer O = Offer::Offered;
constexpr Offer N = Offer::NotOffered;
constexpr Offer R = Offer::Refused;
constexpr Offer V = Offer::Vacuous;

// Builds the table anew on each call. Every row runs by itself on a freshly attached reader, so no
// row may depend on what another one left behind.
std::vector<OperationCase> Operations()
{
    using Dir = VelTestSupport::TempDirectory;
    return {
        {"Beep", [](OpsReader& r, Dir const&) { r.Beep(2, VelProtocol::BEEP_DURATION::Short); }, O, O, O},
        {"GetCardData",
         [](OpsReader& r, Dir const&) {
             Vel::CardData card;
             card.data.assign(32, 0);
             r.GetCardData(card, VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes);
         },
         O, N, O},
        {"GetBeeperVolume",
         [](OpsReader& r, Dir const&) {
             VelProtocol::BeepVolume volume{};
             r.GetBeeperVolume(volume);
         },
         O, N, O},
        {"SetBeeperVolume", [](OpsReader& r, Dir const&) { r.SetBeeperVolume(VelProtocol::BeepVolume::Level3); }, O, O,
         O},
        {"AnalyzeCard", [](OpsReader& r, Dir const&) { r.AnalyzeCard(nullptr); }, R, R, R, nullptr,
         "READER_CAPABILITY_CARD_ANALYZER"},
        {"GetReaderConfiguration",
         [](OpsReader& r, Dir const&) {
             VelCommon::ReaderConfiguration flat{};
             VelCommon::ExtendedConfiguration extended{};
             r.GetReaderConfiguration(0, flat, extended);
         },
         O, N, O},
        {"SetReaderConfiguration",
         [](OpsReader& r, Dir const&) {
             VelCommon::ReaderConfiguration flat{};
             flat.DisableKeystroking = 1;
             VelCommon::ExtendedConfiguration extended{};
             VelCommon::HashData hash{};
             r.SetReaderConfiguration(0, flat, extended, hash);
         },
         O, N, O},
        {"GetLedConfiguration",
         [](OpsReader& r, Dir const&) {
             Vel::LedConfiguration led{};
             r.GetLedConfiguration(0, led);
         },
         O, N, O},
        {"SetLedConfiguration", [](OpsReader& r, Dir const&) { r.SetLedConfiguration(0, Vel::LedConfiguration{2, 1}); },
         O, N, O},
        {"GetLuid",
         [](OpsReader& r, Dir const&) {
             VelProtocol::LuidResponseInformation luid{};
             r.GetLuid(luid);
         },
         O, N, O},
        {"SetLuid", [](OpsReader& r, Dir const&) { r.SetLuid(0x1234); }, O, N, O},
        {"GetModuleState",
         [](OpsReader& r, Dir const&) {
             // Module 1 is the one PrepareReader makes known to the simulated reader, so this row
             // and the next can succeed there.
             auto state = static_cast<VelProtocol::ReaderModuleState>(1);
             r.GetModuleState(static_cast<VelProtocol::ReaderModuleId>(1), state);
         },
         O, N, N},
        {"SetModuleState",
         [](OpsReader& r, Dir const&) {
             r.SetModuleState(static_cast<VelProtocol::ReaderModuleId>(1),
                              static_cast<VelProtocol::ReaderModuleState>(1));
         },
         O, N, N},
        {"GetQueuedCardData",
         [](OpsReader& r, Dir const&) {
             VelProtocol::QueuedIdInformation information{};
             r.GetQueuedCardData(VelProtocol::QueuedIdFlagParameters::None, information);
         },
         O, N, O},
        // A Kly36 reader reports no configurations: there is nothing to switch.
        {"EnableKeystroking", [](OpsReader& r, Dir const&) { r.EnableKeystroking(true); }, O, V, O},
        {"ReadSmartCardConfigurationFromReader",
         [](OpsReader& r, Dir const&) {
             VelCommon::SmartCardConfiguration configuration{};
             configuration.Header.BlobType = 2;
             configuration.Header.DataLength = 8;
             r.ReadSmartCardConfigurationFromReader(configuration);
         },
         O, N, N},
        // Likewise a Kly36 export holds no configuration.
        {"ReadHwgFileFromReader", [](OpsReader& r, Dir const& d) { r.ReadHwgFileFromReader(d.File("out.hwg+"), true); },
         O, V, O, "GetReaderConfiguration"},
        {"ResetReaderConfiguration",
         [](OpsReader& r, Dir const&) { r.ResetReaderConfiguration(Vel::CheckpointType::FactoryDefaults); }, O, N, O},
        {"WriteUserDefaultsToReader", [](OpsReader& r, Dir const&) { r.WriteUserDefaultsToReader(); }, O, N, O},
        {"ReadBleConfigurationFromReader",
         [](OpsReader& r, Dir const& d) {
             r.ReadBleConfigurationFromReader(VelCommon::BleDataType::Key, d.File("out.blehwg"));
         },
         O, N, N},
        {"GetSupportedCardTypes",
         [](OpsReader& r, Dir const&) {
             std::vector<VelCommon::CardType> types;
             r.GetSupportedCardTypes(types);
         },
         O, O, O},
        {"EnableTransparentMode", [](OpsReader& r, Dir const&) { r.EnableTransparentMode(true, true); }, O, R, R,
         nullptr, "READER_CAPABILITY_TRANSPARENT_MODE"},
        {"GetTransparentModeStatus",
         [](OpsReader& r, Dir const&) {
             VelProtocol::TransparentModeState state{};
             VelProtocol::TransparentModeStatus status{};
             r.GetTransparentModeStatus(state, status);
         },
         O, R, R, nullptr, "READER_CAPABILITY_TRANSPARENT_MODE"},
    };
}

// Crosses the table with the three readers: the 23 operations above give 69 cases, listed
// operation by operation.
std::vector<OperationOnReader> OperationsOnReaders()
{
    std::vector<OperationOnReader> all;
    for (OperationCase const& operation : Operations()) {
        for (Sim sim : {Sim::FeatureReport, Sim::Kly36, Sim::SerialBinary}) {
            all.push_back({operation, sim});
        }
    }
    return all;
}

// Card type codes the catalogue knows.
constexpr uint16_t kCdvi = 0xE912;
constexpr uint16_t kCepas = 0x7A01;

/// A FeatureReport reader with the RF Legic module (transparent mode) and
/// module 1 known, so that every operation it offers can succeed.
void PrepareReader(Attached& attached)
{
    // Sets up all three simulated readers whichever one the test attached, so callers need not
    // look at the protocol. Callers run it before Init, so that whatever Init reads already
    // reflects these values.
    attached.rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.installedHardware = 0x08;
        s.supportedHardware = 0x3FF;
        s.moduleStates[1] = 0;
        s.supportedCards = {kCdvi};
    });
    attached.rig.serial.Update([](VelTestSupport::SimulatedSerialBinaryState& s) { s.supportedCards = {kCdvi}; });
    attached.rig.kly36->SetSupportedCards({kCdvi});
}

class OperationTable : public ::testing::TestWithParam<OperationOnReader> {
protected:
    // Leaves the reader without Init, since one test needs that state and the others call Init
    // themselves. Each case gets its own reader and its own temporary directory for the files it
    // writes.
    OperationTable()
        : attached(GetParam().sim)
    {
        PrepareReader(attached);
    }

    Attached attached;
    VelTestSupport::TempDirectory directory;
};

// Goes through the whole table, so it holds for operations that the protocol would refuse later
// too: the missing profile is found first, whatever the operation or reader.
TEST_P(OperationTable, BeforeInitFailsWithTheProfileMessageAndSendsNothing)
{
    OperationCase const& c = GetParam().operation;
    Requests sent;
    try {
        sent = attached.Segment([&] { c.run(attached.reader(), directory); });
        FAIL() << "the operation succeeded";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage(), kNoProfile);
        EXPECT_EQ(e.GetFile(), "AbstractReader");
        EXPECT_EQ(e.GetLine(), 120);
        EXPECT_EQ(e.GetFunction(), "GetCapabilityProfile");
        EXPECT_FALSE(e.HasProtocolException());
    }
    // The full log is asked, which also covers the time since the facade was opened: without Init
    // the simulated reader has received no request.
    EXPECT_TRUE(attached.Log().empty());
}

TEST_P(OperationTable, AHealthyReaderRunsWhatItOffers)
{
    OperationCase const& c = GetParam().operation;
    attached.reader().Init();
    Offer const offer = OfferOn(GetParam());
    if (offer == Offer::Offered) {
        EXPECT_NO_THROW(c.run(attached.reader(), directory));
        return;
    }
    if (offer == Offer::Vacuous) {
        Requests sent;
        EXPECT_NO_THROW(sent = attached.Segment([&] { c.run(attached.reader(), directory); }));
        EXPECT_TRUE(sent.empty());
        return;
    }
    Requests sent;
    try {
        sent = attached.Segment([&] { c.run(attached.reader(), directory); });
        FAIL() << "the operation succeeded";
    } catch (Vel::ReaderException const& e) {
        if (offer == Offer::Refused) {
            // For AnalyzeCard the expected text ends in READER_CAPABILITY_CARD_ANALYZER. A profile
            // refusal comes before any protocol call, so the exception carries no protocol
            // exception.
            EXPECT_EQ(e.GetMessage(), std::string("Operation '") + c.name +
                                          "' requires capabilities that this reader does not support: " +
                                          c.refusedText);
            EXPECT_EQ(e.GetFile(), "ExecutionHelpers");
            EXPECT_EQ(e.GetLine(), 157);
            EXPECT_FALSE(e.HasProtocolException());
        } else {
            std::string const failing = c.failingOperation ? c.failingOperation : c.name;
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix; the protocol's own wording follows it and is checked just for the word
            // "not".
            EXPECT_EQ(e.GetMessage().rfind("Operation '" + failing + "' failed [Protocol Exception: ", 0), 0u)
                << e.GetMessage();
            EXPECT_TRUE(e.HasProtocolException());
            EXPECT_NE(e.GetProtocolMessage().find("not"), std::string::npos) << e.GetProtocolMessage();
        }
    }
    // A refusal, by the profile or by the protocol, sends nothing.
    EXPECT_TRUE(sent.empty());
}

INSTANTIATE_TEST_SUITE_P(Reader, OperationTable, ::testing::ValuesIn(OperationsOnReaders()), NameOf);

// ---- Required capabilities -------------------------------------------------------------------

/// What each operation of the table requires, in the order its refusal names them.
std::vector<Vel::ReaderCapability> RequiredBy(std::string const& name)
{
    // Built once and shared by the calls. An empty list, as for GetCardData and
    // GetSupportedCardTypes, means the operation has to run on a reader with no capability at all.
    static std::map<std::string, std::vector<Vel::ReaderCapability>> const required = {
        {"Beep", {Vel::READER_CAPABILITY_BEEPER}},
        {"GetCardData", {}},
        {"GetBeeperVolume", {Vel::READER_CAPABILITY_BEEPER}},
        {"SetBeeperVolume", {Vel::READER_CAPABILITY_BEEPER}},
        {"AnalyzeCard", {Vel::READER_CAPABILITY_CARD_ANALYZER}},
        {"GetReaderConfiguration", {Vel::READER_CAPABILITY_CONFIGURABLE}},
        {"SetReaderConfiguration", {Vel::READER_CAPABILITY_CONFIGURABLE}},
        {"GetLedConfiguration", {Vel::READER_CAPABILITY_LED_CONFIGURATION}},
        {"SetLedConfiguration", {Vel::READER_CAPABILITY_LED_CONFIGURATION}},
        {"GetLuid", {Vel::READER_CAPABILITY_LUID}},
        {"SetLuid", {Vel::READER_CAPABILITY_LUID}},
        {"GetModuleState", {Vel::READER_CAPABILITY_MODULE_CONTROL}},
        {"SetModuleState", {Vel::READER_CAPABILITY_MODULE_CONTROL}},
        {"GetQueuedCardData", {Vel::READER_CAPABILITY_QUEUED_CARD_DATA}},
        {"EnableKeystroking", {Vel::READER_CAPABILITY_KEYSTROKING}},
        {"ReadSmartCardConfigurationFromReader", {Vel::READER_CAPABILITY_SMART_CARD}},
        {"ReadHwgFileFromReader", {Vel::READER_CAPABILITY_CONFIGURABLE}},
        {"ResetReaderConfiguration", {Vel::READER_CAPABILITY_CONFIGURABLE}},
        {"WriteUserDefaultsToReader", {Vel::READER_CAPABILITY_CONFIGURABLE}},
        {"ReadBleConfigurationFromReader", {Vel::READER_CAPABILITY_BLUETOOTH}},
        {"GetSupportedCardTypes", {}},
        {"EnableTransparentMode", {Vel::READER_CAPABILITY_TRANSPARENT_MODE}},
        {"GetTransparentModeStatus", {Vel::READER_CAPABILITY_TRANSPARENT_MODE}},
        {"ConfigureBaudRate", {Vel::READER_CAPABILITY_BAUD_RATE}},
        {"WriteSmartCardConfigurationToReader", {Vel::READER_CAPABILITY_SMART_CARD}},
        {"WriteHwgFileToReader", {Vel::READER_CAPABILITY_CONFIGURABLE}},
        {"WriteBleConfigurationToReader", {Vel::READER_CAPABILITY_BLUETOOTH}},
    };
    // A name without an entry throws, so an operation added to the table fails its test until its
    // requirements are written down here.
    return required.at(name);
}

/// The table's operations and those that need a file to start from, written
/// here without the reader so that only the operation itself is checked.
std::vector<OperationCase> OperationsWithImports()
{
    using Dir = VelTestSupport::TempDirectory;
    // Extends the table by the operations left out of it. Their offers are filled in to complete
    // the row but are not read, because the capability test runs on the FeatureReport reader alone
    // and looks at the name and the call.
    std::vector<OperationCase> all = Operations();
    all.push_back({"ConfigureBaudRate",
                   [](OpsReader& r, Dir const&) { r.ConfigureBaudRate(VelCommon::SerialPortBaudRate::Baud9600); }, O,
                   O, O});
    all.push_back({"WriteSmartCardConfigurationToReader",
                   [](OpsReader& r, Dir const& d) {
                       // An import file without settings: the end marker carries the CRC-32 of
                       // empty content, as no entry stands before it.
                       std::string const path = d.File("empty.ini");
                       VelTestSupport::WriteFileBytes(path, "[EOF]\niEndOfIniFile=" + VelCommon::CalculateCrc32Hex({}));
                       r.WriteSmartCardConfigurationToReader(path);
                   },
                   O, O, O});
    all.push_back({"WriteHwgFileToReader",
                   [](OpsReader& r, Dir const& d) {
                       VelCommon::ReaderConfiguration flat{};
                       flat.DisableKeystroking = 1;
                       // The file gets one configuration for each that the reader reports, so the
                       // row follows the simulated reader's count. The count comes from the
                       // metadata, so Init has to run first.
                       size_t const count = r.MetadataSnapshot().ConfigurationCount;
                       std::string const path = d.File("in.hwg+");
                       VelCommon::HwgFileParser::WriteConfigurationToHwgFile(
                           std::vector<VelCommon::ReaderConfiguration>(count, flat),
                           std::vector<VelCommon::ExtendedConfiguration>(count), path, {"1", "1", false});
                       r.WriteHwgFileToReader(path);
                   },
                   O, O, O});
    all.push_back({"WriteBleConfigurationToReader",
                   [](OpsReader& r, Dir const& d) {
                       VelCommon::ReaderBleConfiguration configuration{};
                       configuration.SetBleDataType(VelCommon::BleDataType::Key)
                           .SetBleData(std::vector<uint8_t>(128, 0x11));
                       std::string const path = d.File("in.blehwg");
                       VelCommon::BleHwgFileParser::WriteBleConfigurationToBleHwgFile(configuration, path, {"1", "1"},
                                                                                      true);
                       r.WriteBleConfigurationToReader(VelCommon::BleDataType::Key, path);
                   },
                   O, O, O});
    return all;
}

void PrintTo(OperationCase const& c, std::ostream* os) { *os << c.name; }

class RequiredCapabilities : public ::testing::TestWithParam<OperationCase> {};

/// Leaves the profile granting exactly the given capabilities.
void GrantOnly(Vel::ReaderCapabilityProfile& profile, std::vector<Vel::ReaderCapability> const& granted)
{
    // Static storage keeps the record alive for as long as any rule built on it.
    static ReaderMetadataStruct const unused{};
    // Walks the enumeration by number, so it covers the values from BEEPER to CONFIGURABLE. A
    // capability added outside these two ends would keep the rule Init gave it, so the range here
    // and in the test below must grow with the enumeration.
    for (int value = Vel::READER_CAPABILITY_BEEPER; value <= Vel::READER_CAPABILITY_CONFIGURABLE; ++value) {
        auto const capability = static_cast<Vel::ReaderCapability>(value);
        bool const grant = std::find(granted.begin(), granted.end(), capability) != granted.end();
        // The base rule grants always.
        profile.RegisterRule(capability, grant ? std::make_unique<Vel::CapabilityRule>(unused) : nullptr);
    }
}

// Proves the requirements from two sides. With just the required capabilities the check must let
// the operation pass, so none is missing from the list; with all others granted it must refuse by
// naming the full list, so no listed one is superfluous.
TEST_P(RequiredCapabilities, AreExactlyTheOperationsOwn)
{
    OperationCase const& c = GetParam();
    std::vector<Vel::ReaderCapability> const required = RequiredBy(c.name);
    Attached attached(Sim::FeatureReport);
    PrepareReader(attached);
    attached.reader().Init();
    VelTestSupport::TempDirectory directory;
    // The profile exists only after Init; asking for it earlier throws. It is returned by
    // reference, so the rules registered below apply to the reader's next operation.
    Vel::ReaderCapabilityProfile& profile = attached.reader().GetCapabilityProfile();

    // Its own capabilities and nothing else: whatever happens then, the
    // capability check lets it through.
    GrantOnly(profile, required);
    // Both a normal return and a failure for another reason pass. A message that speaks of
    // required capabilities is the one outcome that fails, as it means RequiredBy leaves one out.
    try {
        c.run(attached.reader(), directory);
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage().find("requires capabilities"), std::string::npos) << e.GetMessage();
    }

    // Every other capability: refused, naming exactly its own, nothing sent.
    std::vector<Vel::ReaderCapability> others;
    for (int value = Vel::READER_CAPABILITY_BEEPER; value <= Vel::READER_CAPABILITY_CONFIGURABLE; ++value) {
        auto const capability = static_cast<Vel::ReaderCapability>(value);
        // Collects the complement. For an operation without requirements that is the whole range,
        // and the run below has to succeed.
        if (std::find(required.begin(), required.end(), capability) == required.end()) {
            others.push_back(capability);
        }
    }
    GrantOnly(profile, others);
    Requests sent;
    try {
        sent = attached.Segment([&] { c.run(attached.reader(), directory); });
        EXPECT_TRUE(required.empty()) << "ran without " << Vel::JoinReaderCapabilityNames(required);
    } catch (Vel::ReaderException const& e) {
        ASSERT_FALSE(required.empty()) << e.GetMessage();
        EXPECT_EQ(e.GetMessage(), std::string("Operation '") + c.name +
                                      "' requires capabilities that this reader does not support: " +
                                      Vel::JoinReaderCapabilityNames(required));
        EXPECT_TRUE(sent.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, RequiredCapabilities, ::testing::ValuesIn(OperationsWithImports()),
                         [](::testing::TestParamInfo<OperationCase> const& info) {
                             return std::string(info.param.name);
                         });

/// The operations a reader runs, for the failures of its replies.
class OfferedOperationTable : public OperationTable {};

// Keeps the pairs marked as offered; the rest never get as far as a reply that could fail. Beep
// stays in for all three readers, while GetLuid loses Kly36.
std::vector<OperationOnReader> OfferedOperations()
{
    std::vector<OperationOnReader> offered;
    for (OperationOnReader const& c : OperationsOnReaders()) {
        if (OfferOn(c) == Offer::Offered) {
            offered.push_back(c);
        }
    }
    return offered;
}

// Follows a failure from the wire to the caller: the frame wraps the protocol's record into its
// own message, the exception keeps the record's message and type, and PopulateVelResult carries
// both into the C record.
TEST_P(OfferedOperationTable, AFailedReplyBecomesTheFrameFailureCarryingTheRecord)
{
    OperationCase const& c = GetParam().operation;
    attached.reader().Init();
    // Has to come after Init, which itself needs answers from the reader. From here on no request
    // gets a good reply.
    attached.FailEveryReply();
    try {
        c.run(attached.reader(), directory);
        FAIL() << "the operation succeeded";
    } catch (Vel::ReaderException const& e) {
        // An export reports the failure of the configuration read inside it, so
        // ReadHwgFileFromReader expects GetReaderConfiguration in the text instead of its own
        // name.
        std::string const failing = c.failingOperation ? c.failingOperation : c.name;
        EXPECT_EQ(e.GetMessage(), "Operation '" + failing + "' failed [Protocol Exception: " +
                                      e.GetProtocolMessage() + "]");
        EXPECT_EQ(e.GetFile(), "ExecutionHelpers");
        // A different line from the capability refusal's 157: the two failures leave the same
        // helper at different places, and callers can see which one they met.
        EXPECT_EQ(e.GetLine(), 169);
        EXPECT_EQ(e.GetFunction(), "ExecuteWithCapabilityCheck");
        ASSERT_TRUE(e.HasProtocolException());
        EXPECT_FALSE(e.GetProtocolMessage().empty());

        VelResult result;
        // Starts from zero so that the fields checked below can only hold what PopulateVelResult
        // put there.
        std::memset(&result, 0, sizeof(result));
        e.PopulateVelResult(result);
        EXPECT_EQ(result.HasException, 1);
        EXPECT_EQ(Text(result.Message), e.GetMessage());
        EXPECT_EQ(Text(result.File), "ExecutionHelpers");
        // The cast makes a copy, since the comparison takes its arguments by reference and the
        // field is unaligned in this record.
        EXPECT_EQ(static_cast<int32_t>(result.Line), 169);
        EXPECT_EQ(result.HasProtocolException, 1);
        EXPECT_EQ(Text(result.ProtocolMessage), e.GetProtocolMessage());
        EXPECT_EQ(Text(result.ProtocolExceptionType), e.GetProtocolExceptionType());
        EXPECT_FALSE(e.GetProtocolExceptionType().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, OfferedOperationTable, ::testing::ValuesIn(OfferedOperations()), NameOf);

// ---- Operations that never reach the reader ----------------------------------------------

class EachReader : public ::testing::TestWithParam<Sim> {
protected:
    // Init runs after the preparation and outside any measured segment, so the tests built on this
    // start with an initialised reader whose own start-up requests do not count.
    EachReader()
        : attached(GetParam())
    {
        PrepareReader(attached);
        attached.reader().Init();
    }
    Attached attached;
};

TEST_P(EachReader, ConfigureBaudRateIsNotImplementedAndSendsNothing)
{
    Requests sent;
    try {
        sent = attached.Segment(
            [&] { attached.reader().ConfigureBaudRate(VelCommon::SerialPortBaudRate::Baud115200); });
        FAIL() << "the operation succeeded";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage(), "This function is not yet implemented.");
        EXPECT_EQ(e.GetFile(), "Reader");
        EXPECT_EQ(e.GetLine(), 791);
        // The exception is raised inside a lambda, whose call operator is the function that gets
        // named.
        EXPECT_EQ(e.GetFunction(), "operator()");
    }
    EXPECT_TRUE(sent.empty());
}

TEST_P(EachReader, AnUnsupportedCheckpointIsRefusedAfterTheCapabilityCheck)
{
    // Neither value is a supported checkpoint. The expected message is the checkpoint's own even
    // on Kly36, where the protocol does not offer a reset, so the value has to be judged before
    // the protocol is asked.
    for (uint8_t value : {0, 3}) {
        Requests sent;
        try {
            sent = attached.Segment(
                [&] { attached.reader().ResetReaderConfiguration(static_cast<Vel::CheckpointType>(value)); });
            FAIL() << "checkpoint " << int(value) << " accepted";
        } catch (Vel::ReaderException const& e) {
            EXPECT_EQ(e.GetMessage(), "Unsupported checkpoint type.");
            EXPECT_EQ(e.GetLine(), 764);
        }
        EXPECT_TRUE(sent.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, EachReader, ::testing::Values(Sim::FeatureReport, Sim::Kly36, Sim::SerialBinary),
                         SimParamName);

// ---- Multi-step operations -------------------------------------------------------------------

// The reader's exchanges for one operation must be those of the facade
// operations that make it up, run directly in order from the same start.
class Exchanges : public ::testing::TestWithParam<Sim> {
protected:
    Exchanges()
        : attached(GetParam())
    {
        PrepareReader(attached);
    }

    void Init() { attached.reader().Init(); }

    /// Compares the reader's exchanges with the facade steps' own.
    void ExpectSameExchanges(std::function<void()> const& operation,
                             std::function<void(VelProtocol::ProtocolFacade&)> const& steps)
    {
        // Both runs have to start from the same simulated state. Without the restore the second
        // would read back what the first had written, and a read-modify-write operation could send
        // different bytes.
        attached.SaveState();
        Requests const byReader = attached.Segment(operation);
        attached.RestoreState();
        Requests const direct = attached.Segment([&] { steps(attached.facade()); });
        EXPECT_EQ(byReader, direct);
        // Two empty lists would compare equal, so this makes sure that the steps did send
        // something.
        EXPECT_FALSE(direct.empty());
    }

    Attached attached;
};

TEST_P(Exchanges, ResetToFactoryDefaultsCopiesThenLoads)
{
    Init();
    // The lists are compared in order, so the copy into Stored2 has to go out before the load. The
    // checks inside the steps make sure that the direct run itself succeeded and did not merely
    // fail in the same way as the reader.
    ExpectSameExchanges([&] { attached.reader().ResetReaderConfiguration(Vel::CheckpointType::FactoryDefaults); },
                        [](VelProtocol::ProtocolFacade& f) {
                            EXPECT_FALSE(f.CopyConfiguration(VelProtocol::ConfigurationLocation::FactoryDefaults,
                                                             VelProtocol::ConfigurationLocation::Stored2, 0, 0)
                                             .HasException);
                            EXPECT_FALSE(f.LoadStoredDefaults().HasException);
                        });
}

TEST_P(Exchanges, ResetToUserDefaultsOnlyLoads)
{
    Init();
    ExpectSameExchanges([&] { attached.reader().ResetReaderConfiguration(Vel::CheckpointType::UserDefaults); },
                        [](VelProtocol::ProtocolFacade& f) { EXPECT_FALSE(f.LoadStoredDefaults().HasException); });
}

TEST_P(Exchanges, WriteUserDefaultsCopiesTheStoredSetOver)
{
    Init();
    ExpectSameExchanges([&] { attached.reader().WriteUserDefaultsToReader(); },
                        [](VelProtocol::ProtocolFacade& f) {
                            EXPECT_FALSE(f.CopyConfiguration(VelProtocol::ConfigurationLocation::Stored1,
                                                             VelProtocol::ConfigurationLocation::Stored2, 0, 0)
                                             .HasException);
                        });
}

TEST_P(Exchanges, SetLuidIsStored)
{
    Init();
    ExpectSameExchanges([&] { attached.reader().SetLuid(0x0A0B); },
                        [](VelProtocol::ProtocolFacade& f) {
                            EXPECT_FALSE(f.SetLuid(0x0A0B).HasException);
                            EXPECT_FALSE(f.WriteConfiguration(1).HasException);
                        });
}

TEST_P(Exchanges, SetLedConfigurationReadsBlockThreeAndWritesItBack)
{
    Init();
    ExpectSameExchanges([&] { attached.reader().SetLedConfiguration(1, Vel::LedConfiguration{3, 1}); },
                        [](VelProtocol::ProtocolFacade& f) {
                            // The read of block 3 takes no index, so configuration 1 has to be
                            // made active first.
                            EXPECT_FALSE(f.SetActiveConfiguration(1).HasException);
                            VelProtocol::ReaderConfigurationBlock3 block{};
                            EXPECT_FALSE(f.GetConfigurationBlock3(block).HasException);
                            // Expected result of LedConfiguration{3, 1}: software control on, red
                            // off, green on. The other fields of the block keep what the reader
                            // returned, which is why the block is read before it is written.
                            block.EnabledSoftwareControlledLed = 1;
                            block.EnableRedLed = 0;
                            block.EnableGreenLed = 1;
                            EXPECT_FALSE(f.SetConfigurationBlock3(1, block).HasException);
                            EXPECT_FALSE(f.WriteConfiguration(1).HasException);
                        });
}

TEST_P(Exchanges, SetReaderConfigurationSelectsWritesAndStores)
{
    Init();
    VelCommon::ReaderConfiguration flat{};
    // The hold time shows the conversion at work: 100 ms set here arrives as 2 in block 2, as
    // checked below.
    flat.SetDisableKeystroking(true).SetFacDigitCount(3).SetDataHoldTimeMs(100);
    // The host's capability bytes are never sent.
    flat.ReaderSupportsExtendedMode = 1;
    // Both are left empty, and the steps below hold no request for either, so the reader must not
    // send one for them.
    VelCommon::ExtendedConfiguration extended{};
    VelCommon::HashData hash{};
    ExpectSameExchanges([&] { attached.reader().SetReaderConfiguration(1, flat, extended, hash); },
                        [&](VelProtocol::ProtocolFacade& f) {
                            EXPECT_FALSE(f.SetActiveConfiguration(1).HasException);
                            // The library's own conversion, fed with the metadata from Init, gives
                            // the expected blocks. The host set ReaderSupportsExtendedMode to 1,
                            // and the check after it shows that this value is gone from what is
                            // sent.
                            VelProtocol::ReaderConfiguration const blocks =
                                Vel::ToReaderConfigurationBlocks(flat, attached.reader().MetadataSnapshot());
                            EXPECT_EQ(blocks.Block2.ReaderSupportsExtendedMode, 0);
                            EXPECT_EQ(blocks.Block2.DataHoldTime, 2);
                            EXPECT_FALSE(f.SetConfiguration(1, blocks).HasException);
                            EXPECT_FALSE(f.WriteConfiguration(1).HasException);
                        });
}

struct KeystrokingCase {
    int configurations;
    bool enable;
};

void PrintTo(KeystrokingCase const& c, std::ostream* os)
{
    *os << c.configurations << " configurations, " << (c.enable ? "on" : "off");
}

class KeystrokingExchanges : public ::testing::TestWithParam<std::tuple<Sim, KeystrokingCase>> {};

std::string KeystrokingName(::testing::TestParamInfo<std::tuple<Sim, KeystrokingCase>> const& info)
{
    KeystrokingCase const& c = std::get<1>(info.param);
    return std::string(SimName(std::get<0>(info.param))) + "_" + std::to_string(c.configurations) +
           (c.enable ? "_On" : "_Off");
}

// Must run before Init, which takes the count into the metadata that EnableKeystroking goes by.
// All storage locations get the same length, so an index valid in one is valid in the others.
// Kly36 is not touched, as these tests do not use it.
void SetConfigurationCount(Attached& attached, int count)
{
    attached.rig.featureReport->WithState([count](VelTestSupport::SimulatedReaderState& s) {
        for (auto& location : s.locations) {
            location.resize(static_cast<size_t>(count));
        }
    });
    attached.rig.serial.Update(
        [count](VelTestSupport::SimulatedSerialBinaryState& s) { s.configurationCount = static_cast<uint8_t>(count); });
}

TEST_P(KeystrokingExchanges, VisitsEveryConfigurationInOrder)
{
    Sim const sim = std::get<0>(GetParam());
    KeystrokingCase const c = std::get<1>(GetParam());
    Attached attached(sim);
    SetConfigurationCount(attached, c.configurations);
    attached.reader().Init();
    // Stops the test if the simulated count did not reach the metadata, since the loop below would
    // then run a different number of times from the reader. The casts make copies of the field for
    // the comparison.
    ASSERT_EQ(static_cast<uint32_t>(attached.reader().MetadataSnapshot().ConfigurationCount),
              static_cast<uint32_t>(c.configurations));

    attached.SaveState();
    Requests const byReader = attached.Segment([&] { attached.reader().EnableKeystroking(c.enable); });
    attached.RestoreState();
    Requests const direct = attached.Segment([&] {
        VelProtocol::ProtocolFacade& f = attached.facade();
        for (int i = 0; i < c.configurations; ++i) {
            auto const index = static_cast<uint8_t>(i);
            // Block 1 is read from the active configuration, so the select comes first in each
            // round; without it each read would hit the same configuration.
            EXPECT_FALSE(f.SetActiveConfiguration(index).HasException);
            VelProtocol::ReaderConfigurationBlock1 block{};
            EXPECT_FALSE(f.GetConfigurationBlock1(block).HasException);
            // The stored flag says the opposite of the argument: switching on writes 0, switching
            // off writes 1.
            block.DisableKeystroking = c.enable ? 0 : 1;
            EXPECT_FALSE(f.SetConfigurationBlock1(index, block).HasException);
            EXPECT_FALSE(f.WriteConfiguration(1).HasException);
        }
    });
    EXPECT_EQ(byReader, direct);
    // Three configurations must cause requests and zero must cause none; without this, equal empty
    // lists would pass for any count.
    EXPECT_EQ(byReader.empty(), c.configurations == 0);
    if (sim == Sim::FeatureReport) {
        auto const state = attached.rig.featureReport->GetState();
        for (auto const& configuration : state.locations[0]) {
            // Block 1 stands at index 0 of each simulated configuration; it is parsed back from
            // raw bytes so that the flag can be read by name.
            VelProtocol::ReaderConfigurationBlock1 const block = VelProtocol::ReaderConfigurationBlock1::FromVector(
                std::vector<uint8_t>(configuration[0].begin(), configuration[0].end()));
            EXPECT_EQ(block.DisableKeystroking, c.enable ? 0 : 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, KeystrokingExchanges,
                         ::testing::Combine(::testing::Values(Sim::FeatureReport, Sim::SerialBinary),
                                            ::testing::Values(KeystrokingCase{0, true}, KeystrokingCase{1, false},
                                                              KeystrokingCase{3, true})),
                         KeystrokingName);

// Kly36 stays out: the table lists these operations as not offered there, and SaveState keeps no
// state for it.
INSTANTIATE_TEST_SUITE_P(Reader, Exchanges, ::testing::Values(Sim::FeatureReport, Sim::SerialBinary), SimParamName);

// ---- Stopping at the first failure --------------------------------------------------------------

class FeatureReportSteps : public ReaderOperationsRig::FeatureReportTest {
protected:
    // Starts after Init, so the faults that a test adds hit the operation under test and not the
    // start-up.
    FeatureReportSteps()
    {
        PrepareReader(attached);
        attached.reader().Init();
    }

    // How often the device was told to store its configuration; zero after a failure means the
    // operation stopped before that step.
    uint32_t Writes() { return device().GetState().writeConfigurationCount; }
};

TEST_F(FeatureReportSteps, AFailedFactoryCopyLoadsNothing)
{
    // The fault is given by the first bytes of a request. It breaks the copy, the first of the two
    // steps, so a load count of zero shows that the second step was never reached.
    device().AddFault(VelTestSupport::SimulatedFault::NoReply({0x89, 0x82}));
    EXPECT_THROW(attached.reader().ResetReaderConfiguration(Vel::CheckpointType::FactoryDefaults),
                 Vel::ReaderException);
    EXPECT_EQ(device().GetState().loadStoredDefaultsCount, 0u);
}

TEST_F(FeatureReportSteps, AFailedSettingIsNotStored)
{
    // The setting goes unanswered, so the store that would follow it must not happen; otherwise
    // the reader would make permanent a state nobody confirmed.
    device().AddFault(VelTestSupport::SimulatedFault::NoReply({0x8C, 0x0B}));
    EXPECT_THROW(attached.reader().SetModuleState(static_cast<VelProtocol::ReaderModuleId>(1),
                                                  static_cast<VelProtocol::ReaderModuleState>(1)),
                 Vel::ReaderException);
    EXPECT_EQ(Writes(), 0u);
}

TEST_F(FeatureReportSteps, KeystrokingStopsAtTheFirstFailedConfiguration)
{
    // The select of configuration 2 goes unanswered: configurations 0 and 1
    // are switched and stored, 2 and 3 are not touched.
    device().AddFault(VelTestSupport::SimulatedFault::NoReply({0x89, 0x81, 0x02}));
    EXPECT_THROW(attached.reader().EnableKeystroking(false), Vel::ReaderException);
    auto const state = device().GetState();
    // One store for each of configurations 0 and 1, and none for the failed or the later one.
    EXPECT_EQ(state.writeConfigurationCount, 2u);
    for (size_t i = 0; i < state.locations[0].size(); ++i) {
        VelProtocol::ReaderConfigurationBlock1 const block = VelProtocol::ReaderConfigurationBlock1::FromVector(
            std::vector<uint8_t>(state.locations[0][i][0].begin(), state.locations[0][i][0].end()));
        // Switching off writes 1, so the expected flags are 1, 1, 0, 0 for four configurations;
        // the zeros are the values from before the call. Earlier changes are not rolled back.
        EXPECT_EQ(block.DisableKeystroking, i < 2 ? 1 : 0) << "configuration " << i;
    }
}

TEST(KeystrokingRefusal, AReaderWithoutKeystrokingIsRefusedBeforeAnythingIsSent)
{
    // Uses its own reader instead of the shared fixture, because the part number has to be changed
    // before Init sets up the profile and the fixture has already run Init.
    Attached attached(Sim::FeatureReport);
    attached.rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) { s.partNumber = "PN-2000-01"; });
    attached.reader().Init();
    Requests sent;
    try {
        sent = attached.Segment([&] { attached.reader().EnableKeystroking(true); });
        FAIL() << "keystroking switched";
    } catch (Vel::ReaderException const& e) {
        EXPECT_EQ(e.GetMessage(), "Operation 'EnableKeystroking' requires capabilities that this reader does not "
                                  "support: READER_CAPABILITY_KEYSTROKING");
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(FeatureReportSteps, FailedStatusReadLeavesBothOutputsAsTheyWere)
{
    device().AddFault(VelTestSupport::SimulatedFault::NoReply({0x8C, 0x00}));
    // Recognisable starting values: an operation that wrote its outputs before checking the result
    // would replace them.
    auto state = static_cast<VelProtocol::TransparentModeState>(0x55);
    auto status = static_cast<VelProtocol::TransparentModeStatus>(0x66);
    EXPECT_THROW(attached.reader().GetTransparentModeStatus(state, status), Vel::ReaderException);
    EXPECT_EQ(static_cast<int>(state), 0x55);
    EXPECT_EQ(static_cast<int>(status), 0x66);
}

TEST_F(FeatureReportSteps, ReadsHandTheReadersAnswersOn)
{
    // Changed after Init, so the values asked for below have to come from a new exchange and not
    // from what Init read.
    device().WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.transparentModeState = 1;
        s.transparentModeStatus = 2;
        s.beeperVolume = 3;
        s.supportedCards = {kCepas, kCdvi};
    });
    VelProtocol::TransparentModeState state{};
    VelProtocol::TransparentModeStatus status{};
    attached.reader().GetTransparentModeStatus(state, status);
    EXPECT_EQ(static_cast<int>(state), 1);
    EXPECT_EQ(static_cast<int>(status), 2);
    VelProtocol::BeepVolume volume{};
    attached.reader().GetBeeperVolume(volume);
    EXPECT_EQ(volume, VelProtocol::BeepVolume::Level3);
    // The list starts with an unrelated entry. A count of two afterwards shows that the call
    // replaces the content and does not append, and the codes keep the order the device gave.
    std::vector<VelCommon::CardType> types{VelCommon::CardType(9, "stale", "STALE", 1, 1)};
    attached.reader().GetSupportedCardTypes(types);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].GetCode(), kCepas);
    EXPECT_EQ(types[1].GetCode(), kCdvi);
    // The second argument decides about storing: with false the write count stays at 0, with true
    // it rises to 1.
    attached.reader().EnableTransparentMode(true, false);
    EXPECT_EQ(Writes(), 0u);
    attached.reader().EnableTransparentMode(true, true);
    EXPECT_EQ(Writes(), 1u);
}

// ---- Credential subscriptions -------------------------------------------------------------------

TEST(CredentialSubscriptions, PollingWaitsForInitAndStopsWithTheLastSubscription)
{
    Attached attached(Sim::FeatureReport);
    attached.rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.cardPresent = true;
        s.cardBitCount = 26;
        s.cardData[0] = 0xAB;
    });
    OpsReader& reader = attached.reader();
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Vel::CardData> cards;
    // Subscribing before Init is allowed and yields a non-zero number, but polling does not begin
    // yet. The callback may run on another thread later, so it takes the mutex before touching the
    // shared list and then wakes the waiting test.
    uint32_t const first = reader.OnCredentialPresented(
        [&](Vel::CardData& card) {
            std::lock_guard<std::mutex> lock(mutex);
            cards.push_back(card);
            arrived.notify_all();
        },
        VelProtocol::GetCardDataSizeParameters::EightBytes);
    EXPECT_NE(first, 0u);
    EXPECT_FALSE(reader.Handler().IsPolling());
    EXPECT_EQ(reader.Handler().GetCardDataSizeParameters(), VelProtocol::GetCardDataSizeParameters::EightBytes);

    // The second subscriber ignores its cards and serves to show that the two numbers differ, that
    // its size replaces the first one's and that it alone can keep polling alive.
    uint32_t const second = reader.OnCredentialPresented([](Vel::CardData&) {},
                                                         VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes);
    EXPECT_NE(second, first);
    // The latest size parameter applies to every later poll read.
    EXPECT_EQ(reader.Handler().GetCardDataSizeParameters(), VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes);

    reader.Init();
    EXPECT_TRUE(reader.Handler().IsPolling());
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is checked before waiting, so a card that arrived already is not missed.
        // The limit of ten seconds keeps a failure from hanging, and the fatal check stops the
        // test before it reads from an empty list.
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !cards.empty(); }));
        EXPECT_EQ(cards.front().bitCount, 26u);
        EXPECT_EQ(cards.front().data.at(0), 0xAB);
    }
    // One subscriber is left, so polling goes on; removing the second one ends it.
    reader.UnsubscribeCredentialCallback(first);
    EXPECT_TRUE(reader.Handler().IsPolling());
    reader.UnsubscribeCredentialCallback(second);
    EXPECT_FALSE(reader.Handler().IsPolling());

    // After Init a new subscription starts polling at once.
    uint32_t const third = reader.OnCredentialPresented([](Vel::CardData&) {},
                                                        VelProtocol::GetCardDataSizeParameters::EightBytes);
    EXPECT_TRUE(reader.Handler().IsPolling());
    reader.UnsubscribeCredentialCallback(third);
    EXPECT_FALSE(reader.Handler().IsPolling());
}

TEST(CredentialSubscriptions, AReaderWithoutFacadeKeepsTheSubscription)
{
    Attached attached(Sim::FeatureReport);
    OpsReader& reader = attached.reader();
    reader.Init();
    // Init has succeeded, so closing is what takes the facade away; the subscription below then
    // meets an initialised reader with nothing to poll.
    reader.Close();
    try {
        reader.OnCredentialPresented([](Vel::CardData&) {}, VelProtocol::GetCardDataSizeParameters::EightBytes);
        FAIL() << "subscribed on a closed reader";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "AbstractReader instance has invalid protocol facade");
    }
    // The subscriber is entered before polling is tried, so it stays registered even though the
    // call threw and returned no number.
    EXPECT_TRUE(reader.Handler().HasSubscribers());
    EXPECT_FALSE(reader.Handler().IsPolling());
}

// ---- Trace lines ----------------------------------------------------------------------------------

/// The frame lines ("AbstractReader called <name>") of the text, in order.
std::vector<std::string> FrameLines(std::string const& text)
{
    std::vector<std::string> names;
    std::string const mark = "[READER] AbstractReader called ";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        // The name runs from behind the mark to the end of the line: a line ending in "called
        // Beep" gives Beep. Without a final newline the length is too large and substr stops at
        // the end of the text.
        size_t const end = text.find('\n', at);
        names.push_back(text.substr(at + mark.size(), end - at - mark.size()));
    }
    return names;
}

TEST(OperationTraceLines, TheFrameLineComesFirstAndWholeOperationsInsideAFileOperationHaveTheirOwn)
{
    // The child prints a marker before each stage, and the test cuts its output at the markers, so
    // frame lines can be assigned to the reset, the export or the import.
    auto const result = VelTestSupport::RunChild(VelTestSupport::TestProgramPath("reader_operations_child"),
                                                 {"checkpoint"}, {{"VEL_LOG_LEVEL", "trace"}}, ".");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    size_t const resetting = result.out.find("resetting\n");
    size_t const exporting = result.out.find("exporting\n");
    size_t const importing = result.out.find("importing\n");
    size_t const imported = result.out.find("imported\n");
    // The positions are subtracted from one another below, which makes sense only if each marker
    // was found.
    ASSERT_TRUE(resetting != std::string::npos && exporting != std::string::npos &&
                importing != std::string::npos && imported != std::string::npos)
        << result.out;
    // The unsupported checkpoint is refused after the frame's line.
    EXPECT_EQ(FrameLines(result.out.substr(resetting, exporting - resetting)),
              (std::vector<std::string>{"ResetReaderConfiguration"}));
    EXPECT_NE(result.out.find("reset refused: Unsupported checkpoint type.\n"), std::string::npos) << result.out;
    std::vector<std::string> const exportLines = FrameLines(result.out.substr(exporting, importing - exporting));
    // The export's own line comes first, followed by one for each of the four configuration reads
    // that run inside it as whole operations.
    EXPECT_EQ(exportLines, (std::vector<std::string>{"ReadHwgFileFromReader", "GetReaderConfiguration",
                                                     "GetReaderConfiguration", "GetReaderConfiguration",
                                                     "GetReaderConfiguration"}));
    std::vector<std::string> const importLines = FrameLines(result.out.substr(importing, imported - importing));
    // The import has the same shape, with four configuration writes in place of the reads.
    EXPECT_EQ(importLines, (std::vector<std::string>{"WriteHwgFileToReader", "SetReaderConfiguration",
                                                     "SetReaderConfiguration", "SetReaderConfiguration",
                                                     "SetReaderConfiguration"}));
}

} // namespace
