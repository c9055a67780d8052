#pragma once

// Control side of the hidapi stand-in. The stand-in defines the hidapi
// functions the library calls (compiled against the real hidapi.h) over a
// table of simulated devices; tests fill the table, script failures and read
// back a log of every call.
//
// It keeps hidapi's documented contract: the first byte of every report
// buffer is the report ID, hid_get_feature_report returns the bytes read plus
// one, failures return -1 (or a null handle) and leave a text for hid_error.
// Like the real library, its process-wide state (the global error text) is not
// synchronised: calling hid_init, hid_enumerate, hid_free_enumeration, hid_open,
// hid_open_path, hid_close or hid_error(NULL) from two threads at once is a
// data race that ThreadSanitizer reports, and is also counted (see
// ProcessWideOverlaps). Device-level calls on different handles may overlap.
//
// The control functions are thread-safe, but Reset must not run while the
// library is inside a hidapi call.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace HidApiStandIn {

/// The device side of one simulated device: a simulated reader implements it.
/// Calls for one device never overlap (the stand-in serialises them per
/// device) and are made without the stand-in's own lock held, so a responder
/// may call the control functions below (for example Unplug).
class Responder {
public:
    virtual ~Responder();
    /// A feature report the host sent (hid_send_feature_report): the report ID
    /// and the bytes after it.
    virtual void OnFeatureReport(uint8_t reportId, std::vector<uint8_t> const& data) = 0;
    /// An output report the host sent (hid_write). The default treats it like a
    /// feature report.
    virtual void OnOutputReport(uint8_t reportId, std::vector<uint8_t> const& data);
    /// The next feature report the host reads (hid_get_feature_report): the
    /// bytes after the report ID. The host's buffer has room for maxLength of
    /// them; longer replies are cut, shorter ones make a short read. Returning
    /// nothing makes the read fail with -1 and the device error "Input/output
    /// error".
    virtual std::optional<std::vector<uint8_t>> NextFeatureReport(uint8_t reportId, size_t maxLength) = 0;
};

struct Device {
    std::string path;                         // hidapi path, e.g. "/dev/hidraw3"
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::optional<std::wstring> serialNumber; // absent: hidapi gives a null pointer
    std::optional<std::wstring> product;
    std::optional<std::wstring> manufacturer;
    std::shared_ptr<Responder> responder;     // null: reports are accepted and reads give 8 zero bytes
};

/// Forgets every device, scripted failure, handle, log entry and counter.
void Reset();

/// Adds a device; enumeration lists devices in the order they were added. A
/// path may be added more than once (hidapi lists one device once per HID
/// usage); opening a path opens its first entry.
void AddDevice(Device device);
/// Makes every open handle of that path fail from now on (-1 and the device
/// error "Device disconnected"), and drops its entries from the table.
void Unplug(std::string const& path);

/// The next `times` calls of hid_init fail with -1 and this global error.
void FailInit(int times, std::string const& errorText);
/// The next `times` opens of that path (by path or through hid_open) fail with
/// a null handle and this global error.
void FailOpen(std::string const& path, int times, std::string const& errorText);
/// The next `times` opens of any device fail with a null handle and this
/// global error.
void FailEveryOpen(int times, std::string const& errorText);

enum class Operation { SendFeatureReport, GetFeatureReport, Write };
/// The next `times` calls of that operation on a handle of that path fail with
/// -1 and this device error, without reaching the responder.
void FailDeviceCall(std::string const& path, Operation operation, int times, std::string const& errorText);
/// The next `times` feature report reads of that path deliver only `bytes`
/// bytes after the report ID (the return value says so).
void ShortReplies(std::string const& path, int times, size_t bytes);

/// Every process-wide call sleeps this long while "inside" hidapi, to widen the
/// window in which an unlocked caller would overlap another.
void SetProcessWideCallDuration(std::chrono::microseconds duration);

struct Call {
    std::string function;       // "hid_open_path", "hid_send_feature_report", ...
    std::string path;           // device path, when the call concerns one device
    std::vector<uint8_t> data;  // bytes sent, or bytes delivered by a read (report ID first)
    size_t length = 0;          // the length argument
    int result = 0;             // return value; for opens 1 with a handle, 0 without
    std::chrono::steady_clock::time_point at;
};

std::vector<Call> Calls();
/// The calls of one function, in order.
std::vector<Call> CallsOf(std::string const& function);
/// Handles opened and not yet closed.
int OpenHandleCount();
/// Lists returned by hid_enumerate and not yet freed.
int UnfreedEnumerationCount();
/// Times two process-wide calls were inside the stand-in at once.
int ProcessWideOverlaps();
/// Calls made with a handle that was already closed or never opened.
int InvalidHandleUses();

/// Clears the table when made and when destroyed: one per test keeps tests apart.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(Scope const&) = delete;
    Scope& operator=(Scope const&) = delete;
};

} // namespace HidApiStandIn
