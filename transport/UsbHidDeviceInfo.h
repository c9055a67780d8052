#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VelTransport {

/// One enumerated HID device.
struct UsbHidDeviceInfo {
    /// The USB location identifier as "0x%08x"; empty when the device has none.
    std::string BusPath;
    uint16_t VendorId = 0;
    uint16_t ProductId = 0;
    /// hidapi's product string in narrow text; empty when absent or not convertible.
    std::string Product;
    /// hidapi's serial number in narrow text; empty when absent or not convertible.
    std::string SerialNumber;
    /// hidapi's device path.
    std::string Path;
};

/// Every HID device hidapi lists, in its order, once per device path (the
/// first entry of a path wins); entries without a path are left out. Nothing
/// is filtered by vendor or product. Never fails: when hidapi lists nothing
/// the result is empty. Safe to call from any thread, also while others open
/// devices.
std::vector<UsbHidDeviceInfo> EnumerateUsbHidDevices();

} // namespace VelTransport
