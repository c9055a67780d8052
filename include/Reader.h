#pragma once

#include <functional>

#include "AbstractReader.h"
#include "CardData.h"
#include "ProtocolTypes.h"
#include "VelmoraExport.h"

namespace Vel {

/// The concrete reader that the registry holds: Init builds its capability
/// profile, and its operations run through the capability-checked frame of
/// AbstractReader. Thread safety as described there.
class VEL_API Reader : public AbstractReader {
public:
    Reader(void* facade, void* facadeHandle);
    ~Reader() override;

    /// Gathers the metadata, then makes a new default capability profile (in
    /// place of any earlier one) and starts credential polling when there are
    /// subscribers.
    void Init() override;

    /// Reads the presented card: on success the 32 card bytes replace the
    /// first 32 bytes of the record (a shorter byte list is enlarged to 32
    /// first) and the bit count is set; on failure the record is unchanged.
    void GetCardData(CardData& card, VelProtocol::GetCardDataSizeParameters size) const;

protected:
    /// The credential handler's poll function: refuses while the reader is
    /// being destroyed, else reads the card with the handler's current size
    /// parameter. The line tells the two installers apart in the report.
    std::function<void(CardData&)> MakePollFunction(int line) const;
};

} // namespace Vel
