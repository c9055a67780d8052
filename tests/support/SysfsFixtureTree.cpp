/*
 * Builds a small imitation of the kernel's device tree in a unique temporary directory, out of
 * real directories, attribute files and symlinks, so that USB location lookups can run without
 * hardware. Both Add methods create the HID device's directory and then hand it to one helper,
 * which makes the hidraw class entry link to it. The /dev path they return is only a name: no node
 * is created there. Install points the library's lookup root at the tree, and the destructor
 * resets that root before it deletes the files.
 */
#include "SysfsFixtureTree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "transport/UsbLocation.h"

namespace fs = std::filesystem;

namespace VelTestSupport {

namespace {
// A failed open leaves the stream in a failed state that the insertion keeps, so the one check
// after it covers both.
void WriteAttribute(fs::path const& file, std::string const& value)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << value << '\n';
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void LinkHidraw(fs::path const& root, int index, fs::path const& hidDevice)
{
    std::string const name = fmt::format("hidraw{}", index);
    fs::create_directories(hidDevice / "hidraw" / name);
    fs::path const classEntry = root / "class" / "hidraw" / name;
    fs::create_directories(classEntry);
    // Throws when the link already exists, so an index can be added only once per tree.
    fs::create_directory_symlink(hidDevice, classEntry / "device");
}
} // namespace

SysfsFixtureTree::SysfsFixtureTree()
{
    std::string pattern = (fs::temp_directory_path() / "velmora-sysfs-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable, terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    root_ = buffer.data();
}

SysfsFixtureTree::~SysfsFixtureTree()
{
    // A tree that was not installed leaves the library's root alone, so destroying it does not
    // disturb another that is in use.
    if (installed_) {
        VelTransport::UsbLocation::SetDeviceTreeRoot("");
    }
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string SysfsFixtureTree::AddUsbHidraw(int index, std::string const& busnum, std::string const& devpath)
{
    fs::path const root(root_);
    fs::path device = root / "devices" / "pci0000:00" / "0000:00:14.0" / ("usb" + busnum);
    fs::create_directories(device);
    WriteAttribute(device / "busnum", busnum);
    WriteAttribute(device / "devpath", "0");
    // One directory per hub tier ("1-4", "1-4.2", ...), each a USB device of
    // its own, as the kernel lays them out.
    std::string tiers;
    size_t start = 0;
    // With busnum "1" and devpath "4.2" the passes create usb1/1-4 and then usb1/1-4/1-4.2, with
    // devpath texts "4" and "4.2". The body runs once even for an empty devpath, which gives a
    // directory named "1-".
    do {
        size_t const dot = devpath.find('.', start);
        std::string const part = devpath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        tiers = tiers.empty() ? part : tiers + "." + part;
        device /= busnum + "-" + tiers;
        fs::create_directories(device);
        WriteAttribute(device / "busnum", busnum);
        WriteAttribute(device / "devpath", tiers);
        start = dot == std::string::npos ? std::string::npos : dot + 1;
    } while (start != std::string::npos);
    fs::path const interface = device / (device.filename().string() + ":1.0");
    // The suffix is hexadecimal while the hidraw name is decimal: index 10 gives 000A and
    // hidraw10.
    fs::path const hidDevice = interface / fmt::format("0003:1234:5678.{:04X}", index);
    fs::create_directories(hidDevice);
    LinkHidraw(root, index, hidDevice);
    return fmt::format("/dev/hidraw{}", index);
}

std::string SysfsFixtureTree::AddVirtualHidraw(int index)
{
    fs::path const hidDevice =
        fs::path(root_) / "devices" / "virtual" / "misc" / "uhid" / fmt::format("0003:1234:5678.{:04X}", index);
    fs::create_directories(hidDevice);
    LinkHidraw(fs::path(root_), index, hidDevice);
    return fmt::format("/dev/hidraw{}", index);
}

void SysfsFixtureTree::Install()
{
    VelTransport::UsbLocation::SetDeviceTreeRoot(root_);
    installed_ = true;
}

} // namespace VelTestSupport
