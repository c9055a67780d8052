#pragma once

#include <cstddef>
#include <cstdint>

#include "ProtocolTypes.h"

/// The arguments and results of the protocol library's operations that stay
/// inside the library. The ones handed on to host applications are in
/// ProtocolTypes.h. Enumerations are one byte and travel as their value;
/// records are packed and zero when default-constructed.
namespace VelProtocol {

/// What the module state operation does; only Write sends the state byte.
enum class ReaderModuleAction : uint8_t { Read = 1, Write = 2 };

/// The module to switch into its bootloader; 0 to 2 are accepted.
enum class BootloaderModule : uint8_t { Module0 = 0, Module1 = 1, Module2 = 2 };

/// Which reader string to read; 1 to 8 are accepted.
enum class GetStringIndex : uint8_t {
    String1 = 1,
    String2 = 2,
    String3 = 3,
    String4 = 4,
    String5 = 5,
    String6 = 6,
    String7 = 7,
    String8 = 8,
};

/// A configuration storage location.
enum class ConfigurationLocation : uint8_t {
    /// The working configuration in RAM.
    Working = 0,
    Stored1 = 1,
    Stored2 = 2,
    /// The factory defaults; never a destination.
    FactoryDefaults = 3,
};

/// The card analyzer control value; 0 to 2 are accepted.
enum class CardAnalyzerControlParameter : uint8_t { Value0 = 0, Value1 = 1, Value2 = 2 };

/// The baud rate code of a serial reader; 0 to 4 may be written.
enum class SerialReaderBaudRate : uint8_t { Code0 = 0, Code1 = 1, Code2 = 2, Code3 = 3, Code4 = 4 };

#pragma pack(push, 1)

/// The answer to reading or setting the active configuration.
struct ActiveConfigurationInformation {
    uint8_t FirstValue = 0;
    /// The number of configurations the reader holds.
    uint8_t ConfigurationCount = 0;
    uint16_t WordValue = 0;
    uint8_t LastValue = 0;
};

struct TransparentModeStatusInformation {
    /// 0 when the reader does not support transparent mode, else 1.
    uint8_t Supported = 0;
    TransparentModeState State{};
    TransparentModeStatus Status{};
};

/// Reply bytes 4, 3, 2 and 5 of the MIFARE writer status reply, in this order.
struct MifareWriterStatus {
    uint8_t Status[4] = {};
};

/// Sent as request bytes 2 to 5 of the change-key request.
struct MifareWriterKeyInformation {
    /// 0 to 14.
    uint8_t CardKeyNo = 0;
    uint8_t SecondByte = 0;
    uint8_t ThirdByte = 0;
    /// 0 or 2.
    uint8_t FeatureFlag = 0;
};

struct MifareWriterAidInformation {
    /// 0 to 0x00FFFFFF; sent most significant byte first in three bytes.
    uint32_t AID = 0;
    uint8_t FifthByte = 0;
    /// 0 to 14; the high nibble of its wire byte.
    uint8_t CardKeyNo = 0;
    /// 0 to 2; the low nibble of the same byte.
    uint8_t OperationType = 0;
    /// 4 or 12.
    uint8_t KeyType = 0;
};

/// Sent as request bytes 2 to 7 of the create-file request, in this order.
struct MifareWriterFileInformation {
    uint8_t FirstByte = 0;
    /// 1 to 128.
    uint8_t FileLength = 0;
    /// 0 to 14.
    uint8_t WriteKey = 0;
    uint8_t FourthByte = 0;
    /// 0, 1 or 3.
    uint8_t EncryptionMode = 0;
    /// 0 or 3.
    uint8_t FeatureFlag = 0;
};

/// One analysed card.
struct CardAnalyzerData {
    uint16_t CardType = 0;
    uint16_t BitCount = 0;
    /// Zero where the card has no data.
    uint8_t Data[32] = {};
};

struct BleConfiguration {
    /// Bits 5 and 6 are cleared when it is written to the reader.
    uint8_t Settings = 0;
    /// One of -30, -33, -36, -40, -46, -50, -53, -57, -61, -63 when written.
    int8_t TapInRssi = 0;
    /// One of -40, -30, -20, -16, -12, -8, -4, 0 when written.
    int8_t TxPower = 0;
};

/// The result of the combined card read: bit count, then the card bytes.
struct CardReadPayload {
    uint8_t BitCount = 0;
    uint8_t Data[32] = {};
};

#pragma pack(pop)

static_assert(sizeof(ReaderModuleAction) == 1 && sizeof(BootloaderModule) == 1 && sizeof(GetStringIndex) == 1 &&
                  sizeof(ConfigurationLocation) == 1 && sizeof(CardAnalyzerControlParameter) == 1 &&
                  sizeof(SerialReaderBaudRate) == 1,
              "one byte on the wire");

static_assert(sizeof(ActiveConfigurationInformation) == 5, "ActiveConfigurationInformation layout");
static_assert(offsetof(ActiveConfigurationInformation, FirstValue) == 0, "ActiveConfigurationInformation layout");
static_assert(offsetof(ActiveConfigurationInformation, ConfigurationCount) == 1,
              "ActiveConfigurationInformation layout");
static_assert(offsetof(ActiveConfigurationInformation, WordValue) == 2, "ActiveConfigurationInformation layout");
static_assert(offsetof(ActiveConfigurationInformation, LastValue) == 4, "ActiveConfigurationInformation layout");
static_assert(sizeof(TransparentModeStatusInformation) == 3, "TransparentModeStatusInformation layout");
static_assert(offsetof(TransparentModeStatusInformation, State) == 1, "TransparentModeStatusInformation layout");
static_assert(offsetof(TransparentModeStatusInformation, Status) == 2, "TransparentModeStatusInformation layout");
static_assert(sizeof(MifareWriterStatus) == 4, "MifareWriterStatus layout");
static_assert(sizeof(MifareWriterKeyInformation) == 4, "MifareWriterKeyInformation layout");
static_assert(offsetof(MifareWriterKeyInformation, FeatureFlag) == 3, "MifareWriterKeyInformation layout");
static_assert(sizeof(MifareWriterAidInformation) == 8, "MifareWriterAidInformation layout");
static_assert(offsetof(MifareWriterAidInformation, FifthByte) == 4, "MifareWriterAidInformation layout");
static_assert(offsetof(MifareWriterAidInformation, CardKeyNo) == 5, "MifareWriterAidInformation layout");
static_assert(offsetof(MifareWriterAidInformation, OperationType) == 6, "MifareWriterAidInformation layout");
static_assert(offsetof(MifareWriterAidInformation, KeyType) == 7, "MifareWriterAidInformation layout");
static_assert(sizeof(MifareWriterFileInformation) == 6, "MifareWriterFileInformation layout");
static_assert(offsetof(MifareWriterFileInformation, FeatureFlag) == 5, "MifareWriterFileInformation layout");
static_assert(sizeof(CardAnalyzerData) == 36, "CardAnalyzerData layout");
static_assert(offsetof(CardAnalyzerData, BitCount) == 2, "CardAnalyzerData layout");
static_assert(offsetof(CardAnalyzerData, Data) == 4, "CardAnalyzerData layout");
static_assert(sizeof(BleConfiguration) == 3, "BleConfiguration layout");
static_assert(offsetof(BleConfiguration, TapInRssi) == 1, "BleConfiguration layout");
static_assert(offsetof(BleConfiguration, TxPower) == 2, "BleConfiguration layout");
static_assert(sizeof(CardReadPayload) == 33, "CardReadPayload layout");
static_assert(offsetof(CardReadPayload, Data) == 1, "CardReadPayload layout");

} // namespace VelProtocol

#pragma pack(push, 1)

/// Which reader modules the reader supports and which are installed; flag k
/// of both arrays names the same module (the last two supported flags have no
/// installed counterpart). A flag is true when its reply bit is 1.
struct InstalledHardwareInformation {
    bool Supported[10] = {};
    bool Installed[8] = {};
};

#pragma pack(pop)

static_assert(sizeof(InstalledHardwareInformation) == 18, "InstalledHardwareInformation layout");
static_assert(offsetof(InstalledHardwareInformation, Installed) == 10, "InstalledHardwareInformation layout");
