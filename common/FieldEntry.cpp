/*
 * Converts a field entry between its 4-byte wire form and separate members. FromVector unpacks bit
 * fields from the first two bytes and copies the other two; ToVector packs them back in the same
 * layout. Validate is a separate step that neither conversion calls.
 */
#include "FieldEntry.h"

#include <cstring>
#include <string>

#include "OrvantaException.h"

namespace VelCommon {

FieldEntry FieldEntry::FromVector(std::vector<uint8_t> const& bytes)
{
    // A longer input is accepted; only its first four bytes are read.
    if (bytes.size() < WireSize) {
        throw OrvantaException("FieldEntry::FromVector requires at least 4 bytes", "FieldEntry", 13, "FromVector");
    }
    FieldEntry entry{};
    // From the top bit down, the first byte holds fields of 1, 2 and 5 bits: 0xA5 gives FieldValid
    // 1, ConversionType 1 and FixedFieldOutputLength 5.
    entry.FieldValid = static_cast<uint8_t>((bytes[0] >> 7) & 0x01);
    entry.ConversionType = static_cast<uint8_t>((bytes[0] >> 5) & 0x03);
    entry.FixedFieldOutputLength = static_cast<uint8_t>(bytes[0] & 0x1F);
    entry.ReverseBits = static_cast<uint8_t>((bytes[1] >> 7) & 0x01);
    entry.ReverseBytes = static_cast<uint8_t>((bytes[1] >> 6) & 0x01);
    entry.FiveBMS = static_cast<uint8_t>((bytes[1] >> 5) & 0x01);
    entry.InvertBits = static_cast<uint8_t>((bytes[1] >> 4) & 0x01);
    entry.ReverseAllBytes = static_cast<uint8_t>((bytes[1] >> 3) & 0x01);
    // Bit 2 of the second byte carries nothing.
    entry.UseHash = static_cast<uint8_t>((bytes[1] >> 1) & 0x01);
    entry.LowBitFlag = static_cast<uint8_t>(bytes[1] & 0x01);
    entry.StartingBitPosition = bytes[2];
    entry.BitCountOfField = bytes[3];
    return entry;
}

// Masks each bit field to its width, so a FixedFieldOutputLength of 32 would be packed as 0. Bit 2
// of the second byte comes out as 0: 0x86 read and written again is 0x82.
std::vector<uint8_t> FieldEntry::ToVector() const
{
    return {
        static_cast<uint8_t>(((FieldValid & 0x01) << 7) | ((ConversionType & 0x03) << 5) |
                             (FixedFieldOutputLength & 0x1F)),
        static_cast<uint8_t>(((ReverseBits & 0x01) << 7) | ((ReverseBytes & 0x01) << 6) | ((FiveBMS & 0x01) << 5) |
                             ((InvertBits & 0x01) << 4) | ((ReverseAllBytes & 0x01) << 3) | ((UseHash & 0x01) << 1) |
                             (LowBitFlag & 0x01)),
        StartingBitPosition,
        BitCountOfField,
    };
}

// The limits match the widths ToVector packs, so a value that passes its check here is not cut by
// the masks.
void FieldEntry::Validate() const
{
    auto flag = [](char const* name, uint8_t value) {
        ThrowExceptionForPropertyOutOfRange(std::string("FieldEntry::") + name, value, uint8_t{0}, uint8_t{1});
    };
    flag("FieldValid", FieldValid);
    ThrowExceptionForPropertyOutOfRange(std::string("FieldEntry::FixedFieldOutputLength"), FixedFieldOutputLength,
                                        uint8_t{0}, uint8_t{31});
    flag("ReverseBits", ReverseBits);
    flag("ReverseBytes", ReverseBytes);
    flag("FiveBMS", FiveBMS);
    flag("InvertBits", InvertBits);
    flag("ReverseAllBytes", ReverseAllBytes);
    flag("UseHash", UseHash);
    if (ConversionType >= 4) {
        throw OrvantaException("Invalid Conversion Type value was specified", "FieldEntry", 82, "Validate");
    }
}

bool FieldEntry::operator==(FieldEntry const& other) const
{
    // Compares raw bytes, which needs a struct without padding: padding bytes could differ between
    // equal entries.
    return std::memcmp(this, &other, sizeof(FieldEntry)) == 0;
}

bool FieldEntry::operator!=(FieldEntry const& other) const
{
    return !(*this == other);
}

} // namespace VelCommon
