#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "ScriptedTransport.h"
#include "SimulatedSerialBinaryReader.h"

namespace VelTestSupport {

/// Puts a SimulatedSerialBinaryReader behind a ScriptedTransport, so command
/// and visitor tables run against the reader's own answers without the
/// pseudo-terminal's timing. Each transmit is handed to the reader as one
/// delivery on its line; the next receive returns everything the reader
/// answered since the last transmit (empty when it stayed silent), whatever
/// length was asked, as the serial transport returns whatever arrived in its
/// window.
class SerialBinaryScriptedDevice : public ScriptedDevice {
public:
    explicit SerialBinaryScriptedDevice(std::shared_ptr<SimulatedSerialBinaryReader> reader);

    void OnTransmit(VelTransport::TransportPayload const& payload) override;
    std::vector<uint8_t> OnReceive(uint16_t length) override;

    SimulatedSerialBinaryReader& Reader() { return *reader_; }

private:
    std::shared_ptr<SimulatedSerialBinaryReader> reader_;
    std::mutex mutex_;
    std::vector<uint8_t> pending_;
};

} // namespace VelTestSupport
