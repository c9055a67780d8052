#pragma once

#include <string>

namespace VelTestSupport {

/// A throw-away sysfs-like tree in a temporary directory, for the library's
/// USB location lookup. Each hidraw node gets `class/hidraw/hidrawN/device`
/// pointing at its HID device directory, which sits below a USB interface and
/// the USB device (with `busnum` and `devpath`, and one hub directory per
/// tier above it), as on a real system. Removed when destroyed.
class SysfsFixtureTree {
public:
    SysfsFixtureTree();
    ~SysfsFixtureTree();
    SysfsFixtureTree(SysfsFixtureTree const&) = delete;
    SysfsFixtureTree& operator=(SysfsFixtureTree const&) = delete;

    std::string const& Root() const { return root_; }

    /// hidrawN on the USB device with these attribute texts (written as given,
    /// so malformed values can be tried); returns its node path "/dev/hidrawN".
    std::string AddUsbHidraw(int index, std::string const& busnum, std::string const& devpath);
    /// hidrawN on a virtual HID device with no USB device above it.
    std::string AddVirtualHidraw(int index);

    /// Makes the library's default lookups read this tree until destruction.
    void Install();

private:
    std::string root_;
    bool installed_ = false;
};

} // namespace VelTestSupport
