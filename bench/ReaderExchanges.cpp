#include "ReaderExchanges.h"

#include <stdexcept>

#include "hidapi_standin/HidApiStandIn.h"
#include "transport/TransportPayload.h"

namespace VelBench {

size_t ReaderExchanges::UsbMark()
{
    return HidApiStandIn::Calls().size();
}

std::vector<ReaderExchanges::UsbStep> ReaderExchanges::UsbSince(size_t mark)
{
    std::vector<UsbStep> steps;
    std::vector<HidApiStandIn::Call> const calls = HidApiStandIn::Calls();
    // The log is shared, so calls from a polling thread would be picked up too; the benchmarks
    // record before they subscribe. Other hidapi calls are skipped.
    for (size_t i = mark; i < calls.size(); ++i) {
        HidApiStandIn::Call const& call = calls[i];
        if (call.function == "hid_send_feature_report") {
            steps.push_back(UsbStep{true, call.data, call.length});
        } else if (call.function == "hid_get_feature_report") {
            steps.push_back(UsbStep{false, {}, call.length});
        }
    }
    return steps;
}

size_t ReaderExchanges::SendCount(std::vector<UsbStep> const& steps)
{
    size_t count = 0;
    for (UsbStep const& step : steps) {
        count += step.send ? 1 : 0;
    }
    return count;
}

size_t ReaderExchanges::ReadCount(std::vector<UsbStep> const& steps)
{
    // A step is either a send or a read, so the remainder are reads.
    return steps.size() - SendCount(steps);
}

void ReaderExchanges::ReplayRaw(hid_device* device, std::vector<UsbStep> const& steps)
{
    unsigned char buffer[4096];
    for (UsbStep const& step : steps) {
        if (step.send) {
            if (hid_send_feature_report(device, step.data.data(), step.data.size()) < 0) {
                throw std::runtime_error("raw feature report failed");
            }
        } else {
            size_t const length = std::min(step.length, sizeof(buffer));
            // hidapi takes the report ID from the first byte, and the previous read may have
            // overwritten it.
            buffer[0] = 0;
            if (hid_get_feature_report(device, buffer, length) < 0) {
                throw std::runtime_error("raw feature report read failed");
            }
        }
    }
}

void ReaderExchanges::ReplaySerial(VelTransport::SerialTransport& transport,
                                   std::vector<std::vector<uint8_t>> const& frames)
{
    for (std::vector<uint8_t> const& frame : frames) {
        VelTransport::TransportPayload payload;
        payload.data = frame;
        payload.length = static_cast<uint16_t>(frame.size());
        transport.transmit(payload);
        VelTransport::TransportPayload reply;
        reply.length = 8;
        // Waiting for the reply before the next frame makes each frame a full round trip.
        transport.receive(reply);
    }
}

} // namespace VelBench
