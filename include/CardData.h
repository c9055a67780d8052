#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VelmoraExport.h"

namespace Vel {

/// One credential as read from a reader: the card bytes (32 in every record
/// the library makes, zero where the card has none) and the number of valid
/// bits. A plain value; not synchronised.
class VEL_API CardData {
public:
    std::vector<uint8_t> data;
    uint32_t bitCount = 0;

    /// The card bytes themselves, one character per byte, zero bytes included.
    std::string AsString();
    /// The first card byte; valid while the record lives and its bytes are
    /// not resized.
    uint8_t* AsByteArray();
    /// No bits and every byte zero (also when there are no bytes).
    bool IsEmpty() const;
    /// Same bit count, and this record's bytes equal the first bytes of the
    /// other, as many as this record holds. An other record holding fewer
    /// bytes than this one is never equal (nothing past its end is read).
    bool operator==(CardData const& other) const;
};

} // namespace Vel
