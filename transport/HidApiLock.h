#pragma once

#include <mutex>
#include <string>

namespace VelTransport {

/// Holds the process-wide lock of the USB device layer for its lifetime.
///
/// hidapi's process-wide calls (hid_init, hid_enumerate, hid_free_enumeration,
/// hid_open, hid_open_path, hid_close and hid_error without a device) share
/// global state and are not safe to run concurrently; every caller in the
/// library makes them only while holding one of these. Device-level calls on
/// one handle are serialised by the handle's owner instead.
class HidApiLock {
public:
    HidApiLock();
    ~HidApiLock();
    HidApiLock(HidApiLock const&) = delete;
    HidApiLock& operator=(HidApiLock const&) = delete;

    /// Runs hid_init the first time it succeeds in the process; later calls
    /// return 0 at once. Returns hid_init's result.
    int EnsureInitialised();
    /// hidapi's global error text, copied as UTF-8 before the lock is let go.
    std::string GlobalErrorText();

private:
    std::unique_lock<std::mutex> lock_;
};

} // namespace VelTransport
