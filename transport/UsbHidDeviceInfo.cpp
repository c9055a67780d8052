/*
 * Builds a list of HID devices in two passes. The first copies what hidapi reports into owned
 * strings while the hidapi lock is held; the second, after the lock is released, uses each copied
 * path to look up the USB location.
 */
#include "transport/UsbHidDeviceInfo.h"

#include <hidapi.h>

#include <memory>
#include <set>

#include "transport/HidApiLock.h"
#include "transport/UsbBusPath.h"
#include "transport/UsbLocation.h"
#include "transport/WideText.h"

namespace VelTransport {

std::vector<UsbHidDeviceInfo> EnumerateUsbHidDevices()
{
    std::vector<UsbHidDeviceInfo> result;
    std::set<std::string> seenPaths;
    {
        HidApiLock lock;
        lock.EnsureInitialised();
        // Freed on every way out, while the lock is still held.
        std::unique_ptr<hid_device_info, void (*)(hid_device_info*)> const devices(hid_enumerate(0, 0),
                                                                                  hid_free_enumeration);
        for (hid_device_info const* device = devices.get(); device != nullptr; device = device->next) {
            if (device->path == nullptr || device->path[0] == '\0') {
                continue;
            }
            std::string path = device->path;
            // hidapi can list one path several times, for example once per usage; insert reports
            // false for a path already seen.
            if (!seenPaths.insert(path).second) {
                continue;
            }
            UsbHidDeviceInfo info;
            info.VendorId = device->vendor_id;
            info.ProductId = device->product_id;
            info.Product = NarrowFromWide(device->product_string);
            info.SerialNumber = NarrowFromWide(device->serial_number);
            info.Path = std::move(path);
            result.push_back(std::move(info));
        }
    }
    // Locations come from the device tree, which needs no hidapi state.
    for (UsbHidDeviceInfo& info : result) {
        uint32_t const location = UsbLocation::OfHidPath(info.Path);
        // Location 0 means none was found, so BusPath stays empty instead of becoming
        // "0x00000000".
        if (location != 0) {
            info.BusPath = FormatLocationId(location);
        }
    }
    return result;
}

} // namespace VelTransport
