/*
 * Routes a visitor to its FeatureReport overload and logs the object's destruction.
 */
#include "visitors/FeatureReportProtocol.h"

#include <cstdio>
#include <exception>

#include "common/LogManager.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

namespace {
auto& logger = GetLogManager(false, true);
}

FeatureReportProtocol::~FeatureReportProtocol()
{
    // Destructors are noexcept by default, so an exception escaping from the logging would end the
    // process through std::terminate.
    try {
        LogTrace(logger, "PROTOCOL", "Deconstructing FeatureReportProtocol");
    } catch (std::exception const& e) {
        std::fprintf(stderr, "Exception in ~FeatureReportProtocol: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception in ~FeatureReportProtocol\n");
    }
}

void FeatureReportProtocol::Accept(CommandVisitor& visitor, VelTransport::Transport& transport)
{
    // The static type of *this selects the overload.
    visitor.Visit(*this, transport);
}

} // namespace VelProtocol
