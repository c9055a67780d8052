/*
 * Implements hidapi's C functions over a table in memory. Tests fill the table with devices and
 * scripted failures, the code under test calls the hid_ functions, and each of those calls is
 * logged for the test to read. Calls that concern the whole library run under the table lock
 * inside a span that detects overlaps. Report transfers take the table lock, then the device's own
 * lock, then the table lock again, so a slow responder holds up only its own device. Closed
 * handles stay in the table until Reset, which lets a late use be counted instead of reaching
 * freed memory.
 */
#include "hidapi_standin/HidApiStandIn.h"

#include <hidapi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

// What all handles of one path share: the responder, and the lock that keeps
// the responder's calls for that device apart.
struct StandInDeviceLine {
    // Held while the responder runs, and not together with the table mutex.
    std::mutex callMutex;
    std::shared_ptr<HidApiStandIn::Responder> responder;
    // Guarded by the table mutex, not by callMutex. It is not set back: a path added again gets a
    // new line, so handles from before the unplugging stay disconnected.
    bool unplugged = false;
};

// The opaque handle type of hidapi.h.
struct hid_device_ {
    std::string path;
    std::shared_ptr<StandInDeviceLine> line;
    // Cleared by hid_close, while the entry itself stays in the table.
    bool open = true;
    // Empty means that the last transfer succeeded; hid_error then answers "Success".
    std::wstring lastError;
};

namespace HidApiStandIn {

Responder::~Responder() = default;

// A responder that treats both report kinds alike needs to override only the feature report
// handler.
void Responder::OnOutputReport(uint8_t reportId, std::vector<uint8_t> const& data)
{
    OnFeatureReport(reportId, data);
}

namespace {

// A failure that applies to the next `times` calls of one operation and then wears off.
struct DeviceCallScript {
    int times = 0;
    std::string errorText;
};

// Belongs to the path, not to a device: it can be set before the device is added, outlives Unplug
// and goes away only with Reset.
struct PathScript {
    int openFailures = 0;
    std::string openErrorText;
    std::map<Operation, DeviceCallScript> deviceCalls;
    int shortReplies = 0;
    size_t shortReplyBytes = 0;
};

struct Table {
    std::mutex mutex;
    std::vector<Device> devices;
    // One line per path, even when several devices in the list share that path.
    std::map<std::string, std::shared_ptr<StandInDeviceLine>> lines;
    std::map<std::string, PathScript> scripts;
    int initFailures = 0;
    std::string initErrorText;
    int everyOpenFailures = 0;
    std::string everyOpenErrorText;
    std::vector<std::unique_ptr<hid_device_>> handles; // kept until Reset so stale handles stay detectable
    // Heads of the lists handed out and not yet freed, so that a repeated or foreign free can be
    // recognised.
    std::set<hid_device_info*> enumerations;
    std::vector<Call> calls;
    int invalidUses = 0;
};

Table& TheTable()
{
    // Built on first use, so it does not depend on the order in which static objects of different
    // sources are initialised.
    static Table table;
    return table;
}

// Process-wide state of hidapi, deliberately unsynchronised like the real
// library's: a caller that does not serialise the process-wide calls races on
// it, which ThreadSanitizer reports.
std::wstring globalError;
unsigned long processWideCalls = 0;

// Atomic, unlike the state above, because the overlap count has to be right exactly when calls do
// race.
std::atomic<int> processWideInFlight{0};
std::atomic<int> processWideOverlaps{0};
std::atomic<long long> processWideDurationMicros{0};

// Marks the span of one process-wide call.
class ProcessWideCall {
public:
    // The functions below create the span before they take the table lock. A caller waiting for
    // that lock is therefore already counted, and the overlap shows; the other way round the lock
    // would hide it.
    ProcessWideCall()
    {
        // fetch_add returns the count before this call, so anything but zero means another call is
        // still running. Two calls at once record one overlap, three record two.
        if (processWideInFlight.fetch_add(1) != 0) {
            processWideOverlaps.fetch_add(1);
        }
        ++processWideCalls;
        long long const micros = processWideDurationMicros.load();
        if (micros > 0) {
            // Sleeping inside the span widens it, so callers that fail to serialise are more
            // likely to meet.
            std::this_thread::sleep_for(std::chrono::microseconds(micros));
        }
    }
    ~ProcessWideCall() { processWideInFlight.fetch_sub(1); }
    ProcessWideCall(ProcessWideCall const&) = delete;
    ProcessWideCall& operator=(ProcessWideCall const&) = delete;
};

std::wstring Widen(std::string const& text)
{
    // The stand-in's own texts are ASCII.
    return std::wstring(text.begin(), text.end());
}

// The table mutex must be held. The time stamp is taken here, so a transfer is logged with the
// time its responder finished, and the log is in order of completion.
void Record(Table& table, std::string function, std::string path, std::vector<uint8_t> data, size_t length,
            int result)
{
    table.calls.push_back(Call{std::move(function), std::move(path), std::move(data), length, result,
                               std::chrono::steady_clock::now()});
}

// The handle when it is one of ours and still open, else null (counted).
hid_device_* LiveHandle(Table& table, hid_device* dev)
{
    // Only addresses are compared and `dev` itself is not dereferenced, so a stale or foreign
    // pointer can be passed in. A null pointer matches nothing and is counted as an invalid use as
    // well.
    for (auto const& handle : table.handles) {
        if (handle.get() == dev) {
            if (handle->open) {
                return handle.get();
            }
            break;
        }
    }
    ++table.invalidUses;
    return nullptr;
}

// A missing text gives null, an empty one an allocated string holding just the terminator, so
// callers can tell the two apart. calloc supplies the terminator, and FreeList releases the memory
// with free.
wchar_t* DuplicateWide(std::optional<std::wstring> const& text)
{
    if (!text) {
        return nullptr;
    }
    auto* copy = static_cast<wchar_t*>(std::calloc(text->size() + 1, sizeof(wchar_t)));
    if (copy != nullptr) {
        std::wmemcpy(copy, text->c_str(), text->size());
    }
    return copy;
}

void FreeList(hid_device_info* devs)
{
    while (devs != nullptr) {
        // Read before the node is freed, since the link lies inside it.
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

// Opens a path with the table locked; sets the global error on failure.
hid_device* OpenPathLocked(Table& table, std::string const& path)
{
    // Failures for every path come first and do not use up the path's own. With one of the former
    // and two of the latter, three opens fail in a row. Both are applied before the device is
    // looked for, so a missing path can fail with a scripted text too.
    if (table.everyOpenFailures > 0) {
        --table.everyOpenFailures;
        globalError = Widen(table.everyOpenErrorText);
        return nullptr;
    }
    // Creates an empty script for a path that has none; its zero counts let the open go ahead.
    PathScript& script = table.scripts[path];
    if (script.openFailures > 0) {
        --script.openFailures;
        globalError = Widen(script.openErrorText);
        return nullptr;
    }
    auto const line = table.lines.find(path);
    bool const present = std::any_of(table.devices.begin(), table.devices.end(),
                                     [&](Device const& device) { return device.path == path; });
    if (!present || line == table.lines.end()) {
        globalError = Widen("Failed to open a device with path '" + path + "': No such file or directory");
        return nullptr;
    }
    auto handle = std::make_unique<hid_device_>();
    handle->path = path;
    // Handles of one path share the line, and their reference keeps it alive after Unplug has
    // removed it from the table.
    handle->line = line->second;
    table.handles.push_back(std::move(handle));
    globalError.clear();
    return table.handles.back().get();
}

enum class Transfer { Send, Write, Get };

Operation OperationOf(Transfer transfer)
{
    switch (transfer) {
    case Transfer::Send: return Operation::SendFeatureReport;
    case Transfer::Write: return Operation::Write;
    case Transfer::Get: return Operation::GetFeatureReport;
    }
    return Operation::SendFeatureReport;
}

char const* FunctionOf(Transfer transfer)
{
    switch (transfer) {
    case Transfer::Send: return "hid_send_feature_report";
    case Transfer::Write: return "hid_write";
    case Transfer::Get: return "hid_get_feature_report";
    }
    return "";
}

// One device-level report transfer; the responder is called without the
// table lock, under the device's own call lock.
int DoTransfer(hid_device* dev, unsigned char* data, size_t length, Transfer transfer)
{
    Table& table = TheTable();
    std::shared_ptr<StandInDeviceLine> line;
    std::string path;
    // The first byte of the buffer is the report ID, so one byte less is left for the reply. The
    // test keeps a zero length from wrapping round.
    size_t deliverLimit = length > 0 ? length - 1 : 0;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        hid_device_* handle = LiveHandle(table, dev);
        if (handle == nullptr) {
            Record(table, FunctionOf(transfer), "", {}, length, -1);
            return -1;
        }
        path = handle->path;
        // Leaves its text on the handle, so it may be used only while the table lock is held.
        auto fail = [&](std::string const& text) {
            handle->lastError = Widen(text);
            Record(table, FunctionOf(transfer), path, {}, length, -1);
            return -1;
        };
        if (data == nullptr || length == 0) {
            return fail("Invalid argument");
        }
        // Checked before the script, so calls on an unplugged device do not use up scripted
        // failures.
        if (handle->line->unplugged) {
            return fail("Device disconnected");
        }
        PathScript& script = table.scripts[path];
        DeviceCallScript& callScript = script.deviceCalls[OperationOf(transfer)];
        if (callScript.times > 0) {
            --callScript.times;
            return fail(callScript.errorText);
        }
        if (transfer == Transfer::Get && script.shortReplies > 0) {
            --script.shortReplies;
            // Can only lower the limit: with a 9 byte buffer and 3 scripted bytes it is min(8, 3)
            // = 3, and the call returns 4 with the report ID.
            deliverLimit = std::min(deliverLimit, script.shortReplyBytes);
        }
        // This copy keeps the line and its lock alive once the table is unlocked, even if Unplug
        // or Reset runs meanwhile.
        line = handle->line;
    }

    int result = -1;
    std::vector<uint8_t> logged;
    std::string error;
    {
        std::lock_guard<std::mutex> callLock(line->callMutex);
        uint8_t const reportId = data[0];
        if (transfer == Transfer::Get) {
            std::optional<std::vector<uint8_t>> reply;
            if (line->responder) {
                reply = line->responder->NextFeatureReport(reportId, length - 1);
            } else {
                // A device without a responder answers with eight zero bytes.
                reply = std::vector<uint8_t>(8, 0);
            }
            if (reply) {
                // A reply longer than the room is cut: 24 bytes into a 9 byte buffer deliver 8.
                // The result counts the report ID, which is left as the caller set it, so that
                // call returns 9.
                size_t const count = std::min(reply->size(), deliverLimit);
                std::copy(reply->begin(), reply->begin() + static_cast<std::ptrdiff_t>(count), data + 1);
                result = static_cast<int>(count + 1);
                logged.assign(data, data + count + 1);
            } else {
                // The responder gave no reply: the result stays -1 and the logged data stays
                // empty.
                error = "Input/output error";
            }
        } else {
            // Responders get the payload apart from its report ID, and an empty payload when the
            // length is 1. The log below keeps the ID in front.
            std::vector<uint8_t> const report(data + 1, data + length);
            if (line->responder) {
                if (transfer == Transfer::Write) {
                    line->responder->OnOutputReport(reportId, report);
                } else {
                    line->responder->OnFeatureReport(reportId, report);
                }
            }
            result = static_cast<int>(length);
            logged.assign(data, data + length);
        }
    }

    std::lock_guard<std::mutex> lock(table.mutex);
    // Looked up again instead of using the earlier pointer, because Reset may have destroyed the
    // handle while the table was unlocked. The call is logged either way.
    for (auto const& handle : table.handles) {
        if (handle.get() == dev) {
            // hid_error(dev) speaks of the last call only: a success clears it.
            handle->lastError = Widen(error);
        }
    }
    Record(table, FunctionOf(transfer), path, std::move(logged), length, result);
    return result;
}

} // namespace

// Returns the table to its starting state and frees the enumerations callers left behind. It also
// destroys the handles, so pointers from before it are no longer known.
void Reset()
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (hid_device_info* list : table.enumerations) {
        FreeList(list);
    }
    table.enumerations.clear();
    table.devices.clear();
    table.lines.clear();
    table.scripts.clear();
    table.initFailures = 0;
    table.initErrorText.clear();
    table.everyOpenFailures = 0;
    table.everyOpenErrorText.clear();
    table.handles.clear();
    table.calls.clear();
    table.invalidUses = 0;
    globalError.clear();
    // The count of calls in flight is left alone: a span still running would take it below zero
    // when it ends.
    processWideOverlaps.store(0);
    processWideDurationMicros.store(0);
}

void AddDevice(Device device)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto& line = table.lines[device.path];
    // A second device on a path that is present joins the existing line, so the first device's
    // responder goes on answering and the new one's is not used.
    if (!line || line->unplugged) {
        line = std::make_shared<StandInDeviceLine>();
        line->responder = device.responder;
    }
    table.devices.push_back(std::move(device));
}

void Unplug(std::string const& path)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto const line = table.lines.find(path);
    if (line != table.lines.end()) {
        // Open handles learn of the unplugging through this flag on the line they share. Taking
        // the line out of the table then lets a later AddDevice start with a new one.
        line->second->unplugged = true;
        table.lines.erase(line);
    }
    table.devices.erase(std::remove_if(table.devices.begin(), table.devices.end(),
                                       [&](Device const& device) { return device.path == path; }),
                        table.devices.end());
}

void FailInit(int times, std::string const& errorText)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Replaces the count instead of adding to it, as the other scripting functions do; zero
    // cancels what is left.
    table.initFailures = times;
    table.initErrorText = errorText;
}

void FailOpen(std::string const& path, int times, std::string const& errorText)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.scripts[path].openFailures = times;
    table.scripts[path].openErrorText = errorText;
}

void FailEveryOpen(int times, std::string const& errorText)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.everyOpenFailures = times;
    table.everyOpenErrorText = errorText;
}

void FailDeviceCall(std::string const& path, Operation operation, int times, std::string const& errorText)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.scripts[path].deviceCalls[operation] = DeviceCallScript{times, errorText};
}

void ShortReplies(std::string const& path, int times, size_t bytes)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.scripts[path].shortReplies = times;
    table.scripts[path].shortReplyBytes = bytes;
}

void SetProcessWideCallDuration(std::chrono::microseconds duration)
{
    // Read at the start of each span, so calls already under way keep the duration they began
    // with.
    processWideDurationMicros.store(duration.count());
}

std::vector<Call> Calls()
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.calls;
}

std::vector<Call> CallsOf(std::string const& function)
{
    std::vector<Call> result;
    // Calls returns a copy made under the lock, so entries can be moved out of it without changing
    // the log.
    for (Call& call : Calls()) {
        if (call.function == function) {
            result.push_back(std::move(call));
        }
    }
    return result;
}

int OpenHandleCount()
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Closed handles are still in the list, so the flag has to be counted and not the size.
    return static_cast<int>(std::count_if(table.handles.begin(), table.handles.end(),
                                          [](auto const& handle) { return handle->open; }));
}

int UnfreedEnumerationCount()
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return static_cast<int>(table.enumerations.size());
}

int ProcessWideOverlaps()
{
    return processWideOverlaps.load();
}

int InvalidHandleUses()
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.invalidUses;
}

Scope::Scope()
{
    Reset();
}

Scope::~Scope()
{
    Reset();
}

} // namespace HidApiStandIn

using namespace HidApiStandIn;

extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    ProcessWideCall const span;
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.initFailures > 0) {
        // Each failed attempt uses up one scripted failure, so with a count of 2 the third call
        // succeeds.
        --table.initFailures;
        globalError = Widen(table.initErrorText);
        Record(table, "hid_init", "", {}, 0, -1);
        return -1;
    }
    globalError.clear();
    Record(table, "hid_init", "", {}, 0, 0);
    return 0;
}

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id,
                                                                   unsigned short product_id)
{
    ProcessWideCall const span;
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    hid_device_info* head = nullptr;
    // Points at the link to fill next, first the head and then each node's `next`, which keeps the
    // order of the devices and needs no special case for the first.
    hid_device_info** tail = &head;
    for (Device const& device : table.devices) {
        // Zero matches any vendor or product, as in hidapi.
        if ((vendor_id != 0 && device.vendorId != vendor_id) || (product_id != 0 && device.productId != product_id)) {
            continue;
        }
        auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        if (info == nullptr) {
            // Without memory for another node the list ends here, and the nodes built so far are
            // still returned.
            break;
        }
        info->path = static_cast<char*>(std::calloc(device.path.size() + 1, 1));
        if (info->path != nullptr) {
            std::memcpy(info->path, device.path.c_str(), device.path.size());
        }
        info->vendor_id = device.vendorId;
        info->product_id = device.productId;
        info->serial_number = DuplicateWide(device.serialNumber);
        info->manufacturer_string = DuplicateWide(device.manufacturer);
        info->product_string = DuplicateWide(device.product);
        info->bus_type = HID_API_BUS_USB;
        *tail = info;
        tail = &info->next;
    }
    if (head != nullptr) {
        // Only the head is registered, since the rest of the list is reached and freed through it.
        table.enumerations.insert(head);
        globalError.clear();
    } else {
        globalError = L"No HID devices found in the system.";
    }
    Record(table, "hid_enumerate", "", {}, 0, head != nullptr ? 1 : 0);
    return head;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs)
{
    ProcessWideCall const span;
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Logged before the pointer is checked, so null and invalid frees appear in the log too.
    Record(table, "hid_free_enumeration", "", {}, 0, 0);
    if (devs == nullptr) {
        return;
    }
    // Nothing is erased for a list that was not handed out or is already freed. It is then counted
    // and left untouched, which avoids a double free.
    if (table.enumerations.erase(devs) == 0) {
        ++table.invalidUses;
        return;
    }
    FreeList(devs);
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open(unsigned short vendor_id, unsigned short product_id,
                                                 const wchar_t* serial_number)
{
    ProcessWideCall const span;
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::string path;
    for (Device const& device : table.devices) {
        // The first match wins. Unlike in hid_enumerate, zero is not a wildcard here. A null
        // serial number accepts any device, while a given one rules out devices that have none.
        if (device.vendorId == vendor_id && device.productId == product_id &&
            (serial_number == nullptr || (device.serialNumber && *device.serialNumber == serial_number))) {
            path = device.path;
            break;
        }
    }
    hid_device* handle = nullptr;
    if (path.empty()) {
        globalError = L"Device with requested VID/PID/(SerialNumber) not found";
    } else {
        handle = OpenPathLocked(table, path);
    }
    std::string detail = path;
    if (serial_number != nullptr) {
        // Keep the requested serial number in the log as text the tests can compare.
        std::wstring const serial(serial_number);
        // A request for serial "123" is logged as the path followed by "|serial=123", or as
        // "|serial=123" alone when no device matched.
        detail += "|serial=" + std::string(serial.begin(), serial.end());
    }
    Record(table, "hid_open", detail, {}, 0, handle != nullptr ? 1 : 0);
    return handle;
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(const char* path)
{
    ProcessWideCall const span;
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::string const text = path != nullptr ? path : "";
    hid_device* handle = nullptr;
    if (path == nullptr) {
        globalError = L"Invalid argument";
    } else {
        // The helper expects the table lock to be held already; it does not take it itself.
        handle = OpenPathLocked(table, text);
    }
    Record(table, "hid_open_path", text, {}, 0, handle != nullptr ? 1 : 0);
    return handle;
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev)
{
    ProcessWideCall const span;
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (dev == nullptr) {
        Record(table, "hid_close", "", {}, 0, 0);
        return;
    }
    // Closing a handle a second time finds no live handle: it counts as an invalid use and is
    // logged with an empty path and result 0.
    hid_device_* handle = LiveHandle(table, dev);
    if (handle != nullptr) {
        handle->open = false;
    }
    Record(table, "hid_close", handle != nullptr ? handle->path : "", {}, 0, handle != nullptr ? 1 : 0);
}

HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* dev)
{
    if (dev == nullptr) {
        ProcessWideCall const span;
        {
            Table& table = TheTable();
            std::lock_guard<std::mutex> lock(table.mutex);
            Record(table, "hid_error", "", {}, 0, 0);
        }
        // The pointer leads into the shared text, so it holds only until another library-wide call
        // changes that text. Callers have to copy it before then.
        return globalError.empty() ? L"Success" : globalError.c_str();
    }
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Searches closed handles too, so the last error can still be read after hid_close without
    // counting as an invalid use.
    for (auto const& handle : table.handles) {
        if (handle.get() == dev) {
            Record(table, "hid_error", handle->path, {}, 0, 0);
            // Valid until the next transfer on this handle or a Reset replaces or destroys the
            // text.
            return handle->lastError.empty() ? L"Success" : handle->lastError.c_str();
        }
    }
    ++table.invalidUses;
    Record(table, "hid_error", "", {}, 0, -1);
    return L"Invalid device handle";
}

int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device* dev, const unsigned char* data, size_t length)
{
    // The const can be cast away because DoTransfer writes to the buffer only for Transfer::Get;
    // sends and writes just read it.
    return DoTransfer(dev, const_cast<unsigned char*>(data), length, Transfer::Send);
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, const unsigned char* data, size_t length)
{
    return DoTransfer(dev, const_cast<unsigned char*>(data), length, Transfer::Write);
}

int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device* dev, unsigned char* data, size_t length)
{
    return DoTransfer(dev, data, length, Transfer::Get);
}

} // extern "C"
