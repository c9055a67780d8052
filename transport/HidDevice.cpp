/*
 * Wraps one hidapi handle: the constructor makes sure the library is initialised, an open method
 * obtains a handle and gives it to Adopt, and the report methods use it until Close. Opening by
 * bus path first enumerates the devices and compares their USB locations, then opens the hidapi
 * path that matched. HidApiLock's mutex is not recursive, so a method that holds the lock must not
 * call another that takes it.
 */
#include "transport/HidDevice.h"

#include <hidapi.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "transport/HidApiLock.h"
#include "transport/UsbBusPath.h"
#include "transport/UsbLocation.h"
#include "transport/WideText.h"

namespace VelTransport {

namespace {
[[noreturn]] void ThrowReportFailure(char const* what, std::string const& errorText)
{
    throw std::runtime_error(fmt::format("Unable to {}. Library message: {}", what, errorText));
}

// Paths of every enumerated device, in hidapi's order; entries without a
// path are skipped.
std::vector<std::string> EnumeratedPaths()
{
    std::vector<std::string> paths;
    HidApiLock lock;
    // ResolveUsbBusPath is static and can run before any HidDevice exists, so the constructor
    // cannot be relied on to have initialised the library.
    lock.EnsureInitialised();
    // Declared after the lock, so the list is freed while the lock is still held. The paths are
    // copied into strings because freeing the list destroys the originals.
    std::unique_ptr<hid_device_info, void (*)(hid_device_info*)> const devices(hid_enumerate(0, 0),
                                                                              hid_free_enumeration);
    for (hid_device_info const* device = devices.get(); device != nullptr; device = device->next) {
        if (device->path != nullptr && device->path[0] != '\0') {
            paths.emplace_back(device->path);
        }
    }
    return paths;
}
} // namespace

HidDevice::HidDevice()
{
    HidApiLock lock;
    if (lock.EnsureInitialised() != 0) {
        throw std::runtime_error(fmt::format("Unable to initialize HIDAPI library. {}", lock.GlobalErrorText()));
    }
}

HidDevice::~HidDevice()
{
    Close();
}

void HidDevice::Adopt(hid_device_* handle)
{
    // Called with the lock held: an earlier handle of this wrapper is closed
    // rather than lost.
    if (handle_ != nullptr) {
        hid_close(handle_);
    }
    handle_ = handle;
}

void HidDevice::Open(uint16_t vendorId, uint16_t productId, wchar_t const* serialNumber)
{
    HidApiLock lock;
    hid_device* const handle = hid_open(vendorId, productId, serialNumber);
    if (handle == nullptr) {
        // The global error text is only meaningful until the next hidapi
        // call, so it is taken before the lock is let go.
        throw std::runtime_error(fmt::format("Unable to Open device {:04x}:{:04x}. Library message: {}", vendorId,
                                             productId, lock.GlobalErrorText()));
    }
    // Reached only after the new handle has been obtained, so a failed open leaves an earlier
    // handle open and usable.
    Adopt(handle);
}

void HidDevice::OpenPath(std::string const& path)
{
    HidApiLock lock;
    hid_device* const handle = hid_open_path(path.c_str());
    if (handle == nullptr) {
        throw std::runtime_error(
            fmt::format("Unable to Open device at {}. Library message: {}", path, lock.GlobalErrorText()));
    }
    Adopt(handle);
}

std::string HidDevice::ResolveUsbBusPath(std::string const& busPath)
{
    uint32_t const requested = ParseUsbBusPath(busPath.c_str());
    // The device tree is read after the enumeration is freed and the lock let
    // go: it involves no hidapi state.
    for (std::string const& path : EnumeratedPaths()) {
        uint32_t const found = UsbLocation::OfHidPath(path);
        // A location of 0 means that the device has none, so it must not take part in the match.
        // When several devices match, the first in hidapi's order wins.
        if (found != 0 && LocationIdMatches(requested, found)) {
            return path;
        }
    }
    return {};
}

void HidDevice::OpenUsbBusPath(std::string const& busPath)
{
    std::string const path = ResolveUsbBusPath(busPath);
    if (path.empty()) {
        throw std::runtime_error(fmt::format("Unable to resolve USB bus path '{}' to HID device path", busPath));
    }
    // The lock is taken only now because ResolveUsbBusPath takes it for its enumeration; holding
    // it across that call would deadlock. The device can disappear in between, in which case the
    // open fails and the message names both paths.
    HidApiLock lock;
    hid_device* const handle = hid_open_path(path.c_str());
    if (handle == nullptr) {
        throw std::runtime_error(fmt::format("Unable to open device at {} (resolved from {}). Library message: {}",
                                             path, busPath, lock.GlobalErrorText()));
    }
    Adopt(handle);
}

void HidDevice::Close()
{
    if (handle_ == nullptr) {
        return;
    }
    HidApiLock lock;
    hid_close(handle_);
    // Clearing the handle makes a second Close do nothing, which the destructor relies on when the
    // owner has already closed the device.
    handle_ = nullptr;
}

void HidDevice::SendFeatureReport(uint8_t const* data, size_t length)
{
    // A missing handle is never passed to hidapi. It is reported like a failed call, with the
    // global error text that GetLastErrorText falls back to.
    if (handle_ == nullptr || hid_send_feature_report(handle_, data, length) == -1) {
        ThrowReportFailure("send feature report", GetLastErrorText());
    }
}

void HidDevice::SendOutputReport(uint8_t const* data, size_t length)
{
    if (handle_ == nullptr || hid_write(handle_, data, length) == -1) {
        ThrowReportFailure("send output report", GetLastErrorText());
    }
}

int HidDevice::GetFeatureReport(uint8_t* buffer, size_t length)
{
    // Using -1 for a missing handle lets it share the failure branch with hidapi's own error
    // result.
    int const result = handle_ != nullptr ? hid_get_feature_report(handle_, buffer, length) : -1;
    if (result == -1) {
        ThrowReportFailure("receive feature report", GetLastErrorText());
    }
    return result;
}

std::string HidDevice::GetLastErrorText() const
{
    // This branch takes the lock itself, so the method must not be called without an open handle
    // while a HidApiLock is held. An open handle has its own error text, which needs no
    // process-wide lock.
    if (handle_ == nullptr) {
        HidApiLock lock;
        return lock.GlobalErrorText();
    }
    return Utf8FromWide(hid_error(handle_));
}

} // namespace VelTransport
