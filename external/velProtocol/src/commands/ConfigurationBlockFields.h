#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/ProtocolException.h"

// Shared codec of the configuration blocks whose fields are all one byte in
// memory. Each block lists its fields once (wire byte, first bit, width, text
// label) and decoding, encoding, equality and the text form all follow from
// that list, so they cannot drift apart.
namespace VelProtocol {
namespace ConfigurationBlockFields {

constexpr size_t kBlockSize = 8;

template <class Block>
struct Field {
    uint8_t Block::*member;
    uint8_t wireByte;
    uint8_t firstBit;
    uint8_t bitWidth;
    /// Null for the fields the text form leaves out.
    char const* label;
};

inline uint8_t Mask(uint8_t bitWidth)
{
    return static_cast<uint8_t>((1u << bitWidth) - 1u);
}

// Throws when `data` is shorter than a block, naming the block's own source
// file (which bears the block's name) and the line of its check.
inline void RequireBlockBytes(std::vector<uint8_t> const& data, std::string const& commandName,
                              char const* blockName, int line)
{
    if (data.size() < kBlockSize) {
        throw ProtocolException(ComposeShortReplyMessage(commandName, data.size(), blockName, kBlockSize), blockName,
                                line, "FromVector");
    }
}

template <class Block, size_t N>
Block Decode(Field<Block> const (&fields)[N], std::vector<uint8_t> const& data)
{
    Block block;
    for (Field<Block> const& field : fields) {
        block.*field.member = static_cast<uint8_t>((data[field.wireByte] >> field.firstBit) & Mask(field.bitWidth));
    }
    return block;
}

template <class Block, size_t N>
std::vector<uint8_t> Encode(Field<Block> const (&fields)[N], Block const& block)
{
    std::vector<uint8_t> data(kBlockSize, 0);
    for (Field<Block> const& field : fields) {
        // Only the field's own bits reach the wire.
        uint8_t const bits = static_cast<uint8_t>(block.*field.member & Mask(field.bitWidth));
        data[field.wireByte] = static_cast<uint8_t>(data[field.wireByte] | (bits << field.firstBit));
    }
    return data;
}

template <class Block, size_t N>
std::string AppendText(Field<Block> const (&fields)[N], Block const& block, std::string text)
{
    for (Field<Block> const& field : fields) {
        if (field.label != nullptr) {
            text += field.label;
            text += std::to_string(static_cast<unsigned>(block.*field.member));
            text += "\n";
        }
    }
    return text;
}

template <class Block, size_t N>
bool Equal(Field<Block> const (&fields)[N], Block const& left, Block const& right)
{
    for (Field<Block> const& field : fields) {
        if (left.*field.member != right.*field.member) {
            return false;
        }
    }
    return true;
}

} // namespace ConfigurationBlockFields
} // namespace VelProtocol
