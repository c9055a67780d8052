/*
 * Passes visitors on to their Kly36 overload and traces its own destruction, holding no state
 * between calls.
 */
#include "visitors/Kly36Protocol.h"

#include <cstdio>
#include <exception>

#include "common/LogManager.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

namespace {
auto& logger = GetLogManager(false, true);
}

// Destructors are `noexcept` by default, so an exception leaving this one would end the program;
// both handlers therefore write to stderr instead of logging again.
Kly36Protocol::~Kly36Protocol()
{
    try {
        LogTrace(logger, "PROTOCOL", "Deconstructing Kly36Protocol");
    } catch (std::exception const& e) {
        std::fprintf(stderr, "Exception in ~Kly36Protocol: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception in ~Kly36Protocol\n");
    }
}

void Kly36Protocol::Accept(CommandVisitor& visitor, VelTransport::Transport& transport)
{
    visitor.Visit(*this, transport);
}

} // namespace VelProtocol
