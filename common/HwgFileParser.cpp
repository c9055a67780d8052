/*
 * Turns reader configurations into a line-based text file and back. Both directions walk
 * HwgPropertyMapping::propertyMappings in table order, so that is also the order of the property
 * lines in the file. The writer builds the whole text in memory, adds a CRC-32 if asked, and then
 * hands it to TextFile::Replace. The reader checks the first line, then the CRC if an end marker
 * is present, rewinds, and extracts one configuration after another from a single LineReader,
 * whose position is the state the extracting functions share.
 */
#include "common/HwgFileParser.h"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "OrvantaException.h"
#include "common/HwgPropertyMapping.h"
#include "common/StringUtils.h"
#include "common/TextFile.h"

namespace VelCommon {

namespace {

constexpr std::string_view Header = "/--- Calvex and OEM Reader Configuration Template File ---";
constexpr std::string_view EndMarker = "/--- iEndOfHwgFile";
// The text of EndMarker without its leading "/--- ", so the check line itself is not taken for the
// marker line.
constexpr std::string_view CheckKey = "iEndOfHwgFile";
constexpr std::string_view NextConfig = "##NEXTCONFIG##";
constexpr std::string_view BeginBlock = "BEGIN sFldSepData";
constexpr std::string_view EndBlock = "END sFldSepData";
constexpr size_t ImageSize = 128;

bool Contains(std::string_view line, std::string_view text)
{
    return line.find(text) != std::string_view::npos;
}

// A reader text that holds one of the format's own markers would be taken for
// that marker when the file is read (a tampered check, a configuration cut
// short), so such a file is refused before anything is written.
std::string WrittenText(std::string_view field, std::string_view value)
{
    std::string cleaned = TextFile::ReplaceControlCharacters(value);
    for (std::string_view const marker : {Header, EndMarker, NextConfig, BeginBlock, EndBlock}) {
        if (Contains(cleaned, marker)) {
            throw OrvantaException(fmt::format("{} must not contain the HWG file marker \"{}\": the file could not be "
                                               "read back",
                                               field, marker),
                                   "HwgFileParser", 319, "WriteConfigurationToHwgFile");
        }
    }
    return cleaned;
}

void AppendLine(std::string& text, std::string_view line)
{
    text.append(line);
    text.push_back('\n');
}

// Formats the half-open range from begin to end: bytes 0x14 and 0x42 give "14.42". The caller
// keeps end within the image.
std::string HexBytes(std::vector<uint8_t> const& image, size_t begin, size_t end)
{
    std::string line;
    for (size_t i = begin; i < end; ++i) {
        if (i != begin) {
            line.push_back('.');
        }
        line += fmt::format("{:02X}", image[i]);
    }
    return line;
}

// Writes the named groups as key, equals sign, value and comment. The unnamed group is skipped
// here, as its lines come after the extended block.
void AppendPropertySection(std::string& text, ReaderConfiguration const& configuration)
{
    // This blank line is the one NextConfigurationFollows consumes unread after a NextConfig
    // separator.
    AppendLine(text, "");
    for (PropertyMappingGroup const& group : HwgPropertyMapping::propertyMappings) {
        if (group.name.empty()) {
            continue;
        }
        AppendLine(text, "/ " + group.name);
        for (PropertyMapping const& property : group.properties) {
            AppendLine(text, property.key + " = " + property.getter(configuration) + "     / " + property.comment);
        }
        AppendLine(text, "");
    }
}

// These lines have a colon after the key, which extractPropertyValue accepts as well as the equals
// sign. A table without an unnamed group adds nothing.
void AppendUnnamedGroup(std::string& text, ReaderConfiguration const& configuration)
{
    auto const unnamed = std::find_if(HwgPropertyMapping::propertyMappings.begin(),
                                      HwgPropertyMapping::propertyMappings.end(),
                                      [](PropertyMappingGroup const& group) { return group.name.empty(); });
    if (unnamed == HwgPropertyMapping::propertyMappings.end()) {
        return;
    }
    for (PropertyMapping const& property : unnamed->properties) {
        AppendLine(text, property.key + ": " + property.getter(configuration) + " / " + property.comment);
    }
}

void AppendExtendedBlock(std::string& text, ExtendedConfiguration const& extended)
{
    std::vector<uint8_t> image = extended.ToVector();
    // Every byte of the image is written once: entry lines stop at its end
    // whatever counts the header claims, and nothing past byte 127 is written.
    if (image.size() > ImageSize) {
        image.resize(ImageSize);
    }
    size_t const size = image.size();

    AppendLine(text, "/ Note: DO NOT change the name \"sFldSepData\"!");
    AppendLine(text, "/ Comment and Blank Lines between data bytes are optional.");
    AppendLine(text, "/ ASCII Hex data bytes may be separated by Comma, Period, Space or Tab.");
    AppendLine(text, "");
    AppendLine(text, BeginBlock);
    AppendLine(text, "");

    // The next byte to write; it moves on through header, field entries, separator entries and
    // remaining data. With 2 field entries and 1 separator entry it goes 4, 12, 14, leaving 114
    // bytes of a 128-byte image for the data lines.
    size_t position = std::min<size_t>(4, size);
    AppendLine(text, "/ FldSepHdr[2] = ");
    AppendLine(text, HexBytes(image, 0, position));

    auto appendEntries = [&](char const* label, unsigned count, size_t entrySize) {
        AppendLine(text, "");
        AppendLine(text, label);
        // Stopping at size matters for large counts: 31 field entries of 4 bytes after the header
        // end at byte 128, so the separator entries have no bytes left.
        for (unsigned i = 0; i < count && position < size; ++i) {
            size_t const end = std::min(position + entrySize, size);
            AppendLine(text, HexBytes(image, position, end));
            position = end;
        }
    };
    appendEntries("/ FldDefs[][4] = ", extended.Header.FieldEntryCount, 4);
    appendEntries("/ SepDefs[][2] = ", extended.Header.SeparatorEntryCount, 2);

    AppendLine(text, "");
    AppendLine(text, "/ SepData[] = ");
    // Writes what the entries left over, 8 bytes a line: 114 bytes make 14 full lines and one of
    // 2. No data line appears if the entries used up the image.
    while (position < size) {
        size_t const end = std::min(position + 8, size);
        std::string line = HexBytes(image, position, end);
        if (end == size) {
            line.push_back('.');
        }
        AppendLine(text, line);
        position = end;
    }

    AppendLine(text, "");
    AppendLine(text, EndBlock);
}

std::vector<uint8_t> BytesOf(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

void validateFileSize(std::string const& path)
{
    switch (TextFile::Inspect(path)) {
    case TextFile::Status::TooLarge:
        throw OrvantaException("File size is too large to be a valid HWG file: " + path, "HwgFileParser", 134,
                               "validateFileSize");
    case TextFile::Status::NotRegular:
        throw OrvantaException("Not a regular file, cannot be a valid HWG file: " + path, "HwgFileParser", 137,
                               "validateFileSize");
    default:
        break;
    }
}

std::string LoadFile(std::string const& path)
{
    validateFileSize(path);
    // Read reports a status of its own, and size and type are handled again below, since the file
    // may change between the two calls.
    TextFile::ReadResult result = TextFile::Read(path);
    switch (result.status) {
    case TextFile::Status::Ok:
        break;
    case TextFile::Status::TooLarge:
        throw OrvantaException("File size is too large to be a valid HWG file: " + path, "HwgFileParser", 152,
                               "ReadConfigurationFromHwgFile");
    case TextFile::Status::NotRegular:
        throw OrvantaException("Not a regular file, cannot be a valid HWG file: " + path, "HwgFileParser", 155,
                               "ReadConfigurationFromHwgFile");
    case TextFile::Status::OpenFailed:
        throw OrvantaException("Failed to open HWG file: " + path, "HwgFileParser", 158,
                               "ReadConfigurationFromHwgFile");
    case TextFile::Status::ReadFailed:
        throw OrvantaException("Failed to read HWG file: " + path, "HwgFileParser", 161,
                               "ReadConfigurationFromHwgFile");
    }
    // Moved explicitly, because a member of a local object would otherwise be copied on return.
    return std::move(result.content);
}

struct CrcLine {
    std::string coveredText;
    std::string value;
};

// Collects the lines up to the end marker, then takes the CRC from the line after it. Needs the
// reader at the start of the file, as the covered text begins with the header line.
CrcLine extractCrcValueFromFile(TextFile::LineReader& lines)
{
    CrcLine crc;
    std::string_view line;
    while (lines.Next(line)) {
        if (Contains(line, EndMarker)) {
            // A marker line with a blank after the marker is left out of the
            // covered text; files in the field were checked that way.
            std::string withBlank(EndMarker);
            withBlank.push_back(' ');
            if (!Contains(line, withBlank)) {
                crc.coveredText.append(line);
                crc.coveredText.push_back('\n');
            }
            break;
        }
        crc.coveredText.append(line);
        // Each line gets a line feed back, as AppendLine wrote it, so that the checksum runs over
        // the same bytes.
        crc.coveredText.push_back('\n');
    }
    if (!lines.Next(line)) {
        throw OrvantaException("Failed to read CRC line from HWG file", "HwgFileParser", 192,
                               "extractCrcValueFromFile");
    }
    std::vector<std::string> const pieces = StringUtils::Split(line, " = ");
    if (pieces.size() != 2) {
        throw OrvantaException("Invalid CRC line format in HWG file: " + std::string(line), "HwgFileParser", 197,
                               "extractCrcValueFromFile");
    }
    crc.value = StringUtils::Trim(pieces[1]);
    return crc;
}

// Cuts the comment off first, as comments may hold separators too ("0= off, 1 = on"). The line
// "iIDBitCnt = 16 / if bStripFac" gives "16"; a line without a comment is used whole.
std::string extractPropertyValue(std::string_view line)
{
    std::string_view part = line.substr(0, line.find("/ "));
    size_t const separator = part.find_first_of("=:\t");
    if (separator == std::string_view::npos) {
        throw OrvantaException("Invalid property line format in HWG file: " + std::string(line), "HwgFileParser",
                               209, "extractPropertyValue");
    }
    return StringUtils::Trim(part.substr(separator + 1));
}

// Called with the BEGIN line already read; consumes lines through the END line or to the end of
// the input. Blank lines and lines starting with "/ " are skipped, and the others are split at
// periods into hex bytes.
ExtendedConfiguration ExtractExtendedConfiguration(TextFile::LineReader& lines)
{
    std::vector<uint8_t> bytes;
    std::string_view line;
    while (lines.Next(line) && !StringUtils::StartsWith(line, EndBlock)) {
        std::string const trimmed = StringUtils::Trim(line);
        if (trimmed.empty() || StringUtils::StartsWith(trimmed, "/ ")) {
            continue;
        }
        for (std::string const& piece : StringUtils::Split(trimmed, ".")) {
            bytes.push_back(static_cast<uint8_t>(StringUtils::ParseInt(piece, 16)));
        }
    }
    if (bytes.size() != ImageSize) {
        throw OrvantaException(fmt::format("Invalid extended configuration data size in HWG file: expected {} bytes, "
                                           "got {} bytes",
                                           ImageSize, bytes.size()),
                               "HwgFileParser", 229, "ExtractExtendedConfiguration");
    }
    return ExtendedConfiguration::FromVector(bytes);
}

[[noreturn]] void ThrowMissingProperty(std::string const& key)
{
    throw OrvantaException(fmt::format("Missing property {} in HWG file", key), "HwgFileParser", 239,
                           "extractNextConfiguration");
}

// Looks for each property from where the last one was found and never goes back, so the lines must
// come in table order. Lines that match nothing, such as group titles, are skipped.
HwgFileParser::ConfigurationPair extractNextConfiguration(TextFile::LineReader& lines)
{
    ReaderConfiguration configuration{};
    ExtendedConfiguration extended{};
    std::string_view line;
    for (PropertyMappingGroup const& group : HwgPropertyMapping::propertyMappings) {
        for (PropertyMapping const& property : group.properties) {
            for (;;) {
                if (!lines.Next(line)) {
                    if (group.name.empty()) {
                        break; // card type and priority may be absent: they stay zero
                    }
                    ThrowMissingProperty(property.key);
                }
                // Reaching the separator means the property is not in this configuration; going on
                // would take it from the next one. This applies to card type and priority too.
                if (Contains(line, NextConfig)) {
                    ThrowMissingProperty(property.key);
                }
                // A prefix match: a new key must not be the beginning of a line that comes earlier
                // in the searched stretch. Titles start with "/ ", so a group named like its key
                // does not match.
                if (StringUtils::StartsWith(line, property.key)) {
                    property.setter(configuration, extractPropertyValue(line));
                    break;
                }
                // In written files the block follows the named groups, so it is met while CardType
                // is being looked for. Without a block, extended keeps its initial value.
                if (StringUtils::StartsWith(line, BeginBlock)) {
                    extended = ExtractExtendedConfiguration(lines);
                }
            }
        }
    }
    return {configuration, extended};
}

// Decides whether another configuration starts here, consuming the lines it looks at. The header
// line opens the first configuration; after that a separator has to follow at once.
bool NextConfigurationFollows(TextFile::LineReader& lines)
{
    std::string_view line;
    if (!lines.Next(line)) {
        return false;
    }
    if (Contains(line, Header)) {
        return true;
    }
    if (Contains(line, NextConfig)) {
        // The line after the separator is consumed unread.
        return lines.Next(line) && !Contains(line, EndMarker);
    }
    return false;
}

} // namespace

// Table-driven CRC-32 with an all-ones start and an inverted result: the ASCII text 123456789
// gives CBF43926, empty input 00000000.
std::string CalculateCrc32Hex(std::vector<uint8_t> const& bytes)
{
    uint32_t crc = 0xFFFFFFFFU;
    for (uint8_t const byte : bytes) {
        crc = Crc32Table[(crc ^ byte) & 0xFFU] ^ (crc >> 8);
    }
    return StringUtils::ToHexString(~crc, 8);
}

void HwgFileParser::WriteConfigurationToHwgFile(std::vector<ReaderConfiguration> const& configurations,
                                                std::vector<ExtendedConfiguration> const& extendedConfigurations,
                                                std::string const& path, HwgFileWriteOptions const& options)
{
    if (configurations.size() != extendedConfigurations.size()) {
        throw OrvantaException("The number of configurations and extended configurations must be the same.",
                               "HwgFileParser", 305, "WriteConfigurationToHwgFile");
    }

    std::string const libraryVersion = WrittenText("LibraryVersion", options.LibraryVersion);
    std::string const deviceFirmwareVersion = WrittenText("DeviceFirmwareVersion", options.DeviceFirmwareVersion);

    std::string text;
    AppendLine(text, Header);
    AppendLine(text, "LibraryVersion = " + libraryVersion);
    AppendLine(text, "DeviceFirmwareVersion = " + deviceFirmwareVersion);

    // The unnamed group and the separators are written only for several configurations. With a
    // single one, the reader runs to the end of the file looking for CardType and leaves card type
    // and priority at zero.
    bool const several = configurations.size() > 1;
    for (size_t i = 0; i < configurations.size(); ++i) {
        AppendPropertySection(text, configurations[i]);
        AppendExtendedBlock(text, extendedConfigurations[i]);
        if (several) {
            AppendUnnamedGroup(text, configurations[i]);
            AppendLine(text, NextConfig);
        }
    }

    if (options.WriteCrc) {
        AppendLine(text, EndMarker);
        // Calculated once the marker line and its line feed are in the text, because
        // extractCrcValueFromFile counts that line in. The check line itself is not covered.
        std::string const crc = CalculateCrc32Hex(BytesOf(text));
        text.append(CheckKey);
        text.append(" = ");
        text.append(crc);
    }

    // The property getters and marker checks, which may throw, have run by now, before the path is
    // touched.
    if (auto const failure = TextFile::Replace(path, text, TextFile::Access::Default)) {
        if (failure->step == TextFile::WriteStep::Open) {
            throw OrvantaException("Failed to open HWG file for writing: " + path, "HwgFileParser", 334,
                                   "WriteConfigurationToHwgFile");
        }
        throw OrvantaException(fmt::format("Failed to write HWG file: {} ({})", path, TextFile::Describe(*failure)),
                               "HwgFileParser", 337, "WriteConfigurationToHwgFile");
    }
}

std::vector<HwgFileParser::ConfigurationPair> HwgFileParser::ReadConfigurationFromHwgFile(std::string const& path)
{
    std::string const content = LoadFile(path);
    TextFile::LineReader lines(content);

    std::string_view line;
    if (!lines.Next(line) || StringUtils::Trim(line) != Header) {
        throw OrvantaException("Invalid HWG file header: " + path, "HwgFileParser", 349,
                               "ReadConfigurationFromHwgFile");
    }

    // The check line is optional (see WriteCrc), so it is looked for only when the marker is
    // present. The rewind is needed because the CRC covers the header line just read.
    if (Contains(content, EndMarker)) {
        lines.Rewind();
        CrcLine const crc = extractCrcValueFromFile(lines);
        if (crc.value != CalculateCrc32Hex(BytesOf(crc.coveredText))) {
            throw OrvantaException("HWG file has been tampered: " + path, "HwgFileParser", 357,
                                   "ReadConfigurationFromHwgFile");
        }
    }

    // Back to the header line, which NextConfigurationFollows must see to accept the first
    // configuration.
    lines.Rewind();
    std::vector<ConfigurationPair> configurations;
    while (NextConfigurationFollows(lines)) {
        configurations.push_back(extractNextConfiguration(lines));
    }
    return configurations;
}

} // namespace VelCommon
