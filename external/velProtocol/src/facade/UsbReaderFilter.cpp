/*
 * Turns the attached USB HID devices into reader definitions by matching vendor and product
 * identifiers against the built-in list. Discovery passes the enumerated devices to the selection,
 * which converts each accepted one and drops the others. Compile-time checks guard the list, so an
 * edit that breaks its shape stops the build.
 */
#include "facade/UsbReaderFilter.h"

#include <cstring>
#include <string>

namespace VelProtocol {

namespace {

template <size_t N>
void CopyBounded(char (&field)[N], std::string const& text)
{
    // One place is kept for the terminator: "abcdef" in a 4-byte field becomes "abc" and a zero.
    // Bytes after the terminator are not touched, so the caller clears the record first.
    size_t const length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

constexpr size_t CountUnder(uint16_t vendorId)
{
    size_t count = 0;
    for (UsbVendorProduct const& entry : UsbReaderFilter::kAcceptedDevices) {
        count += entry.VendorId == vendorId ? 1 : 0;
    }
    return count;
}

constexpr bool EveryPairOnce()
{
    auto const& list = UsbReaderFilter::kAcceptedDevices;
    for (size_t i = 0; i < list.size(); ++i) {
        // Starting at i + 1 compares each two entries once and never an entry with itself.
        for (size_t j = i + 1; j < list.size(); ++j) {
            if (list[i].VendorId == list[j].VendorId && list[i].ProductId == list[j].ProductId) {
                return false;
            }
        }
    }
    return true;
}

// Whatever identifiers go into the list, it keeps its shape.
static_assert(CountUnder(UsbReaderFilter::kMakerVendorId) == 13, "13 products under the maker's vendor identifier");
// Together the three counts make 17, the array's full size, so no entry can carry a fourth vendor
// identifier or be left zero by a missing initializer.
static_assert(CountUnder(UsbReaderFilter::kSecondVendorId) == 2, "two products under the first other vendor");
static_assert(CountUnder(UsbReaderFilter::kThirdVendorId) == 2, "two products under the second other vendor");
// If two identifiers were equal, their entries would be counted together, for example 4 instead of
// 2.
static_assert(UsbReaderFilter::kMakerVendorId != UsbReaderFilter::kSecondVendorId &&
                  UsbReaderFilter::kMakerVendorId != UsbReaderFilter::kThirdVendorId &&
                  UsbReaderFilter::kSecondVendorId != UsbReaderFilter::kThirdVendorId,
              "three distinct vendors");
static_assert(EveryPairOnce(), "every pair listed once");

} // namespace

VelCommon::ReaderDefinition UsbReaderFilter::ToReaderDefinition(VelTransport::UsbHidDeviceInfo const& device)
{
    VelCommon::ReaderDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    definition.DeviceId.VendorId = device.VendorId;
    definition.DeviceId.ProductId = device.ProductId;
    CopyBounded(definition.DeviceId.UsbPath, device.BusPath);
    CopyBounded(definition.DeviceId.SerialNumber, device.SerialNumber);
    definition.ProtocolType = VelCommon::ProtocolType::FeatureReport;
    return definition;
}

// Devices with the same identifiers each get a definition, told apart by path and serial number.
// No match gives an empty vector.
std::vector<VelCommon::ReaderDefinition> UsbReaderFilter::SelectReaders(
    std::vector<VelTransport::UsbHidDeviceInfo> const& devices)
{
    std::vector<VelCommon::ReaderDefinition> readers;
    for (VelTransport::UsbHidDeviceInfo const& device : devices) {
        if (IsAccepted(device.VendorId, device.ProductId)) {
            readers.push_back(ToReaderDefinition(device));
        }
    }
    return readers;
}

std::vector<VelCommon::ReaderDefinition> UsbReaderFilter::DiscoverAttachedReaders()
{
    return SelectReaders(VelTransport::EnumerateUsbHidDevices());
}

} // namespace VelProtocol
