#pragma once

#include <cstdint>
#include <string>

namespace VelTransport {

/// Finds where on the USB bus the device behind a hidapi device path sits, as
/// a location identifier (see UsbBusPath.h). The platform's implementation
/// reads its device tree (sysfs on Linux).
class UsbLocation {
public:
    /// The location identifier of the device, or 0 when it has none or its
    /// position cannot be represented in 32 bits.
    static uint32_t OfHidPath(std::string const& hidPath);
    /// The same, reading the device tree below the given root.
    static uint32_t OfHidPath(std::string const& hidPath, std::string const& deviceTreeRoot);

    /// Root of the device tree that OfHidPath(hidPath) reads. Internal to the
    /// library: tests point it at a fixture tree; an empty text restores the
    /// platform's default. Safe to call from any thread.
    static void SetDeviceTreeRoot(std::string const& root);
    static std::string DeviceTreeRoot();
};

} // namespace VelTransport
