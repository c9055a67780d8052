#include "DefaultCapabilityDataProvider.h"

#if __has_include("facade/ProtocolFacade.h")
#include "facade/ProtocolFacade.h"
#define VEL_PROVIDER_HAS_FACADE 1
#else
#define VEL_PROVIDER_HAS_FACADE 0
#endif

namespace Vel {

DefaultCapabilityDataProvider::DefaultCapabilityDataProvider(VelProtocol::ProtocolFacade* facade) : _facade(facade) {}

DefaultCapabilityDataProvider::~DefaultCapabilityDataProvider() = default;

std::optional<VelProtocol::CardAnalyzerStatus> DefaultCapabilityDataProvider::GetCardAnalyzerStatus() const
{
    if (_facade == nullptr) {
        return std::nullopt;
    }
#if VEL_PROVIDER_HAS_FACADE
    VelProtocol::CardAnalyzerStatus status = 0;
    if (_facade->GetCardAnalyzerStatus(status).HasException) {
        return std::nullopt;
    }
    return status;
#else
    // Without the protocol facade in the build no facade object can exist.
    return std::nullopt;
#endif
}

} // namespace Vel
