#pragma once

#include <memory>
#include <optional>

#include "ProtocolTypes.h"
#include "VelmoraExport.h"

namespace VelProtocol {
class ProtocolFacade;
}

namespace Vel {

/// Answers the questions about a reader that its metadata cannot, by asking
/// the reader through its facade. Keeps the facade pointer without owning it.
class VEL_API DefaultCapabilityDataProvider {
public:
    /// The facade must outlive the provider.
    explicit DefaultCapabilityDataProvider(VelProtocol::ProtocolFacade* facade);
    /// Watches the facade without keeping it: once the reader has released
    /// it, the provider answers nothing.
    explicit DefaultCapabilityDataProvider(std::weak_ptr<VelProtocol::ProtocolFacade> facade);
    virtual ~DefaultCapabilityDataProvider();

    DefaultCapabilityDataProvider(DefaultCapabilityDataProvider const&) = delete;
    DefaultCapabilityDataProvider& operator=(DefaultCapabilityDataProvider const&) = delete;

    /// The reader's card analyzer status; empty without a facade (or once a
    /// watched one is gone), when the facade is being destroyed or when the
    /// reader does not answer.
    virtual std::optional<VelProtocol::CardAnalyzerStatus> GetCardAnalyzerStatus() const;

private:
    VelProtocol::ProtocolFacade* _facade;
    std::weak_ptr<VelProtocol::ProtocolFacade> _watched;
};

} // namespace Vel
