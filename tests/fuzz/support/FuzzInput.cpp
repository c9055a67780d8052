/*
 * Reads one fuzz input front to back through a single position, which the larger reads build on U8
 * and Bytes to advance.
 */
#include "support/FuzzInput.h"

#include <algorithm>

namespace VelFuzz {

FuzzInput::FuzzInput(uint8_t const* data, size_t size)
    : data_(data), size_(data == nullptr ? 0 : size)
{
}

uint8_t FuzzInput::U8()
{
    return Empty() ? 0 : data_[position_++];
}

uint16_t FuzzInput::U16()
{
    // Read in its own statement to fix the order: bytes 0x34, 0x12 give 0x1234.
    uint16_t const low = U8();
    return static_cast<uint16_t>(low | (U8() << 8));
}

uint32_t FuzzInput::U32()
{
    uint32_t const low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
}

std::vector<uint8_t> FuzzInput::Bytes(size_t count)
{
    // Keeps position_ within size_, so Remaining cannot wrap.
    size_t const taken = std::min(count, Remaining());
    std::vector<uint8_t> bytes(data_ + position_, data_ + position_ + taken);
    position_ += taken;
    return bytes;
}

std::vector<uint8_t> FuzzInput::Rest()
{
    return Bytes(Remaining());
}

std::vector<uint8_t> FuzzInput::LengthPrefixed(size_t maxLength)
{
    // With length byte 200 and maxLength 100, the other 100 bytes stay for the next read.
    return Bytes(std::min<size_t>(U8(), maxLength));
}

std::string FuzzInput::Text(size_t maxLength)
{
    std::vector<uint8_t> const bytes = LengthPrefixed(maxLength);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace VelFuzz
