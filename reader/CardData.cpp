#include "CardData.h"

#include <algorithm>

namespace Vel {

std::string CardData::AsString()
{
    return std::string(data.begin(), data.end());
}

uint8_t* CardData::AsByteArray()
{
    return data.data();
}

bool CardData::IsEmpty() const
{
    return bitCount == 0 && std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0; });
}

bool CardData::operator==(CardData const& other) const
{
    // The other record must hold at least as many bytes as this one: a shorter
    // one is never equal, so no byte past its end is read.
    return bitCount == other.bitCount && other.data.size() >= data.size() &&
           std::equal(data.begin(), data.end(), other.data.begin());
}

} // namespace Vel
