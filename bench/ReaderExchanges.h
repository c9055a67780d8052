#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <hidapi.h>

#include "ReaderDefinition.h"
#include "transport/SerialTransport.h"

namespace VelBench {

/// The exchanges a library call made, captured on the device side so they
/// can be made again straight on the transport: for USB the feature reports
/// sent and the read sizes (from the hidapi stand-in's call log), for serial
/// the frames the simulated reader received.
class ReaderExchanges {
public:
    struct UsbStep {
        bool send = false;
        std::vector<uint8_t> data; ///< report sent, report ID first
        size_t length = 0;         ///< buffer size of a read, report ID included
    };

    /// Marks the current end of the stand-in's call log.
    static size_t UsbMark();
    /// The report calls made since the mark, in order.
    static std::vector<UsbStep> UsbSince(size_t mark);
    static size_t SendCount(std::vector<UsbStep> const& steps);
    static size_t ReadCount(std::vector<UsbStep> const& steps);

    /// Replays USB steps on a raw hidapi handle (throws on a failed call).
    static void ReplayRaw(hid_device* device, std::vector<UsbStep> const& steps);
    /// Replays serial frames on a serial transport: each frame sent, then
    /// one receive.
    static void ReplaySerial(VelTransport::SerialTransport& transport, std::vector<std::vector<uint8_t>> const& frames);
};

} // namespace VelBench
