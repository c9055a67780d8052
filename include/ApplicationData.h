#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VelCommon {

#pragma pack(push, 1)

/// The application data of an extended configuration; on the wire the last two
/// bytes of the 128-byte image.
struct ApplicationData {
    /// 0 to 5.
    uint8_t FieldDefinitionType;
    /// Flag, 0 or 1.
    uint8_t EnhanceSecurityFlag;
    /// The bit count that no field's position plus count may exceed.
    uint8_t MaxBitCount;

    static constexpr size_t WireSize = 2;

    /// Decodes the record from the first two bytes; throws OrvantaException on fewer.
    static ApplicationData FromVector(std::vector<uint8_t> const& bytes);
    /// The two wire bytes; bits 3 to 6 of the first are zero.
    std::vector<uint8_t> ToVector() const;
    /// Throws OrvantaException on the first value out of range.
    void Validate() const;

    bool operator==(ApplicationData const& other) const;
    bool operator!=(ApplicationData const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(ApplicationData) == 3, "ApplicationData layout");

} // namespace VelCommon
