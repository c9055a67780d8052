#pragma once

#include <cstdint>
#include <string>

#include "CardTypeStruct.h"

namespace VelCommon {

/// One card type of the card type catalogue as a value: its 16-bit code, display
/// name, identifier-style enum name, security class and technology.
///
/// Technology: 0 only for "OFF", 1 Bluetooth and mobile credentials, 2 high
/// frequency, 3 low frequency, 4 both. Security class: 0 only for "OFF",
/// otherwise 1, 2 or 3.
class CardType {
public:
    CardType(uint16_t code, std::string name, std::string enumName, uint8_t securityClass, uint8_t technology);
    /// Reads the two texts up to their NUL, never past their arrays.
    explicit CardType(CardTypeStruct const& record);

    uint16_t GetCode() const { return code_; }
    std::string const& GetName() const { return name_; }
    std::string const& GetEnumName() const { return enumName_; }
    uint8_t GetSecurityClass() const { return securityClass_; }
    uint8_t GetTechnology() const { return technology_; }

    /// The fixed-size form: zero-filled, the display name cut at 127 and the enum
    /// name at 63 characters, each followed by a NUL.
    CardTypeStruct ToCardTypeStruct() const;

private:
    uint16_t code_;
    std::string name_;
    std::string enumName_;
    uint8_t securityClass_;
    uint8_t technology_;
};

} // namespace VelCommon
