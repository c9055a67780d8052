/*
 * Converts card types between string members and a fixed-width record, cutting long names to fit,
 * so only names shorter than their field survive the round trip whole.
 */
#include "CardType.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace VelCommon {

namespace {

template <size_t N>
std::string BoundedText(char const (&field)[N])
{
    // A field filled to its last character needs no zero, since the count stops at N.
    size_t length = 0;
    while (length < N && field[length] != '\0') {
        ++length;
    }
    return std::string(field, length);
}

template <size_t N>
void CopyText(char (&field)[N], std::string const& text)
{
    // One character is reserved for the zero: an 8-character field keeps "ABCDEFG" of "ABCDEFGHI".
    size_t const length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

} // namespace

CardType::CardType(uint16_t code, std::string name, std::string enumName, uint8_t securityClass, uint8_t technology)
    : code_(code)
    , name_(std::move(name))
    , enumName_(std::move(enumName))
    , securityClass_(securityClass)
    , technology_(technology)
{
}

CardType::CardType(CardTypeStruct const& record)
    : code_(record.code)
    , name_(BoundedText(record.name))
    , enumName_(BoundedText(record.enumName))
    , securityClass_(record.securityClass)
    , technology_(record.technology)
{
}

CardTypeStruct CardType::ToCardTypeStruct() const
{
    // Zeroing first leaves no stray bytes behind short names.
    CardTypeStruct record{};
    record.code = code_;
    CopyText(record.name, name_);
    CopyText(record.enumName, enumName_);
    record.securityClass = securityClass_;
    record.technology = technology_;
    return record;
}

} // namespace VelCommon
