#include "DefaultCapabilityDataProvider.h"

#include <exception>
#include <utility>

#if __has_include("facade/ProtocolFacade.h")
#include "facade/ProtocolFacade.h"
#define VEL_PROVIDER_HAS_FACADE 1
#else
#define VEL_PROVIDER_HAS_FACADE 0
#endif

namespace Vel {

DefaultCapabilityDataProvider::DefaultCapabilityDataProvider(VelProtocol::ProtocolFacade* facade) : _facade(facade) {}

DefaultCapabilityDataProvider::DefaultCapabilityDataProvider(std::weak_ptr<VelProtocol::ProtocolFacade> facade)
    : _facade(nullptr), _watched(std::move(facade))
{
}

DefaultCapabilityDataProvider::~DefaultCapabilityDataProvider() = default;

std::optional<VelProtocol::CardAnalyzerStatus> DefaultCapabilityDataProvider::GetCardAnalyzerStatus() const
{
    // Held for the call: the reader may release a watched facade meanwhile.
    std::shared_ptr<VelProtocol::ProtocolFacade> const watched = _watched.lock();
    VelProtocol::ProtocolFacade* const facade = watched ? watched.get() : _facade;
    if (facade == nullptr) {
        return std::nullopt;
    }
#if VEL_PROVIDER_HAS_FACADE
    VelProtocol::CardAnalyzerStatus status = 0;
    try {
        if (facade->GetCardAnalyzerStatus(status).HasException) {
            return std::nullopt;
        }
    } catch (std::exception const&) {
        // A facade being destroyed refuses with an exception of its own.
        return std::nullopt;
    }
    return status;
#else
    // Without the protocol facade in the build no facade object can exist.
    return std::nullopt;
#endif
}

} // namespace Vel
