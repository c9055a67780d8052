/*
 * Runs the protocol layer's USB discovery and turns a reported failure into a ReaderException that
 * carries the protocol result.
 */
#include "ReaderDiscovery.h"

#include <cstring>
#include <string>

#include <fmt/format.h>

#include "ReaderException.h"
#include "facade/ProtocolFacade.h"

namespace Vel {

std::vector<VelCommon::ReaderDefinition> ReaderDiscovery::DiscoverUsbReaders()
{
    std::vector<VelCommon::ReaderDefinition> readers;
    ProtocolCommandResult const result = VelProtocol::ProtocolFacade::DiscoverUsbReaders(readers);
    if (result.HasException) {
        // The length is bounded by the field size, so a message without a terminating zero is not
        // read past its end.
        std::string const message(result.Message, strnlen(result.Message, sizeof(result.Message)));
        throw ReaderException(fmt::format("Failed to discover USB readers: {}", message), result, "ReaderDiscovery",
                              19, "DiscoverUsbReaders");
    }
    return readers;
}

} // namespace Vel
