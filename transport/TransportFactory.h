#pragma once

#include <memory>

#include "ReaderDefinition.h"
#include "transport/Transport.h"

namespace VelTransport {

/// Makes the transport for a reader definition's protocol type. Keeps no state.
class TransportFactory {
public:
    /// A new, not yet connected transport owned by the caller. Throws
    /// TransportException for a protocol type that no transport carries.
    static std::unique_ptr<Transport> CreateTransport(VelCommon::ReaderDefinition const& definition);
};

} // namespace VelTransport
