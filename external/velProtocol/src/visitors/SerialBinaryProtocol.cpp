/*
 * Routes visitors to their SerialBinary overload and traces its own destruction, keeping no state
 * between calls.
 */
#include "visitors/SerialBinaryProtocol.h"

#include <cstdio>
#include <exception>

#include "common/LogManager.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

namespace {
auto& logger = GetLogManager(false, true);
}

// An exception escaping a destructor that is `noexcept` by default would terminate the program, so
// a logging failure is caught here and reported on stderr.
SerialBinaryProtocol::~SerialBinaryProtocol()
{
    try {
        LogTrace(logger, "PROTOCOL", "Deconstructing SerialBinaryProtocol");
    } catch (std::exception const& e) {
        std::fprintf(stderr, "Exception in ~SerialBinaryProtocol: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception in ~SerialBinaryProtocol\n");
    }
}

void SerialBinaryProtocol::Accept(CommandVisitor& visitor, VelTransport::Transport& transport)
{
    visitor.Visit(*this, transport);
}

} // namespace VelProtocol
