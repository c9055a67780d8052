#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BlobHeader.h"

namespace VelCommon {

#pragma pack(push, 1)

/// One smart-card configuration blob: its header and up to 1016 data bytes, of
/// which the first Header.DataLength are in use. Start from an all-zero record
/// and fill it with SetConfiguration. A plain value: no locking.
struct SmartCardConfiguration {
    static constexpr size_t MaxDataLength = 1016;

    BlobHeader Header;
    uint8_t Data[MaxDataLength];

    /// Checks the blob type and the length, stores the header, checks that the
    /// data holds exactly DataLength bytes and copies them to the start of the
    /// data area (later bytes keep their values). Throws OrvantaException; when
    /// only the data count is wrong, the new header has already been stored.
    SmartCardConfiguration& SetConfiguration(BlobHeader const& header, std::vector<uint8_t> const& data);
    /// The data bytes in use (at most 1016, whatever DataLength holds).
    std::vector<uint8_t> GetData() const;

    /// Header bytes and the data bytes in use are compared.
    bool operator==(SmartCardConfiguration const& other) const;
    bool operator!=(SmartCardConfiguration const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(SmartCardConfiguration) == 1021, "SmartCardConfiguration layout");
static_assert(offsetof(SmartCardConfiguration, Data) == 5, "SmartCardConfiguration layout");

} // namespace VelCommon
