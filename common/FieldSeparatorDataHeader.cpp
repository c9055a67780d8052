/*
 * Packs and unpacks the 4-byte header that gives the sizes and counts of the field and separator
 * entries. FromVector and ToVector share one bit layout, in which entry sizes are stored halved.
 * Neither calls Validate, so a header read from bytes may hold a version or size that Validate
 * would refuse.
 */
#include "FieldSeparatorDataHeader.h"

#include <cstring>
#include <string>

#include "OrvantaException.h"

namespace VelCommon {

FieldSeparatorDataHeader FieldSeparatorDataHeader::FromVector(std::vector<uint8_t> const& bytes)
{
    if (bytes.size() < WireSize) {
        throw OrvantaException("FieldSeparatorDataHeader::FromVector requires at least 4 bytes",
                               "FieldSeparatorDataHeader", 13, "FromVector");
    }
    FieldSeparatorDataHeader header{};
    header.Version = static_cast<uint8_t>(bytes[0] >> 4);
    header.HeaderSize = static_cast<uint8_t>(bytes[0] & 0x0F);
    // The top three bits hold half the entry size, the low five the count: 0x42 gives size 4 and
    // count 2, and 0x21 further down gives size 2 and count 1.
    header.FieldEntrySize = static_cast<uint8_t>((bytes[1] >> 5) * 2);
    header.FieldEntryCount = static_cast<uint8_t>(bytes[1] & 0x1F);
    header.SeparatorEntrySize = static_cast<uint8_t>((bytes[2] >> 5) * 2);
    header.SeparatorEntryCount = static_cast<uint8_t>(bytes[2] & 0x1F);
    header.MaxStorageSize = bytes[3];
    return header;
}

// Sizes are halved by integer division, so only even sizes up to 14 survive a round trip; a count
// of 32 would be masked to 0.
std::vector<uint8_t> FieldSeparatorDataHeader::ToVector() const
{
    return {
        static_cast<uint8_t>(((Version & 0x0F) << 4) | (HeaderSize & 0x0F)),
        static_cast<uint8_t>((((FieldEntrySize / 2) & 0x07) << 5) | (FieldEntryCount & 0x1F)),
        static_cast<uint8_t>((((SeparatorEntrySize / 2) & 0x07) << 5) | (SeparatorEntryCount & 0x1F)),
        MaxStorageSize,
    };
}

// Stops at the first failed check. The hex bytes 14 42 21 10 pass: version 1, header size 4, entry
// sizes 4 and 2, storage size 16.
void FieldSeparatorDataHeader::Validate() const
{
    if (Version == 0) {
        throw OrvantaException("FieldSeparator Structure Version value must be greater than 0",
                               "FieldSeparatorDataHeader", 52, "Validate");
    }
    if (HeaderSize != 4) {
        throw OrvantaException("Header size value must be equal to 4", "FieldSeparatorDataHeader", 56, "Validate");
    }
    if (FieldEntrySize != 4) {
        throw OrvantaException("Field entry size value must be equal to 4", "FieldSeparatorDataHeader", 60,
                               "Validate");
    }
    if (SeparatorEntrySize != 2) {
        throw OrvantaException("Separator entry size value must be equal to 2", "FieldSeparatorDataHeader", 64,
                               "Validate");
    }
    if (MaxStorageSize != 16) {
        throw OrvantaException("Max storage size value must be equal to 16", "FieldSeparatorDataHeader", 68,
                               "Validate");
    }
    // A count has five bits on the wire, so 31 is the most ToVector can pack.
    ThrowExceptionForPropertyOutOfRange(std::string("FieldSeparatorDataHeader::FieldEntryCount"), FieldEntryCount,
                                        uint8_t{0}, uint8_t{31});
    ThrowExceptionForPropertyOutOfRange(std::string("FieldSeparatorDataHeader::SeparatorEntryCount"),
                                        SeparatorEntryCount, uint8_t{0}, uint8_t{31});
}

bool FieldSeparatorDataHeader::operator==(FieldSeparatorDataHeader const& other) const
{
    // As in FieldEntry, the byte comparison relies on a struct without padding.
    return std::memcmp(this, &other, sizeof(FieldSeparatorDataHeader)) == 0;
}

bool FieldSeparatorDataHeader::operator!=(FieldSeparatorDataHeader const& other) const
{
    return !(*this == other);
}

} // namespace VelCommon
