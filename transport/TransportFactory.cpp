/*
 * Picks the transport class for a definition's protocol type and passes ownership to the caller.
 * The transport comes back unconnected, so init must follow before any traffic. Serial settings
 * are checked on the way; the other kinds are returned as constructed.
 */
#include "transport/TransportFactory.h"

#include "transport/DummyTransport.h"
#include "transport/MacOsComPort.h"
#include "transport/SerialTransport.h"
#include "transport/TransportException.h"
#include "transport/UsbHidTransport.h"

namespace VelTransport {

std::unique_ptr<Transport> TransportFactory::CreateTransport(VelCommon::ReaderDefinition const& definition)
{
    // Invalid, UnknownProtocol and values outside the enumeration reach the throw after the
    // switch, so the caller never receives a null pointer.
    switch (definition.ProtocolType) {
    case VelCommon::ProtocolType::FeatureReport:
    case VelCommon::ProtocolType::Kly36:
        return std::make_unique<UsbHidTransport>(definition);
    case VelCommon::ProtocolType::SerialBinary: {
        auto transport = std::make_unique<SerialTransport>(definition, std::make_unique<MacOsComPort>());
        // Settings no port could use are refused here, before anyone holds
        // the transport; the half-made one goes with the exception.
        transport->validatePortSettings();
        return transport;
    }
    case VelCommon::ProtocolType::Dummy:
        return std::make_unique<DummyTransport>(definition);
    default:
        break;
    }
    throw TransportException("Protocol type not supported by any transport", "TransportFactory", 39,
                             "CreateTransport");
}

} // namespace VelTransport
