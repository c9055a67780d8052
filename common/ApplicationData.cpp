/*
 * Converts between a two-byte wire form and its three fields. The first byte packs the flag and
 * the type, the second is the bit count. Parsing checks only the length, so range checks happen
 * when Validate is called.
 */
#include "ApplicationData.h"

#include <string>

#include "OrvantaException.h"

namespace VelCommon {

ApplicationData ApplicationData::FromVector(std::vector<uint8_t> const& bytes)
{
    if (bytes.size() < WireSize) {
        throw OrvantaException("ApplicationData::FromVector requires at least 2 bytes", "ApplicationData", 13,
                               "FromVector");
    }
    // A first byte of 0x85 gives flag 1 and type 5. 0xFD gives the same fields, and ToVector
    // writes it back as 0x85.
    ApplicationData data{};
    data.EnhanceSecurityFlag = static_cast<uint8_t>((bytes[0] >> 7) & 0x01);
    // Bits 3 to 6 carry nothing.
    data.FieldDefinitionType = static_cast<uint8_t>(bytes[0] & 0x07);
    data.MaxBitCount = bytes[1];
    return data;
}

std::vector<uint8_t> ApplicationData::ToVector() const
{
    return {
        static_cast<uint8_t>(((EnhanceSecurityFlag & 0x01) << 7) | (FieldDefinitionType & 0x07)),
        MaxBitCount,
    };
}

void ApplicationData::Validate() const
{
    // Types 6 and 7 fit the three-bit field, so FromVector accepts them and they are refused only
    // here.
    if (FieldDefinitionType >= 6) {
        throw OrvantaException("Invalid Field Definition Type value was specified", "ApplicationData", 45,
                               "Validate");
    }
    ThrowExceptionForPropertyOutOfRange(std::string("ApplicationData::EnhanceSecurityFlag"), EnhanceSecurityFlag,
                                        uint8_t{0}, uint8_t{1});
}

bool ApplicationData::operator==(ApplicationData const& other) const
{
    return FieldDefinitionType == other.FieldDefinitionType && EnhanceSecurityFlag == other.EnhanceSecurityFlag &&
           MaxBitCount == other.MaxBitCount;
}

bool ApplicationData::operator!=(ApplicationData const& other) const
{
    return !(*this == other);
}

} // namespace VelCommon
