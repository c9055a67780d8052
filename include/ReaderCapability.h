#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VelmoraExport.h"

namespace Vel {

/// One thing a reader may be able to do. Every reader operation names the
/// capabilities it needs; the reader's capability profile decides which are
/// granted. Stored in 16 bits; values without a name may still travel.
enum ReaderCapability : uint16_t {
    READER_CAPABILITY_UNKNOWN = 0,
    READER_CAPABILITY_BEEPER = 1,
    READER_CAPABILITY_TRANSPARENT_MODE = 2,
    READER_CAPABILITY_SMART_CARD = 3,
    READER_CAPABILITY_BLUETOOTH = 4,
    READER_CAPABILITY_HID_MOBILE = 5,
    READER_CAPABILITY_FINGERPRINT = 6,
    READER_CAPABILITY_HID_SE = 7,
    READER_CAPABILITY_NXP_SE = 8,
    READER_CAPABILITY_FELICA = 9,
    READER_CAPABILITY_LEGIC = 10,
    READER_CAPABILITY_QUEUED_CARD_DATA = 11,
    READER_CAPABILITY_EXTENDED_CONFIGURATION = 12,
    READER_CAPABILITY_CARD_ANALYZER = 13,
    READER_CAPABILITY_MIFARE_WRITER = 14,
    READER_CAPABILITY_MODULE_CONTROL = 15,
    READER_CAPABILITY_FIRMWARE_UPGRADE = 16,
    READER_CAPABILITY_COPY_CONFIGURATION = 17,
    READER_CAPABILITY_BAUD_RATE = 18,
    READER_CAPABILITY_LUID = 19,
    READER_CAPABILITY_LED_CONFIGURATION = 20,
    READER_CAPABILITY_CONFIGURATION_BLOCK_5 = 21,
    READER_CAPABILITY_SYSTEM_UPTIME = 22,
    READER_CAPABILITY_KEYSTROKING = 23,
    READER_CAPABILITY_CONFIGURABLE = 24,
};

/// The number of named capabilities (values 0 to 24).
constexpr uint16_t kReaderCapabilityCount = 25;

/// The capability's name as messages print it ("READER_CAPABILITY_BEEPER"),
/// or "unknown" for a value without a name. The text is static.
VEL_API char const* ReaderCapabilityToString(ReaderCapability capability);

/// The names of the capabilities in the given order, joined with ", "; empty
/// for an empty list. This is the list the missing-capability message shows.
VEL_API std::string JoinReaderCapabilityNames(std::vector<ReaderCapability> const& capabilities);

} // namespace Vel
