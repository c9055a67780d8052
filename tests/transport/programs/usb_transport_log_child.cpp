// Child program of the USB transport logging tests: runs one scenario against
// the hidapi stand-in with the logging configuration of its environment.
//   retry  - no reader attached, init with two attempts
//   secret - one secret and one plain exchange, on the USB and the dummy transport
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "hidapi_standin/HidApiStandIn.h"
#include "hidapi_standin/ScriptedResponder.h"
#include "transport/DummyTransport.h"
#include "transport/TransportException.h"
#include "transport/UsbHidTransport.h"

namespace {

VelCommon::ReaderDefinition Definition(VelCommon::ProtocolType type)
{
    VelCommon::ReaderDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    definition.DeviceId.VendorId = 0x1A2B;
    definition.DeviceId.ProductId = 0x3C4D;
    definition.ProtocolType = type;
    return definition;
}

int Retry()
{
    VelTransport::UsbHidTransport transport(Definition(VelCommon::ProtocolType::FeatureReport));
    try {
        transport.init(2);
    } catch (VelTransport::TransportException const&) {
        return 0;
    }
    return 1;
}

int Secret()
{
    auto reader = std::make_shared<HidApiStandIn::ScriptedResponder>();
    reader->QueueReply({0xC0, 0xFF, 0xEE, 0x77, 0x66, 0x55, 0x44, 0x33});
    HidApiStandIn::AddDevice(
        HidApiStandIn::Device{"/dev/hidraw0", 0x1A2B, 0x3C4D, std::nullopt, std::nullopt, std::nullopt, reader});
    VelTransport::UsbHidTransport transport(Definition(VelCommon::ProtocolType::FeatureReport));
    transport.init(1);

    VelTransport::TransportPayload key;
    key.data = {0xDE, 0xAD, 0xBE, 0xEF, 0xCA, 0xFE, 0xBA, 0xBE};
    key.length = 8;
    key.reportType = 3;
    key.secret = true;
    transport.transmit(key);
    transport.receive(key);

    VelTransport::TransportPayload plain;
    plain.data = {0x01, 0x02};
    plain.length = 8;
    plain.reportType = 3;
    transport.transmit(plain);

    VelTransport::DummyTransport dummy(Definition(VelCommon::ProtocolType::Dummy));
    dummy.transmit(key);
    dummy.transmit(plain);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: usb_transport_log_child retry|secret\n");
        return 2;
    }
    std::string const scenario = argv[1];
    if (scenario == "retry") {
        return Retry();
    }
    if (scenario == "secret") {
        return Secret();
    }
    return 2;
}
