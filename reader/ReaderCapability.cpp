/*
 * Turns capability values into their text names, singly or as one comma-separated list. The list
 * function calls the single lookup for each element, so both draw on the same name table.
 */
#include "ReaderCapability.h"

#include <array>

namespace Vel {

namespace {

// Indexed by the enumerator's numeric value, so the entries must stay in enumerator order; one
// inserted in the middle shifts the names after it.
constexpr std::array<char const*, kReaderCapabilityCount> kCapabilityNames = {
    "READER_CAPABILITY_UNKNOWN",
    "READER_CAPABILITY_BEEPER",
    "READER_CAPABILITY_TRANSPARENT_MODE",
    "READER_CAPABILITY_SMART_CARD",
    "READER_CAPABILITY_BLUETOOTH",
    "READER_CAPABILITY_HID_MOBILE",
    "READER_CAPABILITY_FINGERPRINT",
    "READER_CAPABILITY_HID_SE",
    "READER_CAPABILITY_NXP_SE",
    "READER_CAPABILITY_FELICA",
    "READER_CAPABILITY_LEGIC",
    "READER_CAPABILITY_QUEUED_CARD_DATA",
    "READER_CAPABILITY_EXTENDED_CONFIGURATION",
    "READER_CAPABILITY_CARD_ANALYZER",
    "READER_CAPABILITY_MIFARE_WRITER",
    "READER_CAPABILITY_MODULE_CONTROL",
    "READER_CAPABILITY_FIRMWARE_UPGRADE",
    "READER_CAPABILITY_COPY_CONFIGURATION",
    "READER_CAPABILITY_BAUD_RATE",
    "READER_CAPABILITY_LUID",
    "READER_CAPABILITY_LED_CONFIGURATION",
    "READER_CAPABILITY_CONFIGURATION_BLOCK_5",
    "READER_CAPABILITY_SYSTEM_UPTIME",
    "READER_CAPABILITY_KEYSTROKING",
    "READER_CAPABILITY_CONFIGURABLE",
};

} // namespace

char const* ReaderCapabilityToString(ReaderCapability capability)
{
    auto const value = static_cast<uint16_t>(capability);
    // A value at or past the table size, such as one cast from a raw number, gives "unknown"
    // instead of reading beyond the array.
    return value < kCapabilityNames.size() ? kCapabilityNames[value] : "unknown";
}

std::string JoinReaderCapabilityNames(std::vector<ReaderCapability> const& capabilities)
{
    std::string text;
    for (ReaderCapability capability : capabilities) {
        // The text is empty only before the first name, so no separator leads the list; an empty
        // input gives an empty string.
        if (!text.empty()) {
            text += ", ";
        }
        text += ReaderCapabilityToString(capability);
    }
    return text;
}

} // namespace Vel
