#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BleDataType.h"

namespace VelCommon {

#pragma pack(push, 1)

/// One section of a reader's Bluetooth module configuration: its type and up to
/// 384 data bytes, of which the first DataLength are in use. Start from an
/// all-zero record, then set the type and the data. A plain value: no locking.
struct ReaderBleConfiguration {
    static constexpr size_t MaxDataLength = 384;

    BleDataType DataType;
    /// Number of data bytes in use, little-endian.
    uint16_t DataLength;
    uint8_t Data[MaxDataLength];

    ReaderBleConfiguration& SetBleDataType(BleDataType type);
    /// Stores the bytes and their count, zeroing the rest of the data area;
    /// throws OrvantaException on more than 384 bytes and leaves the record unchanged.
    ReaderBleConfiguration& SetBleData(std::vector<uint8_t> const& data);
    /// The data bytes in use (at most 384, whatever DataLength holds).
    std::vector<uint8_t> GetBleData() const;

    /// Type, length and the data bytes in use are compared.
    bool operator==(ReaderBleConfiguration const& other) const;
    bool operator!=(ReaderBleConfiguration const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(ReaderBleConfiguration) == 387, "ReaderBleConfiguration layout");
static_assert(offsetof(ReaderBleConfiguration, DataLength) == 1, "ReaderBleConfiguration layout");
static_assert(offsetof(ReaderBleConfiguration, Data) == 3, "ReaderBleConfiguration layout");

} // namespace VelCommon
