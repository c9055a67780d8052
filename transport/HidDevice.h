#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct hid_device_;

namespace VelTransport {

/// One hidapi device handle. Every hidapi failure becomes a std::runtime_error
/// carrying hidapi's own error text. Process-wide hidapi calls run under the
/// device layer's lock (HidApiLock); report calls on the open handle rely on
/// the owner using the device from one thread at a time.
class HidDevice {
public:
    /// Initialises hidapi once per process; throws when that fails.
    HidDevice();
    /// Closes a handle the owner did not close.
    ~HidDevice();
    HidDevice(HidDevice const&) = delete;
    HidDevice& operator=(HidDevice const&) = delete;

    /// Opens the first device with that vendor and product and, when
    /// serialNumber is not null, that serial number.
    void Open(uint16_t vendorId, uint16_t productId, wchar_t const* serialNumber);
    /// Opens the device at a hidapi path.
    void OpenPath(std::string const& path);
    /// Opens the device whose USB location matches the bus path text.
    void OpenUsbBusPath(std::string const& busPath);
    /// The hidapi path of the first enumerated device whose USB location
    /// matches the bus path, or empty. A malformed bus path throws before
    /// anything is enumerated.
    static std::string ResolveUsbBusPath(std::string const& busPath);
    /// Closes the handle, if any.
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    void SendFeatureReport(uint8_t const* data, size_t length);
    void SendOutputReport(uint8_t const* data, size_t length);
    /// Reads a feature report into the buffer, whose first byte is the report
    /// ID; returns hidapi's count (the bytes read plus one).
    int GetFeatureReport(uint8_t* buffer, size_t length);
    /// hidapi's last error text for the handle (the global text before a
    /// successful open), as UTF-8.
    std::string GetLastErrorText() const;

private:
    void Adopt(hid_device_* handle);
    hid_device_* handle_ = nullptr;
};

} // namespace VelTransport
