#pragma once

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
    explicit DefaultCapabilityDataProvider(VelProtocol::ProtocolFacade* facade);
    virtual ~DefaultCapabilityDataProvider();

    DefaultCapabilityDataProvider(DefaultCapabilityDataProvider const&) = delete;
    DefaultCapabilityDataProvider& operator=(DefaultCapabilityDataProvider const&) = delete;

    /// The reader's card analyzer status; empty without a facade or when the
    /// reader does not answer.
    virtual std::optional<VelProtocol::CardAnalyzerStatus> GetCardAnalyzerStatus() const;

private:
    VelProtocol::ProtocolFacade* _facade;
};

} // namespace Vel
