// Child program of the serial transport log tests: runs a few exchanges with
// a simulated reader on a pseudo-terminal, one of them with key material,
// while the environment sets the TRANSPORT channel's level.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "PtyDevice.h"
#include "transport/SerialTransport.h"

int main()
{
    using Bytes = std::vector<uint8_t>;
    try {
        VelTestSupport::PtyDevice device([](Bytes const& frame) {
            // A five-byte frame gets its second byte back, followed by 90 00. Any other length
            // gets the fixed four-byte reply, whose size is checked after the secret exchange.
            if (frame.size() == 5) {
                return VelTestSupport::ReplyNow({frame[1], 0x90, 0x00});
            }
            return VelTestSupport::ReplyNow({0x5E, 0xC7, 0x90, 0x00});
        });
        VelCommon::ReaderDefinition definition;
        std::memset(&definition, 0, sizeof(definition));
        definition.ProtocolType = VelCommon::ProtocolType::SerialBinary;
        // At most one byte less than the field is copied, so the zero fill above keeps the name
        // terminated even when the path is too long for it.
        std::strncpy(definition.SerialPortSettings.PortName, device.SlavePath().c_str(),
                     sizeof(definition.SerialPortSettings.PortName) - 1);
        definition.SerialPortSettings.BaudRate = VelCommon::SerialPortBaudRate::Baud57600;
        definition.SerialPortSettings.DataBits = VelCommon::SerialPortDataBits::Eight;
        definition.SerialPortSettings.StopBits = VelCommon::SerialPortStopBits::One;
        definition.SerialPortSettings.ByteSize = 8;

        auto transport = std::make_unique<VelTransport::SerialTransport>(definition, nullptr);
        transport->init(3);
        VelTransport::TransportPayload plain{{0xFA, 0x0C, 0x03, 0x01, 0x00}, 5, 3, false};
        transport->transmit(plain);
        transport->receive(plain);
        // The empty payload is only transmitted; no receive follows that would wait for an answer
        // to it.
        VelTransport::TransportPayload empty{{}, 0, 3, false};
        transport->transmit(empty);
        VelTransport::TransportPayload secret{{0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02}, 6, 3, true};
        transport->transmit(secret);
        // Four bytes is the reply to a frame that is not five bytes long. The check makes the run
        // fail when the secret exchange did not really take place.
        if (transport->receive(secret).size() != 4) {
            std::fprintf(stderr, "secret exchange got no reply\n");
            return 1;
        }
        transport->setReceiveDelay(40);
        // The transport is destroyed while the simulated device it talks to still exists.
        transport.reset();
    } catch (std::exception const& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
