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
#include "BlobHeader.h"
#include "CardData.h"
#include "CardType.h"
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

template <typename CRecord, typename CppRecord>
constexpr bool SameLayout()
{
    return sizeof(CRecord) == sizeof(CppRecord) && std::is_trivially_copyable_v<CRecord> &&
           std::is_trivially_copyable_v<CppRecord>;
}

static_assert(SameLayout<VelReaderDefinition, VelCommon::ReaderDefinition>(), "reader definition mirror");
static_assert(offsetof(VelReaderDefinition, ProtocolType) == offsetof(VelCommon::ReaderDefinition, ProtocolType),
              "reader definition mirror");
static_assert(offsetof(VelReaderDefinition, SerialPortSettings) ==
                  offsetof(VelCommon::ReaderDefinition, SerialPortSettings),
              "reader definition mirror");
static_assert(offsetof(VelSerialPortSettings, PortName) == offsetof(VelCommon::SerialPortSettings, PortName),
              "serial settings mirror");
static_assert(offsetof(VelSerialPortSettings, StopBits) == offsetof(VelCommon::SerialPortSettings, StopBits),
              "serial settings mirror");
static_assert(SameLayout<VelReaderConfiguration, VelCommon::ReaderConfiguration>(), "configuration mirror");
static_assert(offsetof(VelReaderConfiguration, LeadingCharacterCount) ==
                  offsetof(VelCommon::ReaderConfiguration, LeadingCharacterCount),
              "configuration mirror");
static_assert(offsetof(VelReaderConfiguration, CardType) == offsetof(VelCommon::ReaderConfiguration, CardType),
              "configuration mirror");
static_assert(SameLayout<VelExtendedConfiguration, VelCommon::ExtendedConfiguration>(), "extended mirror");
static_assert(offsetof(VelExtendedConfiguration, AppData) == offsetof(VelCommon::ExtendedConfiguration, AppData),
              "extended mirror");
static_assert(SameLayout<VelHashData, VelCommon::HashData>(), "hash mirror");
static_assert(SameLayout<VelBlobHeader, VelCommon::BlobHeader>(), "blob header mirror");
static_assert(SameLayout<VelSmartCardConfiguration, VelCommon::SmartCardConfiguration>(), "smart-card mirror");
static_assert(SameLayout<VelLuidResponseInformation, VelProtocol::LuidResponseInformation>(), "LUID mirror");
static_assert(SameLayout<VelCardTypeStruct, VelCommon::CardTypeStruct>(), "card type mirror");
static_assert(offsetof(VelCardTypeStruct, enumName) == offsetof(VelCommon::CardTypeStruct, enumName),
              "card type mirror");

template <typename To, typename From>
To CopyRecord(From const& from)
{
    static_assert(SameLayout<To, From>(), "records of one layout");
    To to;
    std::memcpy(static_cast<void*>(&to), static_cast<void const*>(&from), sizeof to);
    return to;
}

template <typename To, typename From>
void CopyRecordTo(To* to, From const& from)
{
    static_assert(SameLayout<To, From>(), "records of one layout");
    std::memcpy(static_cast<void*>(to), static_cast<void const*>(&from), sizeof *to);
}

char const kNullHandle[] = "Called with null handle";
char const kNullFileName[] = "Called with null fileName";
constexpr std::size_t kCardBytes = VEL_CARD_DATA_BYTES;
// Slots for leading and trailing characters that lie inside the caller's
// record: offsets 54 to 70.
constexpr unsigned kCharacterSlotsInRecord = 17;

/// The registered reader of a handle, or null after writing the null-handle
/// record (an unknown handle is refused like a null one).
template <typename ReaderType = Vel::Reader>
ReaderType* FindReader(VelResult* result, void* handle, int32_t line, char const* function)
{
    auto* reader = dynamic_cast<ReaderType*>(Vel::AbstractReader::GetInstance(handle));
    if (reader == nullptr) {
        Vel::SetVelResultArgumentError(result, kNullHandle, line, function);
    }
    return reader;
}

/// The caller's flat configuration rebuilt through its checked setters, so a
/// value out of range fails here, before the reader is touched.
[[maybe_unused]] VelCommon::ReaderConfiguration RebuildReaderConfiguration(VelReaderConfiguration const& in)
{
    VelCommon::ReaderConfiguration out{};
    auto flag = [](uint8_t value) { return value != 0; };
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
    unsigned const leading = in.LeadingCharacterCount;
    unsigned const trailing = in.TrailingCharacterCount;
    for (unsigned i = 0; i < leading; ++i) {
        out.AddLeadingCharacter(slots[i]);
    }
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
    return Vel::ExecuteCppMethodWithReturn<ReaderHandle>(result, "Open", [&]() {
        VelCommon::ReaderDefinition const cppDefinition = CopyRecord<VelCommon::ReaderDefinition>(*definition);
        return Vel::AbstractReader::CreateReaderInstance(cppDefinition, retryCount);
    });
}

VEL_C_API void Vel_Close(VelResult* result, ReaderHandle handle) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 180, "Vel_Close");
    }
    // No look-up: closing a handle that is not (or no longer) open succeeds.
    Vel::ExecuteCppMethod(result, "Close", [&]() { Vel::AbstractReader::DestroyInstance(handle); });
}

// ---- Initialisation and metadata ----------------------------------------------------------

VEL_C_API void Vel_Init(VelResult* result, ReaderHandle handle) noexcept
{
    if (handle == nullptr) {
        return Vel::SetVelResultArgumentError(result, kNullHandle, 196, "Vel_Init");
    }
    Vel::ExecuteCppMethod(result, "Init", [&]() {
        if (auto* reader = FindReader<Vel::AbstractReader>(result, handle, 196, "Vel_Init")) {
            reader->Init();
        }
    });
}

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
            ReaderMetadataStruct const metadata = reader->GetMetadataStruct(forceRefresh);
            std::memcpy(outStruct, &metadata, sizeof metadata);
        }
    });
}

// ---- Cards --------------------------------------------------------------------------------

VEL_C_API void VelReader_GetCardData(VelResult* result, ReaderHandle handle, uint8_t* cardDataOut, size_t outSize,
                                     uint32_t* bitCount, uint8_t sizeParameter) noexcept
{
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
        Vel::CardData card;
        card.data.assign(kCardBytes, 0);
        reader->GetCardData(card, static_cast<VelProtocol::GetCardDataSizeParameters>(sizeParameter));
        if (outSize < card.data.size()) {
            return tooSmall(card.data.size());
        }
        std::memset(cardDataOut, 0, outSize);
        if (!card.data.empty()) {
            std::memcpy(cardDataOut, card.data.data(), card.data.size());
        }
        *bitCount = card.bitCount;
    });
}

// ---- Discovery and library information ----------------------------------------------------

VEL_C_API void Vel_DiscoverUsbReaders(VelResult* result, VelReaderDefinition* readers, size_t* readerCount) noexcept
{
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
        if (readers != nullptr) {
            local.resize(*readerCount);
            target = local.empty() ? &none : local.data();
        }
        size_t count = *readerCount;
        ProtocolCommandResult const discovered = VelProtocol::FacadeExports::DiscoverUsbReaders(target, &count);
        if (discovered.HasException) {
            throw Vel::ReaderException(fmt::format("Failed to discover USB readers: {}",
                                                   std::string(discovered.Message,
                                                               strnlen(discovered.Message, sizeof discovered.Message))),
                                       discovered, Vel::kReaderCFile, 984, "operator()");
        }
        if (readers != nullptr) {
            for (std::size_t i = 0; i < std::min(count, local.size()); ++i) {
                CopyRecordTo(&readers[i], local[i]);
            }
        }
        *readerCount = count;
    });
}

VEL_C_API VelLibraryInfoRecord Vel_BuildLibraryInfo(void) noexcept
{
    try {
        return Vel::BuildLibraryInfoStruct();
    } catch (...) {
        // Building the record allocates nothing on the way; should it ever
        // fail, an all-zero record is returned rather than an escape.
        return VelLibraryInfoRecord{};
    }
}

} // extern "C"
