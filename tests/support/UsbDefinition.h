#pragma once

// The definition of a USB reader found by its identifiers and serial number,
// as the hidapi stand-in's devices are opened.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "ReaderDefinition.h"

namespace VelTestSupport {

/// Every field not named here is zero, so a test sees only what it sets. A
/// serial number longer than the field is cut to leave its terminator.
inline VelCommon::ReaderDefinition UsbDefinition(VelCommon::ProtocolType type, uint16_t vendorId,
                                                 uint16_t productId, std::string const& serialNumber)
{
    VelCommon::ReaderDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    definition.ProtocolType = type;
    definition.DeviceId.VendorId = vendorId;
    definition.DeviceId.ProductId = productId;
    std::memcpy(definition.DeviceId.SerialNumber, serialNumber.data(),
                std::min(serialNumber.size(), sizeof(definition.DeviceId.SerialNumber) - 1));
    return definition;
}

} // namespace VelTestSupport
