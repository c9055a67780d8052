// The exported C functions as a C host meets them: the argument checks made
// before the frame (null and unregistered handles, null pointers, value
// ranges), then whole flows on the three simulated readers through the
// exported functions alone.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CReaderDefinition.h"
#include "ReaderTestRig.h"
#include "Velmora.h"

namespace {

// A byte that is neither zero nor a plausible result, so untouched memory is recognisable; a
// 16-bit field left alone reads 0xA5A5.
constexpr unsigned char kFill = 0xA5;

// Overwrites the whole object, padding included, so T must be a plain record without pointers or
// owners to preserve. The cast to void* tells the compiler that the raw write is intended.
template <typename T>
void Fill(T& value)
{
    std::memset(static_cast<void*>(&value), kFill, sizeof value);
}

/// Every output a call may write, prefilled so that any write shows.
struct Outputs {
    // Twice the 32 bytes that VelReader_GetCardData requires, so the size passed with it is never
    // the reason for a refusal.
    uint8_t card[64];
    uint32_t bitCount;
    uint8_t volume;
    ReaderMetadataStruct metadata;
    VelSmartCardConfiguration smartCard;
    VelReaderConfiguration configuration;
    VelExtendedConfiguration extended;
    VelHashData hash;
    uint32_t moduleState;
    VelLedConfiguration led;
    VelLuidResponseInformation luid;
    SupportedCardTypesStruct cardTypes;
    uint8_t transparentState;
    uint8_t transparentStatus;
    VelReaderDefinition readers[2];
    size_t readerCount;

    Outputs()
    {
        // Runs before the two counts are set, because it would overwrite them again.
        Fill(*this);
        // Counts inside the record, so only the check under test refuses.
        configuration.LeadingCharacterCount = 0;
        configuration.TrailingCharacterCount = 0;
    }
};

/// Where two byte ranges first differ, or -1; readable in a failure message.
long FirstDifference(void const* left, void const* right, std::size_t size)
{
    auto const* a = static_cast<unsigned char const*>(left);
    auto const* b = static_cast<unsigned char const*>(right);
    // Returns an offset rather than a yes or no, so a failure points at the field that changed.
    // Comparing 11 22 33 with 11 22 44 gives 2; an empty range gives -1.
    for (std::size_t i = 0; i < size; ++i) {
        if (a[i] != b[i]) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// The record's lines are unaligned: read through a copy.
int32_t LineOf(VelResult const& record)
{
    int32_t line;
    // Copies by byte offset, so no int32_t pointer or reference to a misaligned address is ever
    // formed.
    std::memcpy(&line, reinterpret_cast<char const*>(&record) + offsetof(VelResult, Line), sizeof line);
    return line;
}

// Does for the protocol block's line what LineOf does for the first block's.
int32_t ProtocolLineOf(VelResult const& record)
{
    int32_t line;
    std::memcpy(&line, reinterpret_cast<char const*>(&record) + offsetof(VelResult, ProtocolLine), sizeof line);
    return line;
}

// Gives a handle that is not null, yet was never returned by VelReader_Open. The static object
// keeps the address valid and the same on every call, and no reader can have that address.
void* UnregisteredHandle()
{
    static int notAReader = 0;
    return &notAReader;
}

// A real function to pass as the callback, so that the null-callback check is satisfied and only
// the handle can be refused.
void NoCallback(uint8_t const*, uint32_t) {}

using Call = std::function<void(VelResult*, void*, Outputs&)>;

/// The 32 functions that take a result record and a handle, each called with
/// valid output pointers.
struct HandleFunction {
    // Becomes the start of the test name, so it leaves out the prefix of the exported name.
    char const* label;
    // Expected in the record's Function field, so it must be spelled exactly as the exported
    // function.
    char const* function;
    // Expected in the record's Line field when the handle is refused, for a null and for an
    // unregistered handle alike. The comparison is exact, so this number has to follow the value
    // the function reports.
    int32_t handleLine;
    Call call;
};

// One entry per exported function, with arguments that pass the function's other checks. The
// handle is then the only thing left to refuse, and CheckCases can reuse each entry for a null and
// for an unregistered handle.
std::vector<HandleFunction> HandleFunctions()
{
    return {
        {"Close", "Vel_Close", 180, [](VelResult* r, void* h, Outputs&) { Vel_Close(r, h); }},
        {"Init", "Vel_Init", 196, [](VelResult* r, void* h, Outputs&) { Vel_Init(r, h); }},
        {"RefreshMetadata", "Vel_RefreshMetadata", 213,
         [](VelResult* r, void* h, Outputs&) { Vel_RefreshMetadata(r, h); }},
        {"GetMetadataStruct", "Vel_GetMetadataStruct", 237,
         [](VelResult* r, void* h, Outputs& o) { Vel_GetMetadataStruct(r, h, &o.metadata, true); }},
        {"Beep", "VelReader_Beep", 271, [](VelResult* r, void* h, Outputs&) { VelReader_Beep(r, h, 1, 0); }},
        {"GetCardData", "VelReader_GetCardData", 293,
         [](VelResult* r, void* h, Outputs& o) { VelReader_GetCardData(r, h, o.card, 64, &o.bitCount, 1); }},
        {"GetBeeperVolume", "VelReader_GetBeeperVolume", 338,
         [](VelResult* r, void* h, Outputs& o) { VelReader_GetBeeperVolume(r, h, &o.volume); }},
        {"SetBeeperVolume", "VelReader_SetBeeperVolume", 358,
         [](VelResult* r, void* h, Outputs&) { VelReader_SetBeeperVolume(r, h, 1); }},
        {"WriteSmartCardConfigurationToReader", "VelReader_WriteSmartCardConfigurationToReader", 377,
         [](VelResult* r, void* h, Outputs&) { VelReader_WriteSmartCardConfigurationToReader(r, h, "a.ini"); }},
        {"ReadSmartCardConfigurationFromReader", "VelReader_ReadSmartCardConfigurationFromReader", 401,
         [](VelResult* r, void* h, Outputs& o) { VelReader_ReadSmartCardConfigurationFromReader(r, h, &o.smartCard); }},
        {"GetReaderConfiguration", "VelReader_GetReaderConfiguration", 426,
         [](VelResult* r, void* h, Outputs& o) {
             VelReader_GetReaderConfiguration(r, h, 0, &o.configuration, &o.extended);
         }},
        {"SetReaderConfiguration", "VelReader_SetReaderConfiguration", 449,
         [](VelResult* r, void* h, Outputs& o) {
             // The character counts in o.configuration are zero from the Outputs constructor.
             // Their check comes before the handle look-up, so with an unregistered handle a sum
             // above 17 would be refused with that message instead of the null-handle one.
             VelReader_SetReaderConfiguration(r, h, 0, &o.configuration, &o.extended, &o.hash);
         }},
        {"GetModuleState", "VelReader_GetModuleState", 539,
         [](VelResult* r, void* h, Outputs& o) { VelReader_GetModuleState(r, h, 1, &o.moduleState); }},
        {"SetModuleState", "VelReader_SetModuleState", 561,
         [](VelResult* r, void* h, Outputs&) { VelReader_SetModuleState(r, h, 1, 1); }},
        {"GetLedConfiguration", "VelReader_GetLedConfiguration", 582,
         [](VelResult* r, void* h, Outputs& o) { VelReader_GetLedConfiguration(r, h, 0, &o.led); }},
        {"SetLedConfiguration", "VelReader_SetLedConfiguration", 601,
         [](VelResult* r, void* h, Outputs& o) { VelReader_SetLedConfiguration(r, h, 0, &o.led); }},
        {"EnableKeystroking", "VelReader_EnableKeystroking", 619,
         [](VelResult* r, void* h, Outputs&) { VelReader_EnableKeystroking(r, h, true); }},
        {"GetLuid", "VelReader_GetLuid", 637, [](VelResult* r, void* h, Outputs& o) { VelReader_GetLuid(r, h, &o.luid); }},
        {"SetLuid", "VelReader_SetLuid", 655, [](VelResult* r, void* h, Outputs&) { VelReader_SetLuid(r, h, 7); }},
        {"WriteUserDefaultsToReader", "VelReader_WriteUserDefaultsToReader", 672,
         [](VelResult* r, void* h, Outputs&) { VelReader_WriteUserDefaultsToReader(r, h); }},
        {"ResetReaderConfiguration", "VelReader_ResetReaderConfiguration", 690,
         [](VelResult* r, void* h, Outputs&) { VelReader_ResetReaderConfiguration(r, h, 2); }},
        {"GetSupportedCardTypes", "VelReader_GetSupportedCardTypes", 709,
         [](VelResult* r, void* h, Outputs& o) { VelReader_GetSupportedCardTypes(r, h, &o.cardTypes); }},
        {"ReadBleConfigurationFromReader", "VelReader_ReadBleConfigurationFromReader", 751,
         [](VelResult* r, void* h, Outputs&) { VelReader_ReadBleConfigurationFromReader(r, h, 1, "b.hwg"); }},
        {"WriteBleConfigurationToReader", "VelReader_WriteBleConfigurationToReader", 784,
         [](VelResult* r, void* h, Outputs&) { VelReader_WriteBleConfigurationToReader(r, h, 1, "b.hwg"); }},
        {"WriteHwgFileToReader", "VelReader_WriteHwgFileToReader", 816,
         [](VelResult* r, void* h, Outputs&) { VelReader_WriteHwgFileToReader(r, h, "c.hwg+"); }},
        {"ReadHwgFileFromReader", "VelReader_ReadHwgFileFromReader", 840,
         [](VelResult* r, void* h, Outputs&) { VelReader_ReadHwgFileFromReader(r, h, "c.hwg+", true); }},
        {"OnCredentialPresented", "VelReader_OnCredentialPresented", 864,
         [](VelResult* r, void* h, Outputs&) { EXPECT_EQ(VelReader_OnCredentialPresented(r, h, NoCallback, 1), 0u); }},
        {"UnsubscribeCredentialCallback", "VelReader_UnsubscribeCredentialCallback", 901,
         [](VelResult* r, void* h, Outputs&) { VelReader_UnsubscribeCredentialCallback(r, h, 1); }},
        {"EnableTransparentMode", "VelReader_EnableTransparentMode", 920,
         [](VelResult* r, void* h, Outputs&) { VelReader_EnableTransparentMode(r, h, true, true); }},
        {"GetTransparentModeStatus", "VelReader_GetTransparentModeStatus", 939,
         [](VelResult* r, void* h, Outputs& o) {
             VelReader_GetTransparentModeStatus(r, h, &o.transparentState, &o.transparentStatus);
         }},
    };
}

/// One refused call: the record it must leave and how to make it.
struct CheckCase {
    std::string name;
    char const* function;
    // Compared as the complete text, not as a part of it.
    char const* message;
    int32_t line;
    bool blockAResetFirst; // refused at the look-up, after the reset
    // Gets the record, a handle and the outputs from the test body. Cases that need a null handle
    // ignore the one passed in and supply their own.
    Call call;
};

// Lets GoogleTest print the case by name, not as a dump of its bytes.
void PrintTo(CheckCase const& checkCase, std::ostream* os)
{
    *os << checkCase.name;
}

// Turns the function table into one null-handle case per function plus, for all but Close, an
// unregistered-handle case, then adds the single checks of pointers and values. The test body is
// the same for all of them, so a new check needs only a new entry here.
std::vector<CheckCase> CheckCases()
{
    std::vector<CheckCase> cases;
    for (HandleFunction const& f : HandleFunctions()) {
        // Copied out of the entry and then captured by value: the table is a temporary that is
        // gone after this loop, while the cases run much later.
        Call const call = f.call;
        cases.push_back({std::string(f.label) + "_NullHandle", f.function, "Called with null handle", f.handleLine,
                         false, [call](VelResult* r, void*, Outputs& o) { call(r, nullptr, o); }});
        // Closing an unregistered handle counts as success, so it does not belong among the
        // refusals; CInterfaceClose covers it.
        if (std::string(f.label) != "Close") {
            cases.push_back({std::string(f.label) + "_UnregisteredHandle", f.function, "Called with null handle",
                             f.handleLine, true,
                             [call](VelResult* r, void*, Outputs& o) { call(r, UnregisteredHandle(), o); }});
        }
    }
    // Pointer and value checks, made before the handle is looked up: any
    // non-null handle reaches them.
    auto add = [&](char const* name, char const* function, char const* message, int32_t line, Call call) {
        cases.push_back({name, function, message, line, false, std::move(call)});
    };
    add("GetMetadataStruct_NullOutStruct", "Vel_GetMetadataStruct", "Called with null outStruct", 243,
        [](VelResult* r, void* h, Outputs&) { Vel_GetMetadataStruct(r, h, nullptr, false); });
    add("GetCardData_NullCardDataOut", "VelReader_GetCardData", "Called with null cardDataOut", 299,
        [](VelResult* r, void* h, Outputs& o) { VelReader_GetCardData(r, h, nullptr, 64, &o.bitCount, 1); });
    // Both the handle and the buffer are null here. The expected message and line are those of the
    // handle, which fixes the order of the two checks.
    add("GetCardData_NullHandleBeforeNullBuffer", "VelReader_GetCardData", "Called with null handle", 293,
        [](VelResult* r, void*, Outputs& o) { VelReader_GetCardData(r, nullptr, nullptr, 64, &o.bitCount, 1); });
    add("WriteSmartCard_NullFileName", "VelReader_WriteSmartCardConfigurationToReader", "Called with null fileName",
        383, [](VelResult* r, void* h, Outputs&) { VelReader_WriteSmartCardConfigurationToReader(r, h, nullptr); });
    add("GetSupportedCardTypes_NullOutResult", "VelReader_GetSupportedCardTypes", "Called with null outResult", 715,
        [](VelResult* r, void* h, Outputs&) { VelReader_GetSupportedCardTypes(r, h, nullptr); });
    add("ReadBle_NullFileName", "VelReader_ReadBleConfigurationFromReader", "Called with null fileName", 757,
        [](VelResult* r, void* h, Outputs&) { VelReader_ReadBleConfigurationFromReader(r, h, 1, nullptr); });
    // Accepted are 1 and 2, so 0 and 3 are the nearest values outside and 255 is the largest a
    // uint8_t holds.
    for (uint8_t const type : {0, 3, 255}) {
        // The number is added to the name because the names within a suite must be unique.
        cases.push_back({"ReadBle_DataType" + std::to_string(type), "VelReader_ReadBleConfigurationFromReader",
                         "Invalid dataType. Must be 1 (Data) or 2 (Key)", 763, false,
                         [type](VelResult* r, void* h, Outputs&) {
                             VelReader_ReadBleConfigurationFromReader(r, h, type, "b.hwg");
                         }});
    }
    add("WriteBle_NullFileName", "VelReader_WriteBleConfigurationToReader", "Called with null fileName", 790,
        [](VelResult* r, void* h, Outputs&) { VelReader_WriteBleConfigurationToReader(r, h, 1, nullptr); });
    // Writing accepts one type more than reading, 1 to 3, so the upper neighbour is 4 here and not
    // 3.
    for (uint8_t const type : {0, 4}) {
        cases.push_back({"WriteBle_DataType" + std::to_string(type), "VelReader_WriteBleConfigurationToReader",
                         "Invalid dataType. Must be 1 (Data), 2 (Key), or 3 (UnencryptedKey)", 796, false,
                         [type](VelResult* r, void* h, Outputs&) {
                             VelReader_WriteBleConfigurationToReader(r, h, type, "b.hwg");
                         }});
    }
    add("WriteHwg_NullFileName", "VelReader_WriteHwgFileToReader", "Called with null fileName", 822,
        [](VelResult* r, void* h, Outputs&) { VelReader_WriteHwgFileToReader(r, h, nullptr); });
    add("ReadHwg_NullFileName", "VelReader_ReadHwgFileFromReader", "Called with null fileName", 846,
        [](VelResult* r, void* h, Outputs&) { VelReader_ReadHwgFileFromReader(r, h, nullptr, false); });
    add("OnCredentialPresented_NullCallback", "VelReader_OnCredentialPresented", "Called with null callback", 870,
        [](VelResult* r, void* h, Outputs&) { EXPECT_EQ(VelReader_OnCredentialPresented(r, h, nullptr, 1), 0u); });
    // Takes no handle, so the one passed by the test body is ignored. A valid readers array goes
    // with the null count, which leaves the count as the only cause.
    add("DiscoverUsbReaders_NullCount", "Vel_DiscoverUsbReaders", "Called with null readerCount pointer", 970,
        [](VelResult* r, void*, Outputs& o) { Vel_DiscoverUsbReaders(r, o.readers, nullptr); });
    add("SetReaderConfiguration_CharacterCountsPastTheRecord", "VelReader_SetReaderConfiguration",
        "Leading and trailing character counts exceed the configuration record: their sum must not exceed 17", 455,
        [](VelResult* r, void* h, Outputs& o) {
            // 10 + 8 = 18 is one more than the 17 characters the record can hold, while either
            // count alone would fit.
            o.configuration.LeadingCharacterCount = 10;
            o.configuration.TrailingCharacterCount = 8;
            VelReader_SetReaderConfiguration(r, h, 0, &o.configuration, &o.extended, nullptr);
            // Put back to the constructor's zeros, because the test body compares all of outputs
            // with a copy made before the call and would take these two values for a write by the
            // function.
            o.configuration.LeadingCharacterCount = 0;
            o.configuration.TrailingCharacterCount = 0;
        });
    return cases;
}

// Each case gets a fresh rig, so no case can see what another left behind.
class ArgumentChecks : public ::testing::TestWithParam<CheckCase> {
protected:
    // No reader is attached: nothing may be opened for any of these calls.
    ReaderTestRig::Rig rig;
};

// One body for every refused call: prefill the record and the outputs, make the call, then check
// that the first block describes the refusal in full and that everything else still holds the
// fill.
TEST_P(ArgumentChecks, FillBlockAAndLeaveBlockBAndEveryOutputUntouched)
{
    CheckCase const& checkCase = GetParam();
    VelResult record;
    Fill(record);
    // Kept so that the second block can be compared with what it held before; even zeros written
    // there would differ from the fill.
    VelResult const before = record;
    Outputs outputs;
    Outputs const untouched = outputs;

    // Passes a handle that is not null to every case. For the pointer and value checks this gets
    // past the null test without needing a reader.
    checkCase.call(&record, UnregisteredHandle(), outputs);

    // The unary plus makes an int of the field: EXPECT_EQ then receives a temporary, not a
    // reference into the record, and a failure prints a number instead of a character.
    EXPECT_EQ(+record.HasException, 1);
    EXPECT_STREQ(record.Message, checkCase.message);
    // Empty because a refused argument is reported directly, without an exception behind it.
    EXPECT_STREQ(record.ExceptionType, "");
    EXPECT_STREQ(record.File, "Reader_C");
    EXPECT_EQ(LineOf(record), checkCase.line);
    EXPECT_STREQ(record.Function, checkCase.function);
    // The texts are zero-filled to their ends, so no byte of the fill is left.
    std::size_t const length = std::strlen(checkCase.message);
    // Covers the terminator and everything after it: for a message of 23 characters, the rest of
    // the field from offset 23 on must be zero.
    std::string const zeros(sizeof record.Message - length, '\0');
    EXPECT_EQ(FirstDifference(record.Message + length, zeros.data(), zeros.size()), -1) << "message not zero-filled";
    EXPECT_EQ(FirstDifference(&record.HasProtocolException, &before.HasProtocolException, 4613), -1) << "block B";
    // Compares the whole structure at once, so a write to any output shows, whichever function was
    // called.
    EXPECT_EQ(FirstDifference(&outputs, &untouched, sizeof outputs), -1) << "an output was written at this offset";
}

// The generator function supplies the cases and info.param.name their names, so two cases with the
// same name would be rejected at registration.
INSTANTIATE_TEST_SUITE_P(CInterface, ArgumentChecks, ::testing::ValuesIn(CheckCases()),
                         [](auto const& info) { return info.param.name; });

// Success also fills the first block: File, Line and Function then name the helper that ran the
// call, not the exported function.
TEST(CInterfaceClose, AnUnregisteredHandleClosesSuccessfully)
{
    VelResult record;
    // The record starts with the fill, so a zero in HasException must have been written by the
    // call.
    Fill(record);
    Vel_Close(&record, UnregisteredHandle());
    EXPECT_EQ(+record.HasException, 0);
    EXPECT_STREQ(record.File, "Reader_C");
    EXPECT_EQ(LineOf(record), 75);
    EXPECT_STREQ(record.Function, "ExecuteCppMethod");
}

// The record comes back by value, so there is no handle or result record to check.
TEST(CInterfaceLibraryInfo, BuildLibraryInfoNeedsNoRecord)
{
    VelLibraryInfoRecord const info = Vel_BuildLibraryInfo();
    EXPECT_STREQ(info.ShortName, "VEL Reader");
    EXPECT_STREQ(info.IsAlphaBuild, "false");
}

// ---- Whole flows on the simulated readers ------------------------------------------------

/// A fresh record before each call, and its block B kept to show that success
/// leaves it alone.
class Call0 {
public:
    Call0() { Reset(); }
    // Needed before each call whose record is examined; otherwise the values of the previous call
    // could pass for those of the next.
    void Reset()
    {
        Fill(record);
        before = record;
    }
    // Lets a test write &r where the C functions expect a VelResult pointer. The address of the
    // Call0 object itself is therefore not available through the plain operator.
    VelResult* operator&() { return &record; }
    bool Succeeded() const { return record.HasException == 0; }
    // Puts message, file, line and function into one text for assertion output, so a failed call
    // explains itself in the log.
    std::string Describe() const
    {
        return std::string(record.Message) + " (" + record.File + ":" + std::to_string(LineOf(record)) + " " +
               record.Function + ")";
    }
    bool BlockBUntouched() const
    {
        // Meaningful only if Reset ran before the call, since that is when the copy compared here
        // was taken.
        return std::memcmp(&record.HasProtocolException, &before.HasProtocolException, 4613) == 0;
    }

    VelResult record;
    VelResult before;
};

// A macro rather than a function, so a failure is reported at the line of the test that used it.
// The loop makes it a single statement; rec is evaluated more than once, so pass a plain variable.
#define EXPECT_C_OK(rec)                                                                                               \
    do {                                                                                                               \
        EXPECT_TRUE((rec).Succeeded()) << (rec).Describe();                                                            \
        EXPECT_TRUE((rec).BlockBUntouched());                                                                          \
    } while (0)

using VelTestSupport::ToC;

/// Collects what the credential callback delivers; one per test at a time.
struct Delivered {
    // Guards cards and thread, which the dispatch thread writes while the test thread reads them.
    std::mutex mutex;
    std::condition_variable changed;
    // The 32 copied bytes and the bit count of each card, in order of arrival.
    std::vector<std::pair<std::vector<uint8_t>, uint32_t>> cards;
    // Thread of the latest delivery, used to show that callbacks do not run on the thread that
    // subscribed.
    std::thread::id thread;

    bool WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Ends as soon as enough cards have arrived; the 20 seconds matter only for a test that
        // fails.
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return cards.size() >= count; });
    }
};
// The C callback receives only the data and the bit count, with no pointer of the caller's, so its
// target has to be global. It must be set before a subscription is made and stay valid until no
// callback can run any more.
Delivered* g_delivered = nullptr;

// Copies the bytes at once, because the buffer belongs to the caller. It reads 32 bytes whatever
// the bit count says, so the C interface has to provide that many even for a shorter record.
void Collect(uint8_t const* data, uint32_t bitCount)
{
    std::lock_guard<std::mutex> lock(g_delivered->mutex);
    g_delivered->cards.emplace_back(std::vector<uint8_t>(data, data + 32), bitCount);
    g_delivered->thread = std::this_thread::get_id();
    g_delivered->changed.notify_all();
}

// Selects which simulated reader of the rig a flow runs on. Definition and Present switch on it,
// so a new kind needs a branch in both.
enum class Kind { FeatureReport, Kly36, SerialBinary };

struct FlowCase {
    char const* name;
    Kind kind;
};

void PrintTo(FlowCase const& flowCase, std::ostream* os)
{
    *os << flowCase.name;
}

// Runs the same flow on each simulated reader. The fixture hides the differences: Definition picks
// the reader to open and Present changes the card in front of it.
class CInterfaceFlow : public ::testing::TestWithParam<FlowCase> {
protected:
    void SetUp() override
    {
        // Process id and case name together keep the directories apart when several test processes
        // run at the same time.
        directory = std::filesystem::temp_directory_path() /
                    ("velmora_c_flow_" + std::to_string(::getpid()) + "_" + GetParam().name);
        std::filesystem::create_directories(directory);
        g_delivered = &delivered;
        // Two card types of the catalogue, one code each.
        std::vector<uint16_t> const cards{0x7F21, 0x7B01};
        // All three simulators get the same list, so the expectations on card types need no
        // distinction by reader.
        rig.featureReport->WithState([&](VelTestSupport::SimulatedReaderState& state) { state.supportedCards = cards; });
        rig.serial.Update([&](VelTestSupport::SimulatedSerialBinaryState& state) { state.supportedCards = cards; });
        rig.kly36->SetSupportedCards(cards);
    }
    void TearDown() override
    {
        // Cleared here so that the global does not keep pointing at a member of a fixture that is
        // about to be destroyed.
        g_delivered = nullptr;
        std::error_code ignored;
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the test.
        std::filesystem::remove_all(directory, ignored);
    }

    VelReaderDefinition Definition() const
    {
        switch (GetParam().kind) {
        case Kind::FeatureReport:
            return ToC(rig.FeatureReportDefinition());
        case Kind::Kly36:
            return ToC(rig.Kly36Definition());
        case Kind::SerialBinary:
            // Leaves the switch for the return below it, so every path through the function
            // returns a definition.
            break;
        }
        return ToC(rig.SerialBinaryDefinition());
    }

    /// Puts a card in front of the reader (or takes it away with bitCount 0).
    void Present(uint8_t firstByte, uint8_t bitCount)
    {
        std::array<uint8_t, 32> data{};
        data[0] = firstByte;
        // Derived from the first byte, so the tests can check a second position: 0xC3 ^ 0x5A =
        // 0x99. The remaining 30 bytes are zero.
        data[1] = static_cast<uint8_t>(firstByte ^ 0x5A);
        switch (GetParam().kind) {
        case Kind::FeatureReport:
            // Changes presence, bit count and data in one update, so the three belong to the same
            // card.
            rig.featureReport->WithState([&](VelTestSupport::SimulatedReaderState& state) {
                state.cardPresent = bitCount != 0;
                state.cardBitCount = bitCount;
                state.cardData = data;
            });
            break;
        case Kind::SerialBinary:
            rig.serial.Update([&](VelTestSupport::SimulatedSerialBinaryState& state) {
                state.cardPresent = bitCount != 0;
                state.cardBitCount = bitCount;
                state.cardData = data;
            });
            break;
        case Kind::Kly36:
            // Nothing to present: the flow below shows that reading a card through this protocol
            // fails.
            break;
        }
    }

    ReaderTestRig::Rig rig;
    Delivered delivered;
    std::filesystem::path directory;
};

// Follows one handle through its whole life, and the order matters: a card read before Init is
// refused, Init makes the operations available, and after Close the handle is treated as unknown.
// Every step uses a reset record, so each check concerns that one call.
TEST_P(CInterfaceFlow, OpenInitReadConfigureExportImportSubscribeClose)
{
    bool const kly36 = GetParam().kind == Kind::Kly36;
    Call0 r;
    VelReaderDefinition const definition = Definition();
    ReaderHandle const handle = VelReader_Open(&r, &definition, 1);
    ASSERT_NE(handle, nullptr) << r.Describe();
    EXPECT_C_OK(r);
    // Calls that return a value go through a different helper from those that do not, which is why
    // Open reports 113 here and Init reports 75 further down.
    EXPECT_EQ(LineOf(r.record), 113);
    EXPECT_STREQ(r.record.Function, "ExecuteCppMethodWithReturn");

    // Before Init the capability-checked operations are refused.
    r.Reset();
    uint8_t card[64];
    uint32_t bitCount = 0;
    // The handle is valid, so this refusal comes from the missing initialisation and not from the
    // handle check.
    VelReader_GetCardData(&r, handle, card, sizeof card, &bitCount, 1);
    EXPECT_STREQ(r.record.Message, "Reader capability profile not initialized. Call Init() first.");

    r.Reset();
    Vel_Init(&r, handle);
    EXPECT_C_OK(r);
    EXPECT_EQ(LineOf(r.record), 75);
    EXPECT_STREQ(r.record.Function, "ExecuteCppMethod");

    r.Reset();
    ReaderMetadataStruct metadata;
    Fill(metadata);
    Vel_GetMetadataStruct(&r, handle, &metadata, false);
    EXPECT_C_OK(r);
    // The structure was prefilled with a non-zero byte, so a zero in the last position shows that
    // the text field was written and terminated to its end.
    EXPECT_EQ(metadata.PartNumber[sizeof metadata.PartNumber - 1], '\0');

    r.Reset();
    SupportedCardTypesStruct cardTypes;
    // Prefilled so that the zero expected in entry 2 has to come from the call and not from the
    // test's own memory.
    Fill(cardTypes);
    VelReader_GetSupportedCardTypes(&r, handle, &cardTypes);
    EXPECT_C_OK(r);
    EXPECT_EQ(+cardTypes.count, 2u);
    EXPECT_EQ(+cardTypes.cardTypes[0].code, 0x7F21);
    EXPECT_EQ(+cardTypes.cardTypes[1].code, 0x7B01);
    EXPECT_EQ(+cardTypes.cardTypes[2].code, 0) << "entries past the count are zero";

    if (kly36) {
        // The Kly36 protocol reads no cards: the protocol failure is in block B.
        r.Reset();
        // Uses another marker than the record's fill, so a byte left alone in the buffer is told
        // apart from one copied out of the record.
        std::memset(card, 0x11, sizeof card);
        VelReader_GetCardData(&r, handle, card, 32, &bitCount, 1);
        // Both flags are set: the first block reports the failed call and the second the protocol
        // error behind it.
        EXPECT_EQ(+r.record.HasException, 1);
        EXPECT_EQ(+r.record.HasProtocolException, 1) << r.Describe();
        EXPECT_NE(std::string(r.record.ProtocolMessage).find("KLY36"), std::string::npos) << r.record.ProtocolMessage;
        EXPECT_EQ(card[0], 0x11);
    } else {
        Present(0xC3, 26);
        // Too small: refused before the reader is read; nothing written.
        r.Reset();
        std::memset(card, 0x11, sizeof card);
        // A value no card in this test has, so it shows whether a refused call touched the bit
        // count.
        bitCount = 99;
        // One byte below the required 32, with a card present, so the size is the only reason to
        // refuse.
        VelReader_GetCardData(&r, handle, card, 31, &bitCount, 1);
        EXPECT_STREQ(r.record.Message, "cardDataOut buffer too small. Required size: 32, provided size: 31.");
        EXPECT_EQ(LineOf(r.record), 315);
        EXPECT_STREQ(r.record.Function, "VelReader_GetCardData");
        EXPECT_TRUE(r.BlockBUntouched());
        EXPECT_EQ(card[0], 0x11);
        EXPECT_EQ(bitCount, 99u);

        // 32 is the smallest size accepted; 64 shows that a larger buffer is zero-filled up to the
        // size given and not just to the end of the card.
        for (size_t const size : {size_t{32}, size_t{64}}) {
            r.Reset();
            std::memset(card, 0x11, sizeof card);
            VelReader_GetCardData(&r, handle, card, size, &bitCount, 1);
            EXPECT_C_OK(r);
            EXPECT_EQ(bitCount, 26u);
            EXPECT_EQ(card[0], 0xC3);
            EXPECT_EQ(card[1], 0xC3 ^ 0x5A);
            // The card's first two bytes are not zero, so 30 zeros must follow for size 32 and 62
            // for size 64.
            std::string const zeros(size - 2, '\0');
            EXPECT_EQ(FirstDifference(card + 2, zeros.data(), zeros.size()), -1) << "size " << size;
            // With size 32 the second half of the buffer lies outside the promised range and must
            // still hold the marker.
            if (size == 32) {
                std::string const untouched(32, '\x11');
                EXPECT_EQ(FirstDifference(card + 32, untouched.data(), 32), -1) << "written past outSize";
            }
        }

        // A configuration written and read back.
        r.Reset();
        VelReaderConfiguration configuration;
        VelExtendedConfiguration extended;
        std::memset(&configuration, 0, sizeof configuration);
        std::memset(&extended, 0, sizeof extended);
        // The current configuration is read first and then changed in a few fields, so everything
        // written back besides those is what the reader itself reported.
        VelReader_GetReaderConfiguration(&r, handle, 0, &configuration, &extended);
        EXPECT_C_OK(r);
        configuration.FacDigitCount = 5;
        configuration.IdDigitCount = 7;
        configuration.DataHoldTimeMs = 150;
        // One leading and one trailing character make a sum of 2, well inside the limit of 17.
        configuration.LeadingCharacterCount = 1;
        configuration.TrailingCharacterCount = 1;
        configuration.LeadingTrailingCharacter0 = 0x21;
        configuration.LeadingTrailingCharacter1 = 0x23;
        r.Reset();
        // The last pointer may be null here: the hash is optional, and the call succeeds without
        // it.
        VelReader_SetReaderConfiguration(&r, handle, 0, &configuration, &extended, nullptr);
        EXPECT_C_OK(r);
        VelReaderConfiguration readBack;
        // Cleared so that the values checked below can only come from the second read.
        std::memset(&readBack, 0, sizeof readBack);
        r.Reset();
        VelReader_GetReaderConfiguration(&r, handle, 0, &readBack, &extended);
        EXPECT_C_OK(r);
        EXPECT_EQ(+readBack.FacDigitCount, 5);
        EXPECT_EQ(+readBack.IdDigitCount, 7);
        EXPECT_EQ(+readBack.DataHoldTimeMs, 150);
        EXPECT_EQ(+readBack.LeadingCharacterCount, 1);
        EXPECT_EQ(+readBack.LeadingTrailingCharacter0, 0x21);
        EXPECT_EQ(+readBack.TrailingCharacterCount, 1);
        EXPECT_EQ(+readBack.LeadingTrailingCharacter1, 0x23);

        // A value out of range is refused by the rebuild before anything is sent.
        r.Reset();
        configuration.FacDigitCount = 27;
        VelReader_SetReaderConfiguration(&r, handle, 0, &configuration, &extended, nullptr);
        // The refusal is an exception from inside the library, hence a type name, unlike the
        // argument checks that leave the type empty. The second block stays untouched because no
        // protocol error took part.
        EXPECT_EQ(+r.record.HasException, 1);
        EXPECT_STREQ(r.record.ExceptionType, "OrvantaException");
        EXPECT_TRUE(r.BlockBUntouched());

        // HWG export, then import of the same file.
        std::string const hwg = (directory / "reader.hwg+").string();
        r.Reset();
        VelReader_ReadHwgFileFromReader(&r, handle, hwg.c_str(), true);
        EXPECT_C_OK(r);
        // Checks the file itself, since the import that follows depends on it.
        EXPECT_TRUE(std::filesystem::exists(hwg));
        r.Reset();
        VelReader_WriteHwgFileToReader(&r, handle, hwg.c_str());
        EXPECT_C_OK(r);
        r.Reset();
        std::memset(&readBack, 0, sizeof readBack);
        VelReader_GetReaderConfiguration(&r, handle, 0, &readBack, &extended);
        EXPECT_C_OK(r);
        // Still 5 after export and import, which also shows that the refused 27 never reached the
        // reader.
        EXPECT_EQ(+readBack.FacDigitCount, 5);

        // Cards delivered in the order presented, on the dispatch thread.
        Present(0x10, 26);
        r.Reset();
        // The card is already in front of the reader when the subscription is made, and it must be
        // delivered all the same.
        uint32_t const id = VelReader_OnCredentialPresented(&r, handle, Collect, 1);
        EXPECT_C_OK(r);
        EXPECT_EQ(LineOf(r.record), 113);
        EXPECT_NE(id, 0u);
        // Each card is awaited before the next is presented. The reader is polled, so a card
        // replaced too early might never be seen, and the order could not be checked.
        ASSERT_TRUE(delivered.WaitFor(1));
        Present(0x20, 34);
        ASSERT_TRUE(delivered.WaitFor(2));
        Present(0x30, 26);
        ASSERT_TRUE(delivered.WaitFor(3));
        r.Reset();
        VelReader_UnsubscribeCredentialCallback(&r, handle, id);
        EXPECT_C_OK(r);
        {
            std::lock_guard<std::mutex> lock(delivered.mutex);
            // Indexing follows, so a shorter list has to end the test here.
            ASSERT_GE(delivered.cards.size(), 3u);
            EXPECT_EQ(delivered.cards[0].first[0], 0x10);
            EXPECT_EQ(delivered.cards[0].second, 26u);
            EXPECT_EQ(delivered.cards[1].first[0], 0x20);
            EXPECT_EQ(delivered.cards[1].second, 34u);
            EXPECT_EQ(delivered.cards[2].first[0], 0x30);
            // The callback runs on a thread of the handler, so a C host has to guard the data it
            // shares with its callback.
            EXPECT_NE(delivered.thread, std::this_thread::get_id());
        }
        // Called on the spot so that the lock ends with the lambda. Holding it during the sleep
        // below would block a late delivery and hide the very thing being tested.
        std::size_t const afterUnsubscribe = [&] {
            std::lock_guard<std::mutex> lock(delivered.mutex);
            return delivered.cards.size();
        }();
        Present(0x40, 26);
        // Long enough for a poll that was still running to read the new card and deliver it.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        {
            std::lock_guard<std::mutex> lock(delivered.mutex);
            EXPECT_EQ(delivered.cards.size(), afterUnsubscribe) << "a card arrived after the unsubscription";
        }
    }

    r.Reset();
    Vel_Close(&r, handle);
    EXPECT_C_OK(r);

    // A closed handle is refused like a null one, and nothing is written.
    r.Reset();
    std::memset(card, 0x11, sizeof card);
    VelReader_GetCardData(&r, handle, card, sizeof card, &bitCount, 1);
    EXPECT_STREQ(r.record.Message, "Called with null handle");
    EXPECT_EQ(LineOf(r.record), 293);
    EXPECT_EQ(card[0], 0x11);
    r.Reset();
    // Closing twice succeeds, because the first close turned the handle into an unregistered one,
    // and closing such a handle is not an error.
    Vel_Close(&r, handle);
    EXPECT_C_OK(r);
}

// Whether a device can be opened twice depends on the reader, so both outcomes are accepted, each
// with its own checks. The first handle must keep working either way, and closing it must end a
// subscription that was never removed.
TEST_P(CInterfaceFlow, ASecondOpenOfTheSameReaderAndACloseWithASubscriptionLive)
{
    Call0 r;
    VelReaderDefinition const definition = Definition();
    ReaderHandle const first = VelReader_Open(&r, &definition, 1);
    ASSERT_NE(first, nullptr) << r.Describe();
    r.Reset();
    Vel_Init(&r, first);
    EXPECT_C_OK(r);

    r.Reset();
    ReaderHandle const second = VelReader_Open(&r, &definition, 1);
    if (second != nullptr) {
        EXPECT_C_OK(r);
        // Each opening gets its own handle, so closing one must leave the other registered.
        EXPECT_NE(second, first);
        r.Reset();
        Vel_Close(&r, second);
        EXPECT_C_OK(r);
    } else {
        // The device refused a second opening: reported, not crashed.
        EXPECT_EQ(+r.record.HasException, 1);
        EXPECT_NE(std::string(r.record.Message), "");
    }

    Present(0x55, 26);
    r.Reset();
    uint32_t const id = VelReader_OnCredentialPresented(&r, first, Collect, 1);
    EXPECT_C_OK(r);
    EXPECT_NE(id, 0u);
    // The Kly36 reader accepts the subscription but never produces a card, so waiting for one
    // would only run into the time limit.
    if (GetParam().kind != Kind::Kly36) {
        ASSERT_TRUE(delivered.WaitFor(1));
    }
    r.Reset();
    // No unsubscription comes before this call; Close itself has to end polling and deliveries.
    Vel_Close(&r, first);
    EXPECT_C_OK(r);
    // Counted once Close has returned, so cards delivered while it was running do not disturb the
    // comparison.
    std::size_t const afterClose = [&] {
        std::lock_guard<std::mutex> lock(delivered.mutex);
        return delivered.cards.size();
    }();
    // Differs from 0x55, so a poll still running would treat it as a new card and deliver it.
    Present(0x66, 26);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::lock_guard<std::mutex> lock(delivered.mutex);
    EXPECT_EQ(delivered.cards.size(), afterClose);
}

INSTANTIATE_TEST_SUITE_P(SimulatedReaders, CInterfaceFlow,
                         ::testing::Values(FlowCase{"FeatureReport", Kind::FeatureReport},
                                           FlowCase{"Kly36", Kind::Kly36},
                                           FlowCase{"SerialBinary", Kind::SerialBinary}),
                         [](auto const& info) { return std::string(info.param.name); });

// Discovery takes two calls: with a null array it stores the number of readers, and with an array
// it copies exactly that many entries. A count that does not match is refused, and the failure is
// recorded in both blocks.
TEST(CInterfaceDiscovery, CountThenCopyAndAMismatchWritesBothBlocks)
{
    ReaderTestRig::Rig rig;
    Call0 r;
    // Starts at a wrong value, so the 2 expected below must have been stored by the call.
    size_t count = 99;
    Vel_DiscoverUsbReaders(&r, nullptr, &count);
    EXPECT_C_OK(r);
    ASSERT_EQ(count, 2u);

    // One entry more than the two readers found; the spare one shows a write past the end.
    VelReaderDefinition readers[3];
    Fill(readers);
    r.Reset();
    Vel_DiscoverUsbReaders(&r, readers, &count);
    EXPECT_C_OK(r);
    EXPECT_EQ(+readers[0].DeviceId.VendorId, ReaderTestRig::kVendorId);
    EXPECT_EQ(+readers[1].DeviceId.ProductId, ReaderTestRig::kKly36ProductId);
    EXPECT_EQ(+readers[2].DeviceId.VendorId, 0xA5A5) << "written past the count";

    // Any count but the cached one is refused by the C layer, however large:
    // nothing of its size is allocated or written on the way.
    for (size_t const wrongCount : {size_t{0}, size_t{3}, SIZE_MAX / 2, SIZE_MAX}) {
        // Adds the count to failure messages, since all rounds run the same lines.
        SCOPED_TRACE(wrongCount);
        // Refilled in every round because the successful call above left real entries in the
        // array.
        Fill(readers);
        size_t wrong = wrongCount;
        r.Reset();
        Vel_DiscoverUsbReaders(&r, readers, &wrong);
        EXPECT_EQ(+r.record.HasException, 1);
        // The same sentence is expected twice: once as the reason in the outer message and once as
        // the protocol exception appended in brackets.
        std::string const cText = "Provided readerCount does not match the number of readers. Call "
                                  "DiscoverUsbReaders with readers set to nullptr to get the required buffer size.";
        EXPECT_EQ(std::string(r.record.Message),
                  "Failed to discover USB readers: " + cText + " [Protocol Exception: " + cText + "]");
        EXPECT_STREQ(r.record.ExceptionType, "OrvantaException");
        EXPECT_STREQ(r.record.File, "Reader_C");
        EXPECT_EQ(LineOf(r.record), 984);
        // The name a lambda's call operator reports for itself, which shows that the failure arose
        // in a lambda and not directly in an exported function.
        EXPECT_STREQ(r.record.Function, "operator()");
        EXPECT_EQ(+r.record.HasProtocolException, 1);
        EXPECT_STREQ(r.record.ProtocolExceptionType, "InvalidArgument");
        EXPECT_EQ(ProtocolLineOf(r.record), 80);
        EXPECT_STREQ(r.record.ProtocolFunction, "DiscoverUsbReaders");
        // The wrong count is left as it was; a host learns the right one by calling again with a
        // null array.
        EXPECT_EQ(wrong, wrongCount);
        EXPECT_EQ(+readers[0].DeviceId.VendorId, 0xA5A5);
    }
}

} // namespace

namespace {

// A C++ callback of the same reader may shrink the shared card record before
// the C callback runs; the C host still reads 32 bytes, which must then be the
// record's bytes padded with zeros, not whatever lies past the record.
TEST(CInterfaceCallback, ACardRecordShrunkByACppCallbackReachesTheCHostZeroPadded)
{
    ReaderTestRig::Rig rig;
    Delivered delivered;
    // Points at a local object, so it is set before the subscription and cleared only after Close
    // has ended the deliveries.
    g_delivered = &delivered;
    std::array<uint8_t, 32> data{};
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Gives 0xF0 to 0xFF twice over, so index 3 and index 19 both hold 0xF3. No byte is zero,
        // so any original byte that survives past the shrunk record stands out against the zeros
        // expected there.
        data[i] = static_cast<uint8_t>(0xF0 | (i & 0x0F));
    }
    rig.serial.Update([&](VelTestSupport::SimulatedSerialBinaryState& state) {
        state.cardPresent = true;
        state.cardBitCount = 32;
        state.cardData = data;
    });
    Call0 r;
    VelReaderDefinition const definition = ToC(rig.SerialBinaryDefinition());
    ReaderHandle const handle = VelReader_Open(&r, &definition, 1);
    ASSERT_NE(handle, nullptr) << r.Describe();
    // The C callback first: the dispatcher then calls the later subscriptions
    // before it.
    r.Reset();
    uint32_t const id = VelReader_OnCredentialPresented(&r, handle, Collect, 1);
    EXPECT_C_OK(r);
    // Goes from the C handle to the C++ object behind it, because only the C++ interface gives
    // callbacks a record they can change. The cast yields null if the object is of another type,
    // which the next check catches.
    auto* reader = dynamic_cast<Vel::Reader*>(Vel::AbstractReader::GetInstance(handle));
    ASSERT_NE(reader, nullptr);
    std::atomic<int> shrinks{0};
    auto shrink = [&shrinks](Vel::CardData& card) {
        // Cuts the 32 bytes to 4 in the record shared by the callbacks; a second cut to 4 changes
        // nothing.
        card.data.resize(4);
        ++shrinks;
    };
    reader->OnCredentialPresented(shrink, VelProtocol::GetCardDataSizeParameters(1));
    reader->OnCredentialPresented(shrink, VelProtocol::GetCardDataSizeParameters(1));
    r.Reset();
    // Comes after all the subscriptions, so the shrinking callbacks are already registered when
    // cards become readable.
    Vel_Init(&r, handle);
    EXPECT_C_OK(r);
    ASSERT_TRUE(delivered.WaitFor(1));
    r.Reset();
    Vel_Close(&r, handle);
    EXPECT_C_OK(r);
    g_delivered = nullptr;

    // Without this check the test could pass or fail for the wrong reason, with no callback having
    // shrunk the record at all.
    ASSERT_GT(shrinks.load(), 0);
    std::lock_guard<std::mutex> lock(delivered.mutex);
    // The first card delivered is the one that counts, so it must already have passed through a
    // shrinking callback.
    std::vector<uint8_t> const& received = delivered.cards[0].first;
    EXPECT_EQ(received[0], 0xF0);
    EXPECT_EQ(received[3], 0xF3);
    // 32 bytes read by the host less the 4 kept leaves 28 that must be zero.
    std::vector<uint8_t> const zeros(28, 0);
    EXPECT_EQ(FirstDifference(received.data() + 4, zeros.data(), zeros.size()), -1)
        << "bytes past the shrunk record reached the C host";
    (void)id;
}

} // namespace

namespace {

// The module state read asks the reader with a state of its own; the reader's
// answer comes back widened to 32 bits with zeros.
TEST(CInterfaceModuleState, AReadSucceedsAndStoresTheReadersStateWidened)
{
    ReaderTestRig::Rig rig;
    // Gives module 3 the state 2, so module number and state differ and cannot be mixed up
    // unnoticed.
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& state) { state.moduleStates[3] = 2; });
    Call0 r;
    VelReaderDefinition const definition = ToC(rig.FeatureReportDefinition());
    ReaderHandle const handle = VelReader_Open(&r, &definition, 1);
    ASSERT_NE(handle, nullptr) << r.Describe();
    r.Reset();
    Vel_Init(&r, handle);
    EXPECT_C_OK(r);
    // All bits are set beforehand, so the upper bytes have to be written as well. Storing only the
    // low byte on a little-endian machine would leave 0xFFFFFF02 instead of 2.
    uint32_t state = 0xFFFFFFFFu;
    r.Reset();
    VelReader_GetModuleState(&r, handle, 3, &state);
    EXPECT_C_OK(r);
    EXPECT_EQ(state, 2u);
    r.Reset();
    Vel_Close(&r, handle);
    EXPECT_C_OK(r);
}

} // namespace
