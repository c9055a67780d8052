#pragma once

#include <cstdint>

namespace VelCommon {

/// Section of a reader's Bluetooth module configuration.
enum class BleDataType : uint8_t {
    Data = 1,
    Key = 2,
    UnencryptedKey = 3,
};

} // namespace VelCommon
