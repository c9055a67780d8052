/*
 * Stores and compares a BLE payload held in a fixed buffer with a separate length. Writing refuses
 * oversized data, while reading and comparing clamp the stored length.
 */
#include "ReaderBleConfiguration.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "OrvantaException.h"

namespace VelCommon {

namespace {

// Caps the length at the buffer's maximum, so a record whose DataLength was filled in with a
// larger number cannot cause a read past it.
size_t InUse(uint16_t dataLength)
{
    return std::min<size_t>(dataLength, ReaderBleConfiguration::MaxDataLength);
}

} // namespace

ReaderBleConfiguration& ReaderBleConfiguration::SetBleDataType(BleDataType type)
{
    DataType = type;
    return *this;
}

ReaderBleConfiguration& ReaderBleConfiguration::SetBleData(std::vector<uint8_t> const& data)
{
    // Checked before any field is written, so a throw leaves the old payload intact.
    if (data.size() > MaxDataLength) {
        throw OrvantaException(
            fmt::format("BLE data size ({}) exceeds maximum allowed size ({})", data.size(), MaxDataLength),
            "ReaderBleConfiguration", 49, "SetBleData");
    }
    DataLength = static_cast<uint16_t>(data.size());
    // Clears the remains of a longer earlier payload behind the new one.
    std::memset(Data, 0, sizeof(Data));
    // An empty vector may return a null data pointer, which memcpy must not be given.
    if (!data.empty()) {
        std::memcpy(Data, data.data(), data.size());
    }
    return *this;
}

std::vector<uint8_t> ReaderBleConfiguration::GetBleData() const
{
    return std::vector<uint8_t>(Data, Data + InUse(DataLength));
}

bool ReaderBleConfiguration::operator==(ReaderBleConfiguration const& other) const
{
    if (DataType != other.DataType || DataLength != other.DataLength) {
        return false;
    }
    // Bytes beyond the length in use do not count, so leftovers there cannot make equal payloads
    // differ.
    return std::memcmp(Data, other.Data, InUse(DataLength)) == 0;
}

bool ReaderBleConfiguration::operator!=(ReaderBleConfiguration const& other) const
{
    return !(*this == other);
}

} // namespace VelCommon
