#include "transport/TransportFactory.h"

#include "transport/DummyTransport.h"
#include "transport/TransportException.h"
#include "transport/UsbHidTransport.h"

namespace VelTransport {

std::unique_ptr<Transport> TransportFactory::CreateTransport(VelCommon::ReaderDefinition const& definition)
{
    switch (definition.ProtocolType) {
    case VelCommon::ProtocolType::FeatureReport:
    case VelCommon::ProtocolType::Kly36:
        return std::make_unique<UsbHidTransport>(definition);
    case VelCommon::ProtocolType::Dummy:
        return std::make_unique<DummyTransport>(definition);
    default:
        break;
    }
    throw TransportException("Protocol type not supported by any transport", "TransportFactory", 39,
                             "CreateTransport");
}

} // namespace VelTransport
