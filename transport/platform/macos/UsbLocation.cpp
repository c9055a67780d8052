// The USB location of a HID device from the I/O registry. hidapi's macOS
// paths read "DevSrvsID:<registry entry id>"; the location identifier is the
// service's "LocationID" or, failing that, the first "locationID" found
// walking up the IOService plane.
#include "transport/UsbLocation.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>

namespace VelTransport {

namespace {
constexpr char const kPathPrefix[] = "DevSrvsID:";
constexpr int kMaxParentWalk = 64;

std::mutex rootMutex;
std::string configuredRoot;

io_service_t GetServiceFromHidPath(std::string const& hidPath)
{
    std::string const prefix(kPathPrefix);
    if (hidPath.size() <= prefix.size() || hidPath.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    std::string const digits = hidPath.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    errno = 0;
    char* end = nullptr;
    unsigned long long const entryId = std::strtoull(digits.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0') {
        return 0;
    }
    // MACH_PORT_NULL is the default main port on every SDK version.
    return IOServiceGetMatchingService(MACH_PORT_NULL, IORegistryEntryIDMatching(entryId));
}

uint32_t NumberProperty(io_registry_entry_t entry, char const* name)
{
    CFStringRef const key = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    if (key == nullptr) {
        return 0;
    }
    CFTypeRef const value = IORegistryEntryCreateCFProperty(entry, key, kCFAllocatorDefault, 0);
    CFRelease(key);
    if (value == nullptr) {
        return 0;
    }
    int32_t number = 0;
    bool const ok = CFGetTypeID(value) == CFNumberGetTypeID() &&
                    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
    CFRelease(value);
    return ok ? static_cast<uint32_t>(number) : 0;
}

uint32_t GetLocationId(io_service_t service)
{
    if (service == 0) {
        return 0;
    }
    if (uint32_t const own = NumberProperty(service, "LocationID"); own != 0) {
        return own;
    }
    io_registry_entry_t entry = service;
    for (int i = 0; i < kMaxParentWalk; ++i) {
        uint32_t const found = NumberProperty(entry, "locationID");
        io_registry_entry_t parent = 0;
        kern_return_t const status =
            found != 0 ? KERN_FAILURE : IORegistryEntryGetParentEntry(entry, kIOServicePlane, &parent);
        if (entry != service) {
            IOObjectRelease(entry);
        }
        if (found != 0) {
            return found;
        }
        if (status != KERN_SUCCESS || parent == 0) {
            return 0;
        }
        entry = parent;
    }
    if (entry != service) {
        IOObjectRelease(entry);
    }
    return 0;
}
} // namespace

uint32_t UsbLocation::OfHidPath(std::string const& hidPath)
{
    io_service_t const service = GetServiceFromHidPath(hidPath);
    uint32_t const location = GetLocationId(service);
    if (service != 0) {
        IOObjectRelease(service);
    }
    return location;
}

uint32_t UsbLocation::OfHidPath(std::string const& hidPath, std::string const& /*deviceTreeRoot*/)
{
    // The I/O registry has no root to redirect; tests of this seam run on Linux.
    return OfHidPath(hidPath);
}

void UsbLocation::SetDeviceTreeRoot(std::string const& root)
{
    std::lock_guard<std::mutex> lock(rootMutex);
    configuredRoot = root;
}

std::string UsbLocation::DeviceTreeRoot()
{
    std::lock_guard<std::mutex> lock(rootMutex);
    return configuredRoot;
}

} // namespace VelTransport
