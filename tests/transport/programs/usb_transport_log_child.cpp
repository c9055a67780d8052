// Child program of the USB transport logging tests: runs one scenario against
// the hidapi stand-in with the logging configuration of its environment.
//   retry  - no reader attached, init with two attempts
//   secret - one secret and one plain exchange, on the USB and the dummy transport
//   plain  - a connection after one failed attempt, plain exchanges, a
//            reconnect, an open by bus path and the dummy transport's lines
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

// The zero fill leaves the text fields as empty strings, so a scenario copies in only the serial
// number, bus path or port name it needs. The vendor and product IDs are the ones given to the
// scripted devices below.
VelCommon::ReaderDefinition Definition(VelCommon::ProtocolType type)
{
    VelCommon::ReaderDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    definition.DeviceId.VendorId = 0x1A2B;
    definition.DeviceId.ProductId = 0x3C4D;
    definition.ProtocolType = type;
    return definition;
}

// No device has been added, so init has to throw once its two attempts are used up. The exception
// is therefore the good outcome and gives 0, while an init that returns gives 1.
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
    // The single queued reply is for the receive that follows the secret transmit; the plain
    // payload is sent without reading an answer.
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
    // The length is larger than the two data bytes, so a log line that uses the one can be told
    // from a line that uses the other: the dummy transport writes size 2 at debug level and 8
    // bytes at trace level.
    plain.length = 8;
    plain.reportType = 3;
    transport.transmit(plain);

    // The same two payloads go through the dummy transport, so its handling of the secret mark is
    // exercised next to that of the USB transport.
    VelTransport::DummyTransport dummy(Definition(VelCommon::ProtocolType::Dummy));
    dummy.transmit(key);
    dummy.transmit(plain);
    return 0;
}

int Plain()
{
    auto reader = std::make_shared<HidApiStandIn::ScriptedResponder>();
    reader->QueueReply({0x41, 0x42, 0x00, 0x7F, 0x10, 0x20, 0x30, 0xFF});
    HidApiStandIn::AddDevice(
        HidApiStandIn::Device{"/dev/hidraw0", 0x1A2B, 0x3C4D, L"SN7", std::nullopt, std::nullopt, reader});
    // One failing open against the three attempts given to init leaves room for a later attempt to
    // connect. Nothing in this scenario catches a failed init here, so the program would end with
    // an uncaught exception.
    HidApiStandIn::FailOpen("/dev/hidraw0", 1, "Device or resource busy");

    VelCommon::ReaderDefinition definition = Definition(VelCommon::ProtocolType::FeatureReport);
    // This equals the serial number of the device added above, so a search by serial number can
    // find it.
    std::strcpy(definition.DeviceId.SerialNumber, "SN7");
    {
        VelTransport::UsbHidTransport transport(definition);
        transport.init(3);

        VelTransport::TransportPayload phrase;
        phrase.data = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
        phrase.length = 8;
        phrase.reportType = 3;
        transport.transmit(phrase);
        VelTransport::TransportPayload text;
        // Two letters, a space and the control code 0x7F give the ASCII form of the log both
        // printable and unprintable input.
        text.data = {0x41, 0x7A, 0x20, 0x7F};
        text.reportType = 2;
        transport.transmit(text);
        transport.receive(phrase);

        // A second init on the connected transport is the reconnect. One attempt is enough,
        // because the scripted open failure has already been used up.
        transport.init(1);
    }

    // Nothing left to enumerate, so the real device tree cannot take part.
    HidApiStandIn::Unplug("/dev/hidraw0");
    VelCommon::ReaderDefinition byBusPath = Definition(VelCommon::ProtocolType::Kly36);
    std::strcpy(byBusPath.DeviceId.UsbPath, "0x01420000");
    VelTransport::UsbHidTransport unreachable(byBusPath);
    // With no device left to match the bus path, init has to throw; returning normally fails the
    // scenario.
    try {
        unreachable.init(1);
        return 1;
    } catch (VelTransport::TransportException const&) {
    }

    VelCommon::ReaderDefinition dummyDefinition = Definition(VelCommon::ProtocolType::Dummy);
    // The dummy transport opens no port, so the name needs no device behind it.
    std::strcpy(dummyDefinition.SerialPortSettings.PortName, "/dev/cu.none");
    VelTransport::DummyTransport dummy(dummyDefinition);
    dummy.init(4);
    VelTransport::TransportPayload request;
    request.data = {0x01, 0x02, 0x03};
    request.length = 8;
    dummy.receive(request);
    return 0;
}

} // namespace

// Exit code 2 means a wrong call, either a wrong number of arguments or an unknown scenario name.
// 0 and 1 are the result of the scenario itself.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: usb_transport_log_child retry|secret|plain\n");
        return 2;
    }
    std::string const scenario = argv[1];
    if (scenario == "retry") {
        return Retry();
    }
    if (scenario == "secret") {
        return Secret();
    }
    if (scenario == "plain") {
        return Plain();
    }
    return 2;
}
