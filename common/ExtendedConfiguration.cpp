/*
 * Converts an extended configuration to and from its 128-byte image. The header comes first and
 * supplies the counts and entry sizes for what follows: the field entries, the separator entries,
 * then the characters of each separator in turn. The application data sits apart in the last two
 * bytes. Reading and writing walk the image with one running position, so both have to visit the
 * parts in the same order.
 */
#include "ExtendedConfiguration.h"

#include <algorithm>

#include "OrvantaException.h"

namespace VelCommon {

namespace {

// Decodes one record from the next sliceSize bytes of the image and advances.
// A slice that runs past the image is handed over empty, so the record fails
// with its own length message and nothing beyond the image is read.
template <typename Record>
Record DecodeSlice(std::vector<uint8_t> const& image, size_t& position, size_t sliceSize)
{
    std::vector<uint8_t> slice;
    // Comparing with the remaining length avoids a sum that could overflow, but relies on position
    // never passing the end. With 128 bytes and position 120, a slice of 12 fails the test because
    // only 8 remain.
    if (sliceSize <= image.size() - position) {
        auto const begin = image.begin() + static_cast<std::ptrdiff_t>(position);
        slice.assign(begin, begin + static_cast<std::ptrdiff_t>(sliceSize));
        position += sliceSize;
    }
    return Record::FromVector(slice);
}

// Writes bytes into the image at position and advances; bytes beyond the image
// are dropped.
void Append(std::vector<uint8_t>& image, size_t& position, std::vector<uint8_t> const& bytes)
{
    for (uint8_t byte : bytes) {
        if (position >= image.size()) {
            return;
        }
        image[position++] = byte;
    }
}

// Limits the count to the array's capacity, so a large count in the image cannot drive the loops
// past FieldEntries. The header itself keeps the count it was read with.
size_t FieldCount(FieldSeparatorDataHeader const& header)
{
    return std::min<size_t>(header.FieldEntryCount, ExtendedConfiguration::MaxFieldEntries);
}

size_t SeparatorCount(FieldSeparatorDataHeader const& header)
{
    return std::min<size_t>(header.SeparatorEntryCount, ExtendedConfiguration::MaxSeparatorEntries);
}

size_t CharacterCount(SeparatorEntry const& entry)
{
    return std::min<size_t>(entry.VirtualCharacterCount, SeparatorEntry::MaxCharacters);
}

} // namespace

ExtendedConfiguration ExtendedConfiguration::FromVector(std::vector<uint8_t> const& bytes)
{
    if (bytes.size() < ImageSize) {
        throw OrvantaException("ExtendedConfiguration::FromVector requires at least 128 bytes",
                               "ExtendedConfiguration", 14, "FromVector");
    }
    ExtendedConfiguration config{};
    config.Header = FieldSeparatorDataHeader::FromVector(bytes);

    size_t position = FieldSeparatorDataHeader::WireSize;
    size_t const fieldCount = FieldCount(config.Header);
    for (size_t i = 0; i < fieldCount; ++i) {
        config.FieldEntries[i] = DecodeSlice<FieldEntry>(bytes, position, config.Header.FieldEntrySize);
    }
    size_t const separatorCount = SeparatorCount(config.Header);
    for (size_t i = 0; i < separatorCount; ++i) {
        config.SeparatorEntries[i] = DecodeSlice<SeparatorEntry>(bytes, position, config.Header.SeparatorEntrySize);
    }
    // Needs a second pass because the characters follow the last separator entry, and their number
    // and size are known only from the decoded entries. Two separators with 2 and 1 characters are
    // laid out as entry, entry, two characters, one character.
    for (size_t i = 0; i < separatorCount; ++i) {
        SeparatorEntry& entry = config.SeparatorEntries[i];
        size_t const characterCount = CharacterCount(entry);
        for (size_t j = 0; j < characterCount; ++j) {
            entry.characters[j] = DecodeSlice<SeparatorCharacter>(bytes, position, entry.CharacterSize);
        }
    }
    config.AppData = ApplicationData::FromVector(std::vector<uint8_t>(bytes.end() - 2, bytes.end()));
    return config;
}

std::vector<uint8_t> ExtendedConfiguration::ToVector() const
{
    // Bytes that no part writes keep the value 0xFF.
    std::vector<uint8_t> image(ImageSize, 0xFF);
    size_t position = 0;
    Append(image, position, Header.ToVector());
    size_t const fieldCount = FieldCount(Header);
    for (size_t i = 0; i < fieldCount; ++i) {
        Append(image, position, FieldEntries[i].ToVector());
    }
    size_t const separatorCount = SeparatorCount(Header);
    for (size_t i = 0; i < separatorCount; ++i) {
        Append(image, position, SeparatorEntries[i].ToVector());
    }
    for (size_t i = 0; i < separatorCount; ++i) {
        SeparatorEntry const& entry = SeparatorEntries[i];
        size_t const characterCount = CharacterCount(entry);
        for (size_t j = 0; j < characterCount; ++j) {
            // The width of a character is stored in its separator entry, so it has to be passed
            // along.
            Append(image, position, entry.characters[j].ToVector(entry.CharacterSize));
        }
    }
    std::vector<uint8_t> const application = AppData.ToVector();
    // Written last and at a fixed place, so it overrides any entry bytes that reached this far.
    image[ImageSize - 2] = application[0];
    image[ImageSize - 1] = application[1];
    return image;
}

bool ExtendedConfiguration::operator==(ExtendedConfiguration const& other) const
{
    if (Header != other.Header || AppData != other.AppData) {
        return false;
    }
    // The headers are equal at this point, so one count holds for both sides. Array slots beyond
    // the count are ignored and cannot make two configurations differ.
    size_t const fieldCount = FieldCount(Header);
    for (size_t i = 0; i < fieldCount; ++i) {
        if (FieldEntries[i] != other.FieldEntries[i]) {
            return false;
        }
    }
    size_t const separatorCount = SeparatorCount(Header);
    for (size_t i = 0; i < separatorCount; ++i) {
        if (SeparatorEntries[i] != other.SeparatorEntries[i]) {
            return false;
        }
    }
    return true;
}

bool ExtendedConfiguration::operator!=(ExtendedConfiguration const& other) const
{
    return !(*this == other);
}

} // namespace VelCommon
