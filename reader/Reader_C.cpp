// The exported C functions: each checks its arguments, then runs the C frame
// (reset of block A, look-up of the handle, the reader operation, copy-out)
// around one reader operation. The records of the C header mirror the
// library's own byte for byte; they are converted by copying, never by
// pointer casts, so neither side's aliasing rules are broken.

#include "Velmora.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "AbstractReader.h"
#include "BleDataType.h"
#include "BlobHeader.h"
#include "CardData.h"
#include "CardType.h"
#include "CheckpointType.h"
#include "ExtendedConfiguration.h"
#include "HashData.h"
#include "ProtocolFacadeExports.h"
#include "ProtocolTypes.h"
#include "Reader.h"
#include "ReaderConfigurationStruct.h"
#include "ReaderDefinition.h"
#include "ReaderException.h"
#include "ReaderLibraryInfo.h"
#include "SmartCardConfiguration.h"
#include "common/LogManager.h"
#include "reader/ExecutionHelpers.h"
#include "reader/ReaderLibraryInfoBuilder.h"

namespace {

// The unit keeps its reference to the logging manager, as every unit of the
// library does, so the manager outlives every exported call.
[[maybe_unused]] auto& logger = GetLogManager(false, true);

// Compares size and trivial copyability but knows nothing of the members: two records of equal
// size with two fields swapped would still pass. The offsetof assertions below close that gap for
// selected fields. Trivial copyability is what permits the byte copies of CopyRecord and
// CopyRecordTo; a std::string member in either record would turn the result false.
template <typename CRecord, typename CppRecord>
constexpr bool SameLayout()
{
    return sizeof(CRecord) == sizeof(CppRecord) && std::is_trivially_copyable_v<CRecord> &&
           std::is_trivially_copyable_v<CppRecord>;
}

// The mirrors are checked while compiling, so a change to one side that alters its size stops the
// build instead of shifting fields in records that cross the C boundary. A field added to one
// record has to be added at the same place in its twin.
static_assert(SameLayout<VelReaderDefinition, VelCommon::ReaderDefinition>(), "reader definition mirror");
// A field's offset depends on what stands before it, so pinning one inside the record catches an
// inserted, resized or moved field that leaves the total size unchanged, for example one that fits
// into padding.
static_assert(offsetof(VelReaderDefinition, ProtocolType) == offsetof(VelCommon::ReaderDefinition, ProtocolType),
              "reader definition mirror");
static_assert(offsetof(VelReaderDefinition, SerialPortSettings) ==
                  offsetof(VelCommon::ReaderDefinition, SerialPortSettings),
              "reader definition mirror");
// Checks on the outer definition see where the serial block begins and how large the whole is, not
// how the block is arranged inside, so its own fields are pinned here.
static_assert(offsetof(VelSerialPortSettings, PortName) == offsetof(VelCommon::SerialPortSettings, PortName),
              "serial settings mirror");
static_assert(offsetof(VelSerialPortSettings, StopBits) == offsetof(VelCommon::SerialPortSettings, StopBits),
              "serial settings mirror");
// VelReader_GetReaderConfiguration copies this record out as bytes, whereas
// VelReader_SetReaderConfiguration goes through the setters field by field. The read direction
// therefore depends directly on this mirror.
static_assert(SameLayout<VelReaderConfiguration, VelCommon::ReaderConfiguration>(), "configuration mirror");
static_assert(offsetof(VelReaderConfiguration, LeadingCharacterCount) ==
                  offsetof(VelCommon::ReaderConfiguration, LeadingCharacterCount),
              "configuration mirror");
static_assert(offsetof(VelReaderConfiguration, CardType) == offsetof(VelCommon::ReaderConfiguration, CardType),
              "configuration mirror");
// The extended record is copied as bytes in both directions, without setters in between, so its
// agreement with the C header rests on these two assertions alone.
static_assert(SameLayout<VelExtendedConfiguration, VelCommon::ExtendedConfiguration>(), "extended mirror");
static_assert(offsetof(VelExtendedConfiguration, AppData) == offsetof(VelCommon::ExtendedConfiguration, AppData),
              "extended mirror");
// For the hash, blob header, smart-card and LUID records only size and copyability are compared.
// Exchanging two equally large fields on one side would still compile, so field order has to be
// kept in step by hand.
static_assert(SameLayout<VelHashData, VelCommon::HashData>(), "hash mirror");
static_assert(SameLayout<VelBlobHeader, VelCommon::BlobHeader>(), "blob header mirror");
static_assert(SameLayout<VelSmartCardConfiguration, VelCommon::SmartCardConfiguration>(), "smart-card mirror");
static_assert(SameLayout<VelLuidResponseInformation, VelProtocol::LuidResponseInformation>(), "LUID mirror");
// ToCardTypeStruct results are copied straight into the caller's array, one element after another.
// An element size that differed would displace the entries after the first, and a displaced
// enumName would garble each of them.
static_assert(SameLayout<VelCardTypeStruct, VelCommon::CardTypeStruct>(), "card type mirror");
static_assert(offsetof(VelCardTypeStruct, enumName) == offsetof(VelCommon::CardTypeStruct, enumName),
              "card type mirror");

// Converts by value between a C record and its library twin, in either direction. The caller names
// the target type and the source type is deduced; a pair that does not match in size fails to
// compile.
template <typename To, typename From>
To CopyRecord(From const& from)
{
    static_assert(SameLayout<To, From>(), "records of one layout");
    // Left uninitialised on purpose of the next step: both types have the same size, so the memcpy
    // overwrites the whole object, padding included.
    To to;
    std::memcpy(static_cast<void*>(&to), static_cast<void const*>(&from), sizeof to);
    return to;
}

// The copy-out counterpart of CopyRecord: it fills a record that already exists, usually the
// caller's. The target has to point to a complete record, since its full size is overwritten and
// none of its former content survives.
template <typename To, typename From>
void CopyRecordTo(To* to, From const& from)
{
    static_assert(SameLayout<To, From>(), "records of one layout");
    // The casts to void pointers state that a raw byte copy over a class type is intended;
    // compilers may otherwise warn about it.
    std::memcpy(static_cast<void*>(to), static_cast<void const*>(&from), sizeof *to);
}

// Used both by the checks in front of the frame and by FindReader inside it, so the text is the
// same whichever of the two refuses the handle.
char const kNullHandle[] = "Called with null handle";
char const kNullFileName[] = "Called with null fileName";
// The fixed number of card bytes a C host deals with. It is the smallest output buffer
// VelReader_GetCardData accepts and the length to which the credential callback pads shorter
// records.
constexpr std::size_t kCardBytes = VEL_CARD_DATA_BYTES;
// Slots for leading and trailing characters that lie inside the caller's
// record: offsets 54 to 70.
constexpr unsigned kCharacterSlotsInRecord = 17;

/// The registered reader of a handle, or null after writing the null-handle
/// record (an unknown handle is refused like a null one).
template <typename ReaderType = Vel::Reader>
ReaderType* FindReader(VelResult* result, void* handle, int32_t line, char const* function)
{
    // The cast adds a kind check to the look-up: a registered instance that is not a ReaderType
    // gives null, just as a handle without an instance does. With ReaderType set to
    // AbstractReader, a registered reader of whatever kind passes.
    auto* reader = dynamic_cast<ReaderType*>(Vel::AbstractReader::GetInstance(handle));
    if (reader == nullptr) {
        // Callers pass the same number and function name here as in their own null check, so the
        // host receives one and the same record for a null handle, an unknown one and one of the
        // wrong kind.
        Vel::SetVelResultArgumentError(result, kNullHandle, line, function);
    }
    // On null the error is already written, so callers just leave their lambda without throwing. A
    // throw at that point would make the frame report a second error over this one.
    return reader;
}

/// The caller's flat configuration rebuilt through its checked setters, so a
/// value out of range fails here, before the reader is touched.
VelCommon::ReaderConfiguration RebuildReaderConfiguration(VelReaderConfiguration const& in)
{
    // Starts from a value-initialised record, and a setter that throws abandons this local object.
    // No half-built configuration can leave the function.
    VelCommon::ReaderConfiguration out{};
    // C callers send booleans as bytes. Any non-zero byte counts as true, so 1 and 255 give the
    // same setting, and zero gives false.
    auto flag = [](uint8_t value) { return value != 0; };
    // The leading and trailing character counts are absent from this chain, because those
    // characters are added one at a time further down. The two card-gone characters are likewise
    // added by separate calls, the first one first, so the order of those two calls matters.
    out.SetFacDigitCount(in.FacDigitCount)
        .SetIdDigitCount(in.IdDigitCount)
        .SetTotalStripLeadingParityCount(in.TotalStripLeadingParityCount)
        .SetTotalStripTrailingParityCount(in.TotalStripTrailingParityCount)
        .SetIdBitCount(in.IdBitCount)
        .SetExpectedBitCount(in.ExpectedBitCount)
        .SetIdAndFacDelimiter(in.IdAndFacDelimiter)
        .SetTerminationCharacter(in.TerminationCharacter)
        .SetUseFixedLengthForFacAndId(flag(in.UseFixedLengthForFacAndId))
        .SetEnforceExpectedBitCount(flag(in.EnforceExpectedBitCount))
        .SetStripFacFromId(flag(in.StripFacFromId))
        .SetSendFacAfterStripping(flag(in.SendFacAfterStripping))
        .SetUseIdAndFacDelimiter(flag(in.UseIdAndFacDelimiter))
        .SetDisableKeystrokeTerminationCharacter(flag(in.DisableKeystrokeTerminationCharacter))
        .SetEnableContinuousRead(flag(in.EnableContinuousRead))
        .SetDisableKeystroking(flag(in.DisableKeystroking))
        .SetLegacyBitStreamTimeOutMs(in.LegacyBitStreamTimeOutMs)
        .SetDataHoldTimeMs(in.DataHoldTimeMs)
        .SetLockOutTimeMs(in.LockOutTimeMs)
        .SetKeyPressTimeMs(in.KeyPressTimeMs)
        .SetKeyReleaseTimeMs(in.KeyReleaseTimeMs)
        .SetEnableIdExtendedPrecision(flag(in.EnableIdExtendedPrecision))
        .SetUseLowercaseHex(flag(in.UseLowercaseHex))
        .SetEnableProxProEmulation(flag(in.EnableProxProEmulation))
        .SetEnableHexadecimalId(flag(in.EnableHexadecimalId))
        .SetEnableHexadecimalFac(flag(in.EnableHexadecimalFac))
        .SetUseIndividualIdAndFacNumberFormats(flag(in.UseIndividualIdAndFacNumberFormats))
        .SetUseNumericKeypad(flag(in.UseNumericKeypad))
        .SetReaderSupportsReverseAllBytes(flag(in.ReaderSupportsReverseAllBytes))
        .SetReaderSupportsAsciiExtended(flag(in.ReaderSupportsAsciiExtended))
        .SetReaderSupportsExtendedMode(flag(in.ReaderSupportsExtendedMode))
        .SetEnableTalvernMode(flag(in.EnableTalvernMode))
        .SetEnableRedLed(flag(in.EnableRedLed))
        .SetEnableGreenLed(flag(in.EnableGreenLed))
        .SetEnableOemRelay(flag(in.EnableOemRelay))
        .SetEnableOemBeeper(flag(in.EnableOemBeeper))
        .SetUsbBootDevice(flag(in.UsbBootDevice))
        .SetUseLeadingCharacters(flag(in.UseLeadingCharacters))
        .SetEnabledSoftwareControlledLed(flag(in.EnabledSoftwareControlledLed))
        .SetUseHexadecimalForBothFacAndId(flag(in.UseHexadecimalForBothFacAndId))
        .SetInvertWiegandBits(flag(in.InvertWiegandBits))
        .SetEnableBeepOnCardRead(flag(in.EnableBeepOnCardRead))
        .SetReverseWiegandBits(flag(in.ReverseWiegandBits))
        .SetReverseWiegandBytes(flag(in.ReverseWiegandBytes))
        .SetUseDataInvert(flag(in.UseDataInvert))
        .AddCardGoneCharacter(in.CardGoneCharacter1)
        .AddCardGoneCharacter(in.CardGoneCharacter2)
        .SetUseIndividualIdAndFacFixedLengths(flag(in.UseIndividualIdAndFacFixedLengths))
        .SetUseFixedLengthFac(flag(in.UseFixedLengthFac))
        .SetUseFixedLengthId(flag(in.UseFixedLengthId))
        .SetCfgRb3(in.CfgRb3)
        .SetCfgRb4(in.CfgRb4)
        .SetEnableFacExtendedPrecision(flag(in.EnableFacExtendedPrecision))
        .SetAzertyKeyboardShift(flag(in.AzertyKeyboardShift))
        .SetEnableExtendedMode(flag(in.EnableExtendedMode))
        .SetDisableCardConfiguration(flag(in.DisableCardConfiguration))
        .SetCardType(in.CardType)
        .SetHighPriorityCardType(flag(in.HighPriorityCardType))
        .SetCarrowindCompatibilityCharacter(in.CarrowindCompatibilityCharacter)
        .SetCarrowindCharacterCount(in.CarrowindCharacterCount);
    // The characters sit in one run of slots, the leading ones first; the
    // counts were checked against the record's size before the frame.
    uint8_t const* const slots = &in.LeadingTrailingCharacter0;
    // Leading characters take the first slots and trailing ones follow without a gap. With 3
    // leading and 2 trailing characters, slots 0 to 2 are leading and slots 3 and 4 trailing;
    // slots from 5 on are not read.
    unsigned const leading = in.LeadingCharacterCount;
    unsigned const trailing = in.TrailingCharacterCount;
    for (unsigned i = 0; i < leading; ++i) {
        out.AddLeadingCharacter(slots[i]);
    }
    // The trailing run starts at the leading count, not at a fixed slot, so a wrong leading count
    // would also shift which characters are taken as trailing. The highest index read is leading +
    // trailing - 1, at most 16 under the checked limit of 17.
    for (unsigned i = 0; i < trailing; ++i) {
        out.AddTrailingCharacter(slots[leading + i]);
    }
    return out;
}

} // namespace

extern "C" {

// ---- Opening and closing ------------------------------------------------------------------

VEL_C_API ReaderHandle VelReader_Open(VelResult* result, VelReaderDefinition const* definition,
                                      int retryCount) noexcept
{
    // The C definition is turned into the library's type inside the frame, and the reader is
    // created from that local copy. The handle made by CreateReaderInstance is the key that the
    // other functions later hand to GetInstance.
    return Vel::ExecuteCppMethodWithReturn<ReaderHandle>(result, "Open", [&]() {
        VelCommon::ReaderDefinition const cppDefinition = CopyRecord<VelCommon::ReaderDefinition>(*definition);
        return Vel::AbstractReader::CreateReaderInstance(cppDefinition, retryCount);
    });
}

VEL_C_API void Vel_Close(VelResult* result, ReaderHandle handle) noexcept
{
    // Null is refused here because the close itself does no look-up and would have nothing to
    // report it with. Returning the void call both writes the error and leaves the function; the
    // other void functions use the same form.
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 180, "Vel_Close");
    }
    // No look-up: closing a handle that is not (or no longer) open succeeds.
    Vel::ExecuteCppMethod(result, "Close", [&]() { Vel::AbstractReader::DestroyInstance(handle); });
}

// ---- Initialisation and metadata ----------------------------------------------------------

VEL_C_API void Vel_Init(VelResult* result, ReaderHandle handle) noexcept
{
    // Tested before the frame is entered, so a null handle costs no look-up. An unknown handle is
    // found out later, inside the frame, and yields the same record because the number and name
    // are repeated there.
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 196, "Vel_Init");
    }
    // The lambda captures locals and parameters by reference, which is sound as long as the frame
    // runs it before returning. It must not be stored or handed to another thread; the same holds
    // for the other frames in this unit.
    Vel::ExecuteCppMethod(result, "Init", [&]() {
        // Init is reached through the base type, so this works for registered readers that are not
        // a Vel::Reader. The card and configuration functions use the default type and refuse such
        // readers.
        if (auto* reader = FindReader<Vel::AbstractReader>(result, handle, 196, "Vel_Init")) {
            reader->Init();
        }
    });
}

// Works through the base type like Vel_Init and hands nothing back to the host. The metadata
// itself is fetched with Vel_GetMetadataStruct.
VEL_C_API void Vel_RefreshMetadata(VelResult* result, ReaderHandle handle) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 213, "Vel_RefreshMetadata");
    }
    Vel::ExecuteCppMethod(result, "RefreshMetadata", [&]() {
        if (auto* reader = FindReader<Vel::AbstractReader>(result, handle, 213, "Vel_RefreshMetadata")) {
            reader->RefreshMetadata();
        }
    });
}

// Both pointers are tested before the frame, the handle first, so a call with two nulls is
// reported as a null handle.
VEL_C_API void Vel_GetMetadataStruct(VelResult* result, ReaderHandle handle, ReaderMetadataStruct* outStruct,
                                     bool forceRefresh) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 237, "Vel_GetMetadataStruct");
    }
    if (outStruct == nullptr) {
        return Vel::SetVelResultArgumentError(result, "Called with null outStruct", 243, "Vel_GetMetadataStruct");
    }
    Vel::ExecuteCppMethod(result, "GetMetadataStruct", [&]() {
        if (auto* reader = FindReader<Vel::AbstractReader>(result, handle, 237, "Vel_GetMetadataStruct")) {
            // The result is held in a local first, so an exception from the reader leaves the
            // caller's structure as it was. The forceRefresh flag is passed through and its effect
            // is decided by the reader.
            ReaderMetadataStruct const metadata = reader->GetMetadataStruct(forceRefresh);
            std::memcpy(outStruct, &metadata, sizeof metadata);
        }
    });
}

// ---- Cards --------------------------------------------------------------------------------

VEL_C_API void VelReader_GetCardData(VelResult* result, ReaderHandle handle, uint8_t* cardDataOut, size_t outSize,
                                     uint32_t* bitCount, uint8_t sizeParameter) noexcept
{
    // Arguments are tested in the order handle, output pointer, look-up, buffer size. A call that
    // is wrong in several ways is reported for the first of these.
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 293, "VelReader_GetCardData");
    }
    if (cardDataOut == nullptr) {
        return Vel::SetVelResultArgumentError(result, "Called with null cardDataOut", 299, "VelReader_GetCardData");
    }
    Vel::ExecuteCppMethod(result, "GetCardData", [&]() {
        auto* reader = FindReader(result, handle, 293, "VelReader_GetCardData");
        if (reader == nullptr) {
            return;
        }
        // Shared by the size test before the read and the one after it, which differ only in the
        // required size. With 32 bytes required and a 16-byte buffer the text ends in "Required
        // size: 32, provided size: 16."
        auto const tooSmall = [&](std::size_t required) {
            Vel::SetVelResult(result, true,
                              fmt::format("cardDataOut buffer too small. Required size: {}, provided size: {}.",
                                          required, outSize),
                              std::string(), Vel::kReaderCFile, "VelReader_GetCardData", 315);
        };
        // Checked before the read: a card read into nowhere would be consumed
        // by the reader and lost.
        if (outSize < kCardBytes) {
            return tooSmall(kCardBytes);
        }
        // The record starts at the fixed size and zeroed, so bytes the reader does not write come
        // out as zero rather than as leftovers.
        Vel::CardData card;
        card.data.assign(kCardBytes, 0);
        reader->GetCardData(card, static_cast<VelProtocol::GetCardDataSizeParameters>(sizeParameter));
        // Tested again because the data is a vector the reader receives by reference and may
        // resize. If it came back with 64 bytes for a 48-byte buffer, the first test would have
        // passed and this one stops the copy from running past the caller's end.
        if (outSize < card.data.size()) {
            return tooSmall(card.data.size());
        }
        // The whole buffer is cleared, not just the part the card fills: with a 40-byte buffer and
        // 32 card bytes, the last 8 bytes are zero. Both size tests come earlier, so a refused
        // call leaves the buffer untouched.
        std::memset(cardDataOut, 0, outSize);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes. The buffer then stays all zero.
        if (!card.data.empty()) {
            std::memcpy(cardDataOut, card.data.data(), card.data.size());
        }
        *bitCount = card.bitCount;
    });
}

// Registers a C function as a credential callback and returns the reader's subscription id, which
// VelReader_UnsubscribeCredentialCallback takes back. Refused calls return 0 with the error in the
// result record.
VEL_C_API uint32_t VelReader_OnCredentialPresented(VelResult* result, ReaderHandle handle,
                                                   VelCredentialCallback callback, uint8_t sizeParameter) noexcept
{
    // A value has to be returned here, so the error call and the return are two statements, unlike
    // in the void functions.
    if (handle == nullptr) {
        Vel::SetVelResultArgumentError(result, kNullHandle, 864, "VelReader_OnCredentialPresented");
        return 0;
    }
    if (callback == nullptr) {
        Vel::SetVelResultArgumentError(result, "Called with null callback", 870, "VelReader_OnCredentialPresented");
        return 0;
    }
    // The return type is spelled out so that the literal 0 and the reader's id convert to one
    // type; without it, returns of different types would not compile.
    return Vel::ExecuteCppMethodWithReturn<uint32_t>(result, "OnCredentialPresented", [&]() -> uint32_t {
        auto* reader = FindReader(result, handle, 864, "VelReader_OnCredentialPresented");
        if (reader == nullptr) {
            return 0;
        }
        // The function pointer is captured by value. The wrapper therefore refers to nothing in
        // this call and can still be invoked after the function has returned, which a capture by
        // reference would not allow.
        auto wrapper = [callback](Vel::CardData& card) {
            // The C host reads 32 bytes. A record that a C++ callback of the
            // same reader shrank is handed over as a zero-padded copy, so the
            // host never reads past it.
            if (card.data.size() >= kCardBytes) {
                // No length is passed to the host, so the fixed card size is the agreement both
                // sides rely on. The pointer leads into the record's own vector, so a host that
                // needs the bytes later has to copy them during the callback.
                callback(card.data.data(), card.bitCount);
                return;
            }
            // A 5-byte record arrives as its 5 bytes followed by zeros up to the fixed size. The
            // array lives on this stack frame, so its pointer is dead once the callback returns.
            uint8_t padded[kCardBytes] = {};
            if (!card.data.empty()) {
                std::memcpy(padded, card.data.data(), card.data.size());
            }
            // The bit count is passed on unchanged; padding does not alter how many bits the card
            // is said to have.
            callback(padded, card.bitCount);
        };
        return reader->OnCredentialPresented(wrapper,
                                             static_cast<VelProtocol::GetCardDataSizeParameters>(sizeParameter));
    });
}

VEL_C_API void VelReader_UnsubscribeCredentialCallback(VelResult* result, ReaderHandle handle,
                                                       uint32_t subscriptionId) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 901, "VelReader_UnsubscribeCredentialCallback");
    }
    // The id goes to the reader unchanged, together with the handle on which it was obtained. What
    // happens with an id the reader does not know is left to the reader.
    Vel::ExecuteCppMethod(result, "UnsubscribeCredentialCallback", [&]() {
        if (auto* reader = FindReader(result, handle, 901, "VelReader_UnsubscribeCredentialCallback")) {
            reader->UnsubscribeCredentialCallback(subscriptionId);
        }
    });
}

VEL_C_API void VelReader_GetSupportedCardTypes(VelResult* result, ReaderHandle handle,
                                               SupportedCardTypesStruct* outResult) noexcept
{
    // The handle and output checks come before the frame and do not touch the output record, so
    // after either error the host still has its former content.
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 709, "VelReader_GetSupportedCardTypes");
    }
    if (outResult == nullptr) {
        return Vel::SetVelResultArgumentError(result, "Called with null outResult", 715,
                                              "VelReader_GetSupportedCardTypes");
    }
    Vel::ExecuteCppMethod(result, "GetSupportedCardTypes", [&]() {
        auto* reader = FindReader(result, handle, 709, "VelReader_GetSupportedCardTypes");
        if (reader == nullptr) {
            return;
        }
        // Zeroed before the reader is asked, so a failure leaves it all zero;
        // an unknown handle leaves it untouched like every other output.
        std::memset(static_cast<void*>(outResult), 0, sizeof *outResult);
        std::vector<VelCommon::CardType> cardTypes;
        reader->GetSupportedCardTypes(cardTypes);
        // The capacity is taken from the array in the C record itself, so changing that array's
        // length needs no change here. If there were 4 entries and the reader reported 6 types,
        // the first 4 would be copied and the count would be 4.
        std::size_t const capacity = sizeof outResult->cardTypes / sizeof outResult->cardTypes[0];
        std::size_t const count = std::min(cardTypes.size(), capacity);
        for (std::size_t i = 0; i < count; ++i) {
            CopyRecordTo(&outResult->cardTypes[i], cardTypes[i].ToCardTypeStruct());
        }
        // Written after the entries and equal to the number copied, not to the number the reader
        // knows. A failure before this point leaves it at the zero set above.
        outResult->count = static_cast<uint32_t>(count);
    });
}

// ---- Beeper -------------------------------------------------------------------------------

VEL_C_API void VelReader_Beep(VelResult* result, ReaderHandle handle, uint8_t count, uint8_t duration) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 271, "VelReader_Beep");
    }
    Vel::ExecuteCppMethod(result, "Beep", [&]() {
        // The count goes through as given and the duration byte is converted to the protocol's
        // enumeration without a range check in this layer, so a value outside it is for the reader
        // to judge.
        if (auto* reader = FindReader(result, handle, 271, "VelReader_Beep")) {
            reader->Beep(count, static_cast<VelProtocol::BEEP_DURATION>(duration));
        }
    });
}

VEL_C_API void VelReader_GetBeeperVolume(VelResult* result, ReaderHandle handle, uint8_t* volume) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 338, "VelReader_GetBeeperVolume");
    }
    Vel::ExecuteCppMethod(result, "GetBeeperVolume", [&]() {
        if (auto* reader = FindReader(result, handle, 338, "VelReader_GetBeeperVolume")) {
            // The reader writes an enumeration while the host holds a byte, so a local stands in
            // between. The host's byte is assigned after the read returns, and an exception leaves
            // it unchanged.
            VelProtocol::BeepVolume local{};
            reader->GetBeeperVolume(local);
            *volume = static_cast<uint8_t>(local);
        }
    });
}

VEL_C_API void VelReader_SetBeeperVolume(VelResult* result, ReaderHandle handle, uint8_t volume) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 358, "VelReader_SetBeeperVolume");
    }
    // The volume byte is converted to the enumeration inside the frame, so an exception the reader
    // raises over it ends up in the result record.
    Vel::ExecuteCppMethod(result, "SetBeeperVolume", [&]() {
        if (auto* reader = FindReader(result, handle, 358, "VelReader_SetBeeperVolume")) {
            reader->SetBeeperVolume(static_cast<VelProtocol::BeepVolume>(volume));
        }
    });
}

// ---- Configuration ------------------------------------------------------------------------

VEL_C_API void VelReader_GetReaderConfiguration(VelResult* result, ReaderHandle handle, uint8_t configurationIndex,
                                                VelReaderConfiguration* config,
                                                VelExtendedConfiguration* extended) noexcept
{
    // The two outputs behave differently on failure: the extended record is copied back even when
    // the read throws, while the configuration is written after success alone. An unknown handle
    // leaves both unchanged.
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 426, "VelReader_GetReaderConfiguration");
    }
    Vel::ExecuteCppMethod(result, "GetReaderConfiguration", [&]() {
        auto* reader = FindReader(result, handle, 426, "VelReader_GetReaderConfiguration");
        if (reader == nullptr) {
            return;
        }
        VelCommon::ReaderConfiguration flat{};
        // The operation writes the extended record in place; it works on a
        // copy of the caller's that goes back whatever the outcome.
        auto localExtended = CopyRecord<VelCommon::ExtendedConfiguration>(*extended);
        // Catches everything merely to copy the extended record back, then rethrows the same
        // exception so the frame can still report it. Without the rethrow a failed read would look
        // like a success.
        try {
            reader->GetReaderConfiguration(configurationIndex, flat, localExtended);
        } catch (...) {
            CopyRecordTo(extended, localExtended);
            throw;
        }
        CopyRecordTo(extended, localExtended);
        // Copied as bytes, without the setters used in the opposite direction, so the host sees
        // exactly the values the reader delivered.
        CopyRecordTo(config, flat);
    });
}

VEL_C_API void VelReader_SetReaderConfiguration(VelResult* result, ReaderHandle handle, uint8_t configurationIndex,
                                                VelReaderConfiguration const* config,
                                                VelExtendedConfiguration const* extended,
                                                VelHashData const* hash) noexcept
{
    // Three stages follow: the slot counts are tested, the records are converted inside the frame,
    // and the reader is called once with all of them. A failure in the first two leaves the device
    // alone.
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 449, "VelReader_SetReaderConfiguration");
    }
    // The character counts decide how many slots are read: more slots than the
    // record holds would read past the caller's 71 bytes.
    if (unsigned{config->LeadingCharacterCount} + unsigned{config->TrailingCharacterCount} >
        kCharacterSlotsInRecord) {
        // Counts of 10 and 7 make 17 and pass; 10 and 8 make 18 and end here. The test precedes
        // the look-up, so an unknown handle combined with excessive counts is reported for the
        // counts.
        return Vel::SetVelResultArgumentError(
            result,
            "Leading and trailing character counts exceed the configuration record: their sum must not exceed 17",
            455, "VelReader_SetReaderConfiguration");
    }
    Vel::ExecuteCppMethod(result, "SetReaderConfiguration", [&]() {
        auto* reader = FindReader(result, handle, 449, "VelReader_SetReaderConfiguration");
        if (reader == nullptr) {
            return;
        }
        VelCommon::ReaderConfiguration const flat = RebuildReaderConfiguration(*config);
        // Unlike the main configuration, the extended record has no checked rebuild here and is
        // passed on as the host filled it.
        auto const cppExtended = CopyRecord<VelCommon::ExtendedConfiguration>(*extended);
        VelCommon::HashData cppHash{};
        // The hash is optional: a null pointer sends the value-initialised record on in its place,
        // and the call is not refused.
        if (hash != nullptr) {
            cppHash = CopyRecord<VelCommon::HashData>(*hash);
        }
        reader->SetReaderConfiguration(configurationIndex, flat, cppExtended, cppHash);
    });
}

VEL_C_API void VelReader_GetLedConfiguration(VelResult* result, ReaderHandle handle, uint8_t configurationIndex,
                                             VelLedConfiguration* led) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 582, "VelReader_GetLedConfiguration");
    }
    // The host's LED record is handed to the reader directly, with no local copy and no copy-out
    // step. If the reader fails after writing part of it, that part stays in the host's record.
    Vel::ExecuteCppMethod(result, "GetLedConfiguration", [&]() {
        if (auto* reader = FindReader(result, handle, 582, "VelReader_GetLedConfiguration")) {
            reader->GetLedConfiguration(configurationIndex, *led);
        }
    });
}

VEL_C_API void VelReader_SetLedConfiguration(VelResult* result, ReaderHandle handle, uint8_t configurationIndex,
                                             VelLedConfiguration const* led) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 601, "VelReader_SetLedConfiguration");
    }
    // The LED record is passed by reference without conversion, so it has to stay unchanged by
    // other threads until the call returns.
    Vel::ExecuteCppMethod(result, "SetLedConfiguration", [&]() {
        if (auto* reader = FindReader(result, handle, 601, "VelReader_SetLedConfiguration")) {
            reader->SetLedConfiguration(configurationIndex, *led);
        }
    });
}

VEL_C_API void VelReader_EnableKeystroking(VelResult* result, ReaderHandle handle, bool enable) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 619, "VelReader_EnableKeystroking");
    }
    // The flag is one argument for both directions, so switching keystroking off is a call with
    // false and not a separate function.
    Vel::ExecuteCppMethod(result, "EnableKeystroking", [&]() {
        if (auto* reader = FindReader(result, handle, 619, "VelReader_EnableKeystroking")) {
            reader->EnableKeystroking(enable);
        }
    });
}

VEL_C_API void VelReader_WriteUserDefaultsToReader(VelResult* result, ReaderHandle handle) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 672, "VelReader_WriteUserDefaultsToReader");
    }
    // Takes nothing but the handle: what is written comes from the reader object, so settings
    // meant to be included have to reach it by earlier calls.
    Vel::ExecuteCppMethod(result, "WriteUserDefaultsToReader", [&]() {
        if (auto* reader = FindReader(result, handle, 672, "VelReader_WriteUserDefaultsToReader")) {
            reader->WriteUserDefaultsToReader();
        }
    });
}

VEL_C_API void VelReader_ResetReaderConfiguration(VelResult* result, ReaderHandle handle,
                                                  uint8_t checkpointType) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 690, "VelReader_ResetReaderConfiguration");
    }
    // The checkpoint byte is converted without a range test here; accepting or refusing it is up
    // to the reader operation.
    Vel::ExecuteCppMethod(result, "ResetReaderConfiguration", [&]() {
        if (auto* reader = FindReader(result, handle, 690, "VelReader_ResetReaderConfiguration")) {
            reader->ResetReaderConfiguration(static_cast<Vel::CheckpointType>(checkpointType));
        }
    });
}

VEL_C_API void VelReader_GetModuleState(VelResult* result, ReaderHandle handle, uint8_t moduleId,
                                        uint32_t* state) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 539, "VelReader_GetModuleState");
    }
    Vel::ExecuteCppMethod(result, "GetModuleState", [&]() {
        if (auto* reader = FindReader(result, handle, 539, "VelReader_GetModuleState")) {
            // The state travels to the reader with the read as well, and state
            // 0 is refused there: the read asks with 1, the answer replaces it.
            auto local = static_cast<VelProtocol::ReaderModuleState>(1);
            // The variable carries the question in and the answer out. The answer is then narrowed
            // to a byte before it is widened, so the upper 24 bits of the host's value are zero: a
            // state byte of 128 arrives as 128, not sign-extended.
            reader->GetModuleState(static_cast<VelProtocol::ReaderModuleId>(moduleId), local);
            *state = static_cast<uint32_t>(static_cast<uint8_t>(local));
        }
    });
}

VEL_C_API void VelReader_SetModuleState(VelResult* result, ReaderHandle handle, uint8_t moduleId,
                                        uint8_t state) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 561, "VelReader_SetModuleState");
    }
    // Here the caller's own state travels to the reader, in contrast to the read, which fills in a
    // fixed one. Module id and state are each a byte converted to its enumeration.
    Vel::ExecuteCppMethod(result, "SetModuleState", [&]() {
        if (auto* reader = FindReader(result, handle, 561, "VelReader_SetModuleState")) {
            reader->SetModuleState(static_cast<VelProtocol::ReaderModuleId>(moduleId),
                                   static_cast<VelProtocol::ReaderModuleState>(state));
        }
    });
}

VEL_C_API void VelReader_GetLuid(VelResult* result, ReaderHandle handle, VelLuidResponseInformation* luid) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 637, "VelReader_GetLuid");
    }
    Vel::ExecuteCppMethod(result, "GetLuid", [&]() {
        if (auto* reader = FindReader(result, handle, 637, "VelReader_GetLuid")) {
            // The host's record is copied in first, so the reader starts from its content and
            // fields it does not write return as they were. The copy back follows a successful
            // read, so a failure leaves the host's record unchanged.
            auto local = CopyRecord<VelProtocol::LuidResponseInformation>(*luid);
            reader->GetLuid(local);
            CopyRecordTo(luid, local);
        }
    });
}

VEL_C_API void VelReader_SetLuid(VelResult* result, ReaderHandle handle, uint16_t luid) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 655, "VelReader_SetLuid");
    }
    Vel::ExecuteCppMethod(result, "SetLuid", [&]() {
        if (auto* reader = FindReader(result, handle, 655, "VelReader_SetLuid")) {
            // The write takes the bare 16-bit value, whereas the read exchanges a whole record.
            reader->SetLuid(luid);
        }
    });
}

VEL_C_API void VelReader_EnableTransparentMode(VelResult* result, ReaderHandle handle, bool enable,
                                               bool writeConfiguration) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 920, "VelReader_EnableTransparentMode");
    }
    Vel::ExecuteCppMethod(result, "EnableTransparentMode", [&]() {
        if (auto* reader = FindReader(result, handle, 920, "VelReader_EnableTransparentMode")) {
            // Two independent flags are forwarded: the mode to enter or leave, and whether the
            // configuration is written along with it.
            reader->EnableTransparentMode(enable, writeConfiguration);
        }
    });
}

VEL_C_API void VelReader_GetTransparentModeStatus(VelResult* result, ReaderHandle handle, uint8_t* state,
                                                  uint8_t* status) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 939, "VelReader_GetTransparentModeStatus");
    }
    Vel::ExecuteCppMethod(result, "GetTransparentModeStatus", [&]() {
        if (auto* reader = FindReader(result, handle, 939, "VelReader_GetTransparentModeStatus")) {
            // Both bytes are inputs as well as outputs: their present values are what the reader
            // starts from, so the host has to initialise them before calling. They are written
            // back together after the read, so an exception leaves both as they were.
            auto localState = static_cast<VelProtocol::TransparentModeState>(*state);
            auto localStatus = static_cast<VelProtocol::TransparentModeStatus>(*status);
            reader->GetTransparentModeStatus(localState, localStatus);
            *state = static_cast<uint8_t>(localState);
            *status = static_cast<uint8_t>(localStatus);
        }
    });
}

// ---- Configuration files ------------------------------------------------------------------

VEL_C_API void VelReader_WriteSmartCardConfigurationToReader(VelResult* result, ReaderHandle handle,
                                                             char const* fileName) noexcept
{
    // Holds the name once for the checks and for the look-up inside the lambda, which refers to it
    // by reference while this call is still active.
    char const function[] = "VelReader_WriteSmartCardConfigurationToReader";
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 377, function);
    }
    if (fileName == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullFileName, 383, function);
    }
    Vel::ExecuteCppMethod(result, "WriteSmartCardConfigurationToReader", [&]() {
        if (auto* reader = FindReader(result, handle, 377, function)) {
            // The string is built inside the frame because the allocation can throw. In front of
            // the frame, such an exception would meet the noexcept boundary and end the process.
            reader->WriteSmartCardConfigurationToReader(std::string(fileName));
        }
    });
}

VEL_C_API void VelReader_ReadSmartCardConfigurationFromReader(VelResult* result, ReaderHandle handle,
                                                              VelSmartCardConfiguration* config) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 401, "VelReader_ReadSmartCardConfigurationFromReader");
    }
    Vel::ExecuteCppMethod(result, "ReadSmartCardConfigurationFromReader", [&]() {
        auto* reader = FindReader(result, handle, 401, "VelReader_ReadSmartCardConfigurationFromReader");
        if (reader == nullptr) {
            return;
        }
        // Only the caller's header counts: the record is rebuilt from it, and
        // a header the record refuses fails here, before the reader is asked.
        auto const header = CopyRecord<VelCommon::BlobHeader>(config->Header);
        VelCommon::SmartCardConfiguration local{};
        // Header and data are set together, with a zero-filled block of exactly the announced
        // length: a DataLength of 100 gives 100 zero bytes. The reader then finds a record whose
        // size already matches the header.
        local.SetConfiguration(header, std::vector<uint8_t>(header.DataLength, 0));
        reader->ReadSmartCardConfigurationFromReader(local);
        // Replaces the host's entire record, its header included, and is reached after a
        // successful read alone.
        CopyRecordTo(config, local);
    });
}

// Both strings of a call are tested in a fixed order, handle before file name. An empty file name
// passes here, since just a null pointer is refused.
VEL_C_API void VelReader_WriteHwgFileToReader(VelResult* result, ReaderHandle handle, char const* fileName) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 816, "VelReader_WriteHwgFileToReader");
    }
    if (fileName == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullFileName, 822, "VelReader_WriteHwgFileToReader");
    }
    Vel::ExecuteCppMethod(result, "WriteHwgFileToReader", [&]() {
        if (auto* reader = FindReader(result, handle, 816, "VelReader_WriteHwgFileToReader")) {
            reader->WriteHwgFileToReader(std::string(fileName));
        }
    });
}

VEL_C_API void VelReader_ReadHwgFileFromReader(VelResult* result, ReaderHandle handle, char const* fileName,
                                               bool writeCrc) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 840, "VelReader_ReadHwgFileFromReader");
    }
    if (fileName == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullFileName, 846, "VelReader_ReadHwgFileFromReader");
    }
    // The name and the writeCrc flag go to the reader operation, which does the file work. This
    // function neither opens nor creates the file itself.
    Vel::ExecuteCppMethod(result, "ReadHwgFileFromReader", [&]() {
        if (auto* reader = FindReader(result, handle, 840, "VelReader_ReadHwgFileFromReader")) {
            reader->ReadHwgFileFromReader(std::string(fileName), writeCrc);
        }
    });
}

VEL_C_API void VelReader_ReadBleConfigurationFromReader(VelResult* result, ReaderHandle handle, uint8_t dataType,
                                                        char const* fileName) noexcept
{
    char const function[] = "VelReader_ReadBleConfigurationFromReader";
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 751, function);
    }
    if (fileName == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullFileName, 757, function);
    }
    // Reading accepts 1 and 2, one value fewer than writing, which also takes 3. The test comes
    // after the null checks, so a null file name is reported before a wrong type.
    if (dataType != 1 && dataType != 2) {
        return Vel::SetVelResultArgumentError(result, "Invalid dataType. Must be 1 (Data) or 2 (Key)", 763, function);
    }
    Vel::ExecuteCppMethod(result, "ReadBleConfigurationFromReader", [&]() {
        if (auto* reader = FindReader(result, handle, 751, function)) {
            // The cast relies on the test above: just the bytes 1 and 2 get this far, so the
            // enumeration never receives another value from this function.
            reader->ReadBleConfigurationFromReader(static_cast<VelCommon::BleDataType>(dataType),
                                                   std::string(fileName));
        }
    });
}

VEL_C_API void VelReader_WriteBleConfigurationToReader(VelResult* result, ReaderHandle handle, uint8_t dataType,
                                                       char const* fileName) noexcept
{
    char const function[] = "VelReader_WriteBleConfigurationToReader";
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 784, function);
    }
    if (fileName == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullFileName, 790, function);
    }
    // The range is 1 to 3, so 0 and 4 are both refused before the look-up. A new data type would
    // need this limit and its message changed together.
    if (dataType < 1 || dataType > 3) {
        return Vel::SetVelResultArgumentError(
            result, "Invalid dataType. Must be 1 (Data), 2 (Key), or 3 (UnencryptedKey)", 796, function);
    }
    Vel::ExecuteCppMethod(result, "WriteBleConfigurationToReader", [&]() {
        if (auto* reader = FindReader(result, handle, 784, function)) {
            reader->WriteBleConfigurationToReader(static_cast<VelCommon::BleDataType>(dataType),
                                                  std::string(fileName));
        }
    });
}

// ---- Discovery and library information ----------------------------------------------------

VEL_C_API void Vel_DiscoverUsbReaders(VelResult* result, VelReaderDefinition* readers, size_t* readerCount) noexcept
{
    // The count is both input and output: on entry it tells how many records the array holds, on
    // return how many the discovery reported. It is needed even when the array is null, which is
    // why it alone is checked for null.
    if (readerCount == nullptr) {
        return Vel::SetVelResultArgumentError(result, "Called with null readerCount pointer", 970,
                                              "Vel_DiscoverUsbReaders");
    }
    Vel::ExecuteCppMethod(result, "Vel_DiscoverUsbReaders", [&]() {
        // The C layer copies into records of its own type; the caller's array
        // is filled from a local one so that only whole, successful results
        // reach it.
        std::vector<VelCommon::ReaderDefinition> local;
        // An empty array still asks for a copy, not for a discovery.
        VelCommon::ReaderDefinition none{};
        VelCommon::ReaderDefinition* target = nullptr;
        // Null means that just the count is wanted, and the target then stays null. Otherwise the
        // target must not be null, yet an empty vector may return a null pointer; for an array of
        // 0 records the address of the spare record is passed to keep the two requests apart.
        if (readers != nullptr) {
            local.resize(*readerCount);
            target = local.empty() ? &none : local.data();
        }
        // A separate variable is given to the discovery, so a failure leaves the host's count
        // unchanged.
        size_t count = *readerCount;
        ProtocolCommandResult const discovered = VelProtocol::FacadeExports::DiscoverUsbReaders(target, &count);
        // The protocol facade reports failure in its returned record. Throwing turns that into the
        // form the frame handles, and the original record travels along in the exception.
        if (discovered.HasException) {
            // The message sits in a fixed array, so its length is limited to the array's size. A
            // text that fills the array without a terminating zero is still read within bounds.
            throw Vel::ReaderException(fmt::format("Failed to discover USB readers: {}",
                                                   std::string(discovered.Message,
                                                               strnlen(discovered.Message, sizeof discovered.Message))),
                                       discovered, Vel::kReaderCFile, 984, "operator()");
        }
        if (readers != nullptr) {
            // Bounded by both numbers because the count may exceed the room. With space for 2
            // records and a reported count of 5, two are copied and the host's count becomes 5,
            // which tells it how large an array to bring next time.
            for (std::size_t i = 0; i < std::min(count, local.size()); ++i) {
                CopyRecordTo(&readers[i], local[i]);
            }
        }
        *readerCount = count;
    });
}

VEL_C_API VelLibraryInfoRecord Vel_BuildLibraryInfo(void) noexcept
{
    // There is no result record to report through, so the exception has to be stopped here;
    // letting it pass would end the process at the noexcept boundary.
    try {
        return Vel::BuildLibraryInfoStruct();
    } catch (...) {
        // Building the record allocates nothing on the way; should it ever
        // fail, an all-zero record is returned rather than an escape.
        return VelLibraryInfoRecord{};
    }
}

} // extern "C"
