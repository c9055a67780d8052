#pragma once

#include <cstddef>
#include <cstdint>

/// Protocol values that the reader layer hands to host applications
/// unchanged, and the ones the public version records name. All enumerations are one byte and travel on the wire as their
/// value; a value without a name is still legal where the reader reports it.
/// Records are packed and zero when default-constructed.
namespace VelProtocol {

/// How much card data one card read answers with.
enum class GetCardDataSizeParameters : uint8_t {
    /// One 8-byte reply.
    EightBytes = 1,
    /// Four 8-byte replies, 32 bytes.
    ThirtyTwoBytes = 2,
};

/// Any value other than Long counts as short.
enum class BEEP_DURATION : uint8_t { Short = 0, Long = 1 };

/// Levels 0 to 3 may be written; a read returns whatever byte the reader holds.
enum class BeepVolume : uint8_t { Level0 = 0, Level1 = 1, Level2 = 2, Level3 = 3 };

/// A reader module addressed by the module state operation; 0 addresses none.
enum class ReaderModuleId : uint8_t { None = 0 };

/// A module's state as written to or reported by the reader; 0 is no state.
enum class ReaderModuleState : uint8_t { None = 0 };

/// The transparent-mode state as the reader reports it.
enum class TransparentModeState : uint8_t {};

/// The transparent-mode status as the reader reports it.
enum class TransparentModeStatus : uint8_t {};

/// One byte of flags sent unchanged with the queued-ID read.
enum class QueuedIdFlagParameters : uint8_t { None = 0 };

/// The module whose firmware version is asked for; the version records echo it.
enum class FirmwareVersionModuleType : uint8_t {
    Module0 = 0,
    /// No module given; refused.
    NotGiven = 0xFF,
};

/// The card analyzer status as the reader reports it.
using CardAnalyzerStatus = uint16_t;

#pragma pack(push, 1)

/// The LUID as read: the first four data bytes of the reply in the order
/// received, then the last four in reverse order.
struct LuidResponseInformation {
    uint8_t Luid[8] = {};
};

/// The queued card and what the reader reports with it.
struct QueuedIdInformation {
    /// The 8 bytes of each of the first four replies, in order.
    uint8_t CardData[32] = {};
    /// Bytes 0 (low) and 1 (high) of the fifth reply.
    uint16_t Value = 0;
    /// Bytes 2, 3 and 7 of the fifth reply.
    uint8_t ByteA = 0;
    uint8_t ByteB = 0;
    uint8_t ByteC = 0;
};

#pragma pack(pop)

static_assert(sizeof(GetCardDataSizeParameters) == 1, "one byte on the wire");
static_assert(sizeof(BEEP_DURATION) == 1, "one byte on the wire");
static_assert(sizeof(BeepVolume) == 1, "one byte on the wire");
static_assert(sizeof(ReaderModuleId) == 1, "one byte on the wire");
static_assert(sizeof(ReaderModuleState) == 1, "one byte on the wire");
static_assert(sizeof(TransparentModeState) == 1, "one byte on the wire");
static_assert(sizeof(TransparentModeStatus) == 1, "one byte on the wire");
static_assert(sizeof(QueuedIdFlagParameters) == 1, "one byte on the wire");
static_assert(sizeof(FirmwareVersionModuleType) == 1, "one byte on the wire");
static_assert(sizeof(CardAnalyzerStatus) == 2, "16-bit status");

static_assert(sizeof(LuidResponseInformation) == 8, "LuidResponseInformation layout");
static_assert(sizeof(QueuedIdInformation) == 37, "QueuedIdInformation layout");
static_assert(offsetof(QueuedIdInformation, CardData) == 0, "QueuedIdInformation layout");
static_assert(offsetof(QueuedIdInformation, Value) == 32, "QueuedIdInformation layout");
static_assert(offsetof(QueuedIdInformation, ByteA) == 34, "QueuedIdInformation layout");
static_assert(offsetof(QueuedIdInformation, ByteB) == 35, "QueuedIdInformation layout");
static_assert(offsetof(QueuedIdInformation, ByteC) == 36, "QueuedIdInformation layout");

} // namespace VelProtocol
