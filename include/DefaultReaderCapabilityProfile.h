#pragma once

#include <memory>

#include "DefaultCapabilityDataProvider.h"
#include "ReaderCapabilityProfile.h"
#include "ReaderMetadataSource.h"
#include "ReaderMetadataStruct.h"
#include "VelmoraExport.h"

namespace VelProtocol {
class ProtocolFacade;
}

namespace Vel {

/// The profile a reader builds at Init: plain always-granting rules for most
/// capabilities, metadata rules for transparent mode, extended configuration,
/// baud rate, configuration block 5 and keystroking, and no rule (never
/// granted) for READER_CAPABILITY_UNKNOWN and READER_CAPABILITY_CARD_ANALYZER.
class VEL_API DefaultReaderCapabilityProfile : public ReaderCapabilityProfile {
public:
    /// Binds every rule to the metadata, which must outlive the profile; the
    /// facade (not owned, may be null) serves the data provider.
    DefaultReaderCapabilityProfile(ReaderMetadataStruct const& metadata, VelProtocol::ProtocolFacade* facade);
    /// Binds every rule to a reader's published metadata, so checks may run
    /// while the reader gathers anew; the source must outlive the profile.
    /// The data provider watches the facade, so a profile that outlives the
    /// reader's facade answers nothing through it instead of using it.
    DefaultReaderCapabilityProfile(ReaderMetadataSource const& source,
                                   std::weak_ptr<VelProtocol::ProtocolFacade> facade);
    ~DefaultReaderCapabilityProfile() override;

    /// The default profile for a reader's metadata and facade, ready to be
    /// handed to the reader as its profile.
    static std::unique_ptr<ReaderCapabilityProfile> Create(ReaderMetadataStruct const& metadata,
                                                           VelProtocol::ProtocolFacade* facade);
    static std::unique_ptr<ReaderCapabilityProfile> Create(ReaderMetadataSource const& source,
                                                           std::weak_ptr<VelProtocol::ProtocolFacade> facade);

    DefaultCapabilityDataProvider const& GetDataProvider() const { return *_dataProvider; }

private:
    std::unique_ptr<DefaultCapabilityDataProvider> _dataProvider;
};

} // namespace Vel
