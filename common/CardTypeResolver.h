#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CardType.h"

namespace VelCommon {

/// The catalogue of the card type codes the library knows, and the questions the
/// library asks of it.
///
/// A code's bits 8 to 15 and 0 to 3 name a family, bits 4 to 7 the variant in
/// the family; a code with variant 0 that is no catalogue row stands for its
/// whole family. The catalogue is built on first use (safe when first used from
/// several threads at once), never changes afterwards and lives until process
/// exit; every operation may be called from any thread.
class CardTypeResolver {
public:
    /// The card types that a code reported by a reader stands for: the family of
    /// an ambiguous code, the family of a variant-0 code that shares it with
    /// other rows, or the code's own row. Throws OrvantaException for a code that
    /// is not tracked (an ambiguous code with no family included).
    static std::vector<CardType> ResolveSupportedCardType(uint16_t code);
    /// The single card type of a configured code, or none for an unknown code.
    /// Throws OrvantaException for an ambiguous code.
    static std::optional<CardType> ResolveConfiguredCardType(uint16_t code);
    /// Every row whose code equals the given one after masking both with 0xFF0F,
    /// in ascending code order.
    static std::vector<CardType> ListCardTypeFamily(uint16_t code);
    /// True for a code other than 0 whose variant bits are 0 and that is no row.
    static bool IsAmbiguousCardType(uint16_t code);
    /// Look-ups by display name or enum name, ignoring ASCII case.
    static std::optional<CardType> FindCardTypeByName(std::string const& name);
    static std::optional<CardType> FindCardTypeByEnumName(std::string const& name);
    /// All rows in catalogue order.
    static std::vector<CardType> GetAllCardTypes();
    static size_t GetCardTypeCount();
    /// 0x0302, as text "02.03.00".
    static uint16_t GetCardTypeTableVersion();
    static std::string GetCardTypeTableVersionText();
};

} // namespace VelCommon
