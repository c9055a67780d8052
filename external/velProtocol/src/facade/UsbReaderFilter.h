#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ReaderDefinition.h"
#include "transport/UsbHidDeviceInfo.h"

namespace VelProtocol {

/// One accepted USB device kind.
struct UsbVendorProduct {
    uint16_t VendorId;
    uint16_t ProductId;
};

/// The built-in list of USB devices that discovery reports as readers, and
/// the definition each of them is described by. The list is fixed when the
/// library is built; a device is on it only when its vendor and product
/// identifier pair matches an entry exactly.
class UsbReaderFilter {
public:
    /// PLACEHOLDER IDENTIFIERS. None of these values belongs to a real
    /// reader: they keep the list's shape (13 products under the maker's
    /// vendor identifier, two under each of two other vendors) until the
    /// real identifiers of the supported readers are filled in here, the
    /// only place that holds them.
    static constexpr uint16_t kMakerVendorId = 0xFFE0;        // placeholder: the maker's vendor identifier
    static constexpr uint16_t kSecondVendorId = 0xFFE1;       // placeholder: the first other vendor
    static constexpr uint16_t kThirdVendorId = 0xFFE2;        // placeholder: the second other vendor
    static constexpr std::array<UsbVendorProduct, 17> kAcceptedDevices = {{
        // placeholder products of the maker
        {kMakerVendorId, 0x0001},
        {kMakerVendorId, 0x0002},
        {kMakerVendorId, 0x0003},
        {kMakerVendorId, 0x0004},
        {kMakerVendorId, 0x0005},
        {kMakerVendorId, 0x0006},
        {kMakerVendorId, 0x0007},
        {kMakerVendorId, 0x0008},
        {kMakerVendorId, 0x0009},
        {kMakerVendorId, 0x000A},
        {kMakerVendorId, 0x000B},
        {kMakerVendorId, 0x000C},
        {kMakerVendorId, 0x000D},
        // placeholder products of the first other vendor
        {kSecondVendorId, 0x0101},
        {kSecondVendorId, 0x0102},
        // placeholder products of the second other vendor
        {kThirdVendorId, 0x0201},
        {kThirdVendorId, 0x0202},
    }};

    /// True when the pair is on the list.
    static constexpr bool IsAccepted(uint16_t vendorId, uint16_t productId)
    {
        for (UsbVendorProduct const& entry : kAcceptedDevices) {
            if (entry.VendorId == vendorId && entry.ProductId == productId) {
                return true;
            }
        }
        return false;
    }

    /// The ready-to-open definition of a device: its identifiers, bus path
    /// (at most 511 characters) and serial number (at most 255), protocol
    /// type FeatureReport; every other byte zero.
    static VelCommon::ReaderDefinition ToReaderDefinition(VelTransport::UsbHidDeviceInfo const& device);

    /// The definitions of the listed devices, in the order given.
    static std::vector<VelCommon::ReaderDefinition> SelectReaders(
        std::vector<VelTransport::UsbHidDeviceInfo> const& devices);

    /// Enumerates the attached USB HID devices and selects the readers.
    static std::vector<VelCommon::ReaderDefinition> DiscoverAttachedReaders();
};

} // namespace VelProtocol
