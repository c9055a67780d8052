/*
 * Derives a USB location number from a hidraw device path by reading sysfs. The path is reduced to
 * a checked node name, its "device" link is resolved to a real directory, and the code climbs from
 * there until a directory holds both "busnum" and "devpath". Those two texts are then packed into
 * 32 bits. A failure at any step gives 0 instead of an exception for the caller to handle. The
 * tree's root is shared state behind a mutex.
 */
#include "transport/UsbLocation.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

namespace fs = std::filesystem;

namespace VelTransport {

namespace {
constexpr char const* kDefaultRoot = "/sys";
constexpr char const* kDevicePrefix = "/dev/hidraw";
// Far more than any real device nesting; keeps the walk bounded on an odd tree.
constexpr int kMaximumWalk = 64;
constexpr int kMaximumTiers = 6;
constexpr unsigned kMaximumBus = 255;
constexpr unsigned kMaximumPort = 15;
// sysfs attribute files of interest are a few characters long.
constexpr std::streamsize kMaximumAttributeLength = 64;

// Guards configuredRoot, which may be set on one thread while another reads it.
std::mutex rootMutex;
std::string configuredRoot;

bool AllDigits(std::string const& text)
{
    if (text.empty()) {
        return false;
    }
    for (char const c : text) {
        // The cast matters: isdigit is undefined for a negative char other than EOF.
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

// The device node's name ("hidraw3"), or nothing for any other kind of path;
// only plain names are ever put into a sysfs path.
std::optional<std::string> HidrawName(std::string const& hidPath)
{
    std::string const prefix = kDevicePrefix;
    if (hidPath.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    std::string const number = hidPath.substr(prefix.size());
    // Accepting digits only keeps "/" and ".." out of the sysfs path built from this name.
    if (!AllDigits(number) || number.size() > 9) {
        return std::nullopt;
    }
    return "hidraw" + number;
}

std::optional<std::string> ReadAttribute(fs::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(kMaximumAttributeLength), '\0');
    in.read(text.data(), kMaximumAttributeLength);
    // Attribute files are usually shorter than the buffer, so the text is cut to what was read;
    // the loop below then drops the trailing newline.
    text.resize(static_cast<size_t>(in.gcount()));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.pop_back();
    }
    return text;
}

std::optional<unsigned> SmallNumber(std::string const& text, unsigned minimum, unsigned maximum)
{
    // At most five digits reach stoul, so it cannot throw for an empty, non-numeric or overflowing
    // text.
    if (!AllDigits(text) || text.size() > 5) {
        return std::nullopt;
    }
    unsigned const value = static_cast<unsigned>(std::stoul(text));
    if (value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

// Bus number in the top byte, then one nibble per port from the root hub.
uint32_t LocationFrom(std::string const& busnum, std::string const& devpath)
{
    std::optional<unsigned> const bus = SmallNumber(busnum, 1, kMaximumBus);
    if (!bus) {
        return 0;
    }
    // Bus "1" with devpath "4.2" starts as 0x01000000, gains 4 << 20 and then 2 << 16, and ends as
    // 0x01420000.
    uint32_t location = static_cast<uint32_t>(*bus) << 24;
    int tier = 0;
    size_t start = 0;
    while (true) {
        size_t const dot = devpath.find('.', start);
        std::string const part = devpath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        std::optional<unsigned> const port = SmallNumber(part, 1, kMaximumPort);
        // The sixth port lands in bits 3..0, so a seventh has no room and the result is 0. Empty
        // parts, as in "1..2", port 0 and ports above 15 fail as well.
        if (!port || tier == kMaximumTiers) {
            return 0;
        }
        location |= static_cast<uint32_t>(*port) << (20 - 4 * tier);
        ++tier;
        if (dot == std::string::npos) {
            return location;
        }
        start = dot + 1;
    }
}
} // namespace

uint32_t UsbLocation::OfHidPath(std::string const& hidPath)
{
    return OfHidPath(hidPath, DeviceTreeRoot());
}

uint32_t UsbLocation::OfHidPath(std::string const& hidPath, std::string const& deviceTreeRoot)
{
    std::optional<std::string> const name = HidrawName(hidPath);
    if (!name) {
        return 0;
    }
    std::error_code error;
    // Both paths are made canonical because sysfs entries are symbolic links; the containment test
    // below compares real directories.
    fs::path const root = fs::canonical(deviceTreeRoot, error);
    if (error) {
        return 0;
    }
    fs::path directory = fs::canonical(root / "class" / "hidraw" / *name / "device", error);
    if (error) {
        return 0;
    }
    // Walk up from the HID device to the first USB device above it, without
    // leaving the tree.
    for (int step = 0; step < kMaximumWalk; ++step) {
        // Compares whole path components, so a directory under "/system" does not count as being
        // inside "/sys".
        auto const mismatch = std::mismatch(root.begin(), root.end(), directory.begin(), directory.end());
        if (mismatch.first != root.end() || directory == root) {
            return 0;
        }
        // The HID and interface directories passed first lack these files, so the walk continues
        // up to the USB device itself.
        if (fs::is_regular_file(directory / "busnum", error) && fs::is_regular_file(directory / "devpath", error)) {
            std::optional<std::string> const busnum = ReadAttribute(directory / "busnum");
            std::optional<std::string> const devpath = ReadAttribute(directory / "devpath");
            if (!busnum || !devpath) {
                return 0;
            }
            return LocationFrom(*busnum, *devpath);
        }
        directory = directory.parent_path();
    }
    return 0;
}

void UsbLocation::SetDeviceTreeRoot(std::string const& root)
{
    std::lock_guard<std::mutex> lock(rootMutex);
    configuredRoot = root;
}

std::string UsbLocation::DeviceTreeRoot()
{
    std::lock_guard<std::mutex> lock(rootMutex);
    // The text is copied while the lock is held, so the caller's string is unaffected by a later
    // SetDeviceTreeRoot.
    return configuredRoot.empty() ? std::string(kDefaultRoot) : configuredRoot;
}

} // namespace VelTransport
