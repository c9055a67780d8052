/*
 * Writes a reader's BLE configuration as a marked-up text file and reads it back. The writer
 * builds the whole text in memory, optionally ends it with a CRC line, and then hands it to
 * TextFile::Replace. The reader loads the file, checks the header, verifies the CRC if the end
 * marker is present, finds the section type and parses its hex bytes. These reading passes share
 * one LineReader, which is rewound between them because each leaves it partway through the text.
 * Both directions build their section markers with the same helpers, so the two sides stay in
 * step.
 */
#include "common/BleHwgFileParser.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "OrvantaException.h"
#include "common/HwgFileParser.h"
#include "common/StringUtils.h"
#include "common/TextFile.h"

namespace VelCommon {

namespace {

constexpr std::string_view Header = "/--- Calvex and OEM Reader Configuration Template File ---";
// The CRC line also contains iEndOfHwgFile but lacks the leading "/--- ", so a search for this
// marker does not match it.
constexpr std::string_view EndMarker = "/--- iEndOfHwgFile";
constexpr size_t BytesPerLine = 8;

bool Contains(std::string_view line, std::string_view text)
{
    return line.find(text) != std::string_view::npos;
}

void AppendLine(std::string& text, std::string_view line)
{
    text.append(line);
    text.push_back('\n');
}

// The digit tells the sections apart: 1 for Data, 2 for Key. The BEGIN prefix matters because the
// note and the array comment also mention the section by name or digit, and the reader searches
// for markers anywhere in a line.
std::string BeginText(char digit)
{
    return std::string("BEGIN sFldBleData") + digit;
}

std::string EndText(char digit)
{
    return std::string("END sFldBleData") + digit;
}

// A version text that holds one of the format's own markers would be taken for
// that marker when the file is read (another section type, data starting or
// ending early, a tampered check), so such a file is refused before anything
// is written.
std::string WrittenText(std::string_view field, std::string_view value)
{
    // The markers are searched for in the cleaned text because that is what reaches the file;
    // replacement could change whether a marker appears.
    std::string cleaned = TextFile::ReplaceControlCharacters(value);
    std::string const markers[] = {std::string(Header), BeginText('1'), BeginText('2'), EndText('1'), EndText('2'),
                                   std::string(EndMarker)};
    for (std::string const& marker : markers) {
        if (Contains(cleaned, marker)) {
            throw OrvantaException(fmt::format("{} must not contain the BLE HWG file marker \"{}\": the file could not "
                                               "be read back",
                                               field, marker),
                                   "BleHwgFileParser", 181, "WriteBleConfigurationToBleHwgFile");
        }
    }
    return cleaned;
}

std::vector<uint8_t> BytesOf(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// An existing file that is too large is refused in both directions, so the writer does not replace
// it. A path that is not a regular file is refused only for reading. Any other status passes,
// which leaves a missing file to be reported by the read or created by the write.
void validateFileSize(std::string const& path, bool forReading)
{
    switch (TextFile::Inspect(path)) {
    case TextFile::Status::TooLarge:
        throw OrvantaException("File size is too large to be a valid BLE HWG file: " + path, "BleHwgFileParser", 53,
                               "validateFileSize");
    case TextFile::Status::NotRegular:
        if (forReading) {
            throw OrvantaException("Not a regular file, cannot be a valid BLE HWG file: " + path, "BleHwgFileParser",
                                   57, "validateFileSize");
        }
        break;
    default:
        break;
    }
}

std::string LoadFile(std::string const& path)
{
    validateFileSize(path, true);
    TextFile::ReadResult result = TextFile::Read(path);
    // The status is examined again although the path was just inspected, since the file can change
    // between the two calls and opening or reading can fail on its own.
    switch (result.status) {
    case TextFile::Status::Ok:
        break;
    case TextFile::Status::TooLarge:
        throw OrvantaException("File size is too large to be a valid BLE HWG file: " + path, "BleHwgFileParser", 74,
                               "ReadBleConfigurationFromBleHwgFile");
    case TextFile::Status::NotRegular:
        throw OrvantaException("Not a regular file, cannot be a valid BLE HWG file: " + path, "BleHwgFileParser", 77,
                               "ReadBleConfigurationFromBleHwgFile");
    case TextFile::Status::OpenFailed:
        throw OrvantaException("Failed to open BLE HWG file: " + path, "BleHwgFileParser", 80,
                               "ReadBleConfigurationFromBleHwgFile");
    case TextFile::Status::ReadFailed:
        throw OrvantaException("Failed to read BLE HWG file: " + path, "BleHwgFileParser", 83,
                               "ReadBleConfigurationFromBleHwgFile");
    }
    // The content is a member of a local object, so a plain return would copy it; the move avoids
    // that.
    return std::move(result.content);
}

struct CrcLine {
    std::string coveredText;
    std::string value;
};

// Collects the text the CRC covers and the CRC written after it. The caller must rewind first, as
// the sum starts at the header line.
CrcLine extractCrcValueFromFile(TextFile::LineReader& lines)
{
    CrcLine crc;
    std::string_view line;
    while (lines.Next(line)) {
        // The line is added before the marker test, so the end marker line and its newline belong
        // to the covered text, just as the writer computes it.
        crc.coveredText.append(line);
        crc.coveredText.push_back('\n');
        if (Contains(line, EndMarker)) {
            break;
        }
    }
    // The CRC has to be on the line directly after the end marker. This also fails when the loop
    // ran out of lines without meeting the marker.
    if (!lines.Next(line)) {
        throw OrvantaException("Failed to read CRC line from BLE HWG file", "BleHwgFileParser", 106,
                               "extractCrcValueFromFile");
    }
    // A line such as "iEndOfHwgFile=89ABCDEF" splits into a name and the value "89ABCDEF". Only
    // the number of pieces is checked, not the name, and a value containing another equals sign is
    // refused.
    std::vector<std::string> const pieces = StringUtils::Split(line, "=");
    if (pieces.size() != 2) {
        throw OrvantaException("Invalid CRC line format in BLE HWG file: " + std::string(line), "BleHwgFileParser",
                               111, "extractCrcValueFromFile");
    }
    crc.value = StringUtils::Trim(pieces[1]);
    return crc;
}

// The first BEGIN line in the file decides the type, even if a section of the other type follows.
// The reader is left just past that line.
char detectBleDataType(TextFile::LineReader& lines)
{
    std::string_view line;
    while (lines.Next(line)) {
        if (Contains(line, BeginText('1'))) {
            return '1';
        }
        if (Contains(line, BeginText('2'))) {
            return '2';
        }
    }
    throw OrvantaException("Could not determine BLE data type from HWG file", "BleHwgFileParser", 129,
                           "detectBleDataType");
}

// Searches for the BEGIN line itself, so the lines must be rewound after detection has consumed
// it. An empty section gives an empty vector, whereas a missing BEGIN line throws.
std::vector<uint8_t> extractBleData(TextFile::LineReader& lines, char digit)
{
    std::string const begin = BeginText(digit);
    std::string const end = EndText(digit);
    std::string_view line;
    bool found = false;
    while (lines.Next(line)) {
        if (Contains(line, begin)) {
            found = true;
            break;
        }
    }
    if (!found) {
        throw OrvantaException("Could not find BLE data section BEGIN marker in HWG file", "BleHwgFileParser", 146,
                               "extractBleData");
    }
    // Without an END line the data runs to the end of the file.
    std::vector<uint8_t> bytes;
    while (lines.Next(line)) {
        std::string const trimmed = StringUtils::Trim(line);
        if (Contains(trimmed, end)) {
            break;
        }
        // Blank lines and comment lines are skipped, which covers the array comment the writer
        // puts between BEGIN and the first data line.
        if (trimmed.empty() || trimmed.front() == '/') {
            continue;
        }
        // A line "01.A0.FF" yields the bytes 1, 160 and 255. Empty pieces are skipped, so a period
        // at the end of a line adds no byte.
        for (std::string const& piece : StringUtils::Split(trimmed, ".")) {
            std::string const value = StringUtils::Trim(piece);
            if (value.empty()) {
                continue;
            }
            bytes.push_back(static_cast<uint8_t>(StringUtils::ParseInt(value, 16)));
        }
    }
    return bytes;
}

} // namespace

void BleHwgFileParser::WriteBleConfigurationToBleHwgFile(ReaderBleConfiguration const& configuration,
                                                        std::string const& path, BleHwgFileVersions const& versions,
                                                        bool writeCrc)
{
    validateFileSize(path, false);

    // Every type other than Data is written as section 2, and the same flag later selects the
    // file's access mode.
    bool const isData = static_cast<uint8_t>(configuration.DataType) == static_cast<uint8_t>(BleDataType::Data);
    char const digit = isData ? '1' : '2';

    std::string const libraryVersion = WrittenText("LibraryVersion", versions.LibraryVersion);
    std::string const deviceFirmwareVersion = WrittenText("DeviceFirmwareVersion", versions.DeviceFirmwareVersion);

    std::string text;
    AppendLine(text, Header);
    AppendLine(text, ":Library Version: " + libraryVersion);
    AppendLine(text, ":Device FW Version: " + deviceFirmwareVersion);
    AppendLine(text, "");
    AppendLine(text, std::string("/ Note: DO NOT change the name \"sFldBleData") + digit + "\"!");
    AppendLine(text, "/ No Comment or Blank Lines between data bytes.");
    AppendLine(text, "/ ASCII hex data bytes must be seperated by a Period.");
    AppendLine(text, "");
    AppendLine(text, BeginText(digit));
    AppendLine(text, "");
    AppendLine(text, std::string("/ BleData") + digit + "[] =");

    std::vector<uint8_t> const data = configuration.GetBleData();
    // Twenty bytes become lines of 8, 8 and 4. Periods go only between bytes of the same line, and
    // each byte takes two hex digits.
    for (size_t position = 0; position < data.size(); position += BytesPerLine) {
        size_t const end = std::min(position + BytesPerLine, data.size());
        std::string line;
        for (size_t i = position; i < end; ++i) {
            if (i != position) {
                line.push_back('.');
            }
            line += fmt::format("{:02X}", data[i]);
        }
        AppendLine(text, line);
    }
    AppendLine(text, "");
    AppendLine(text, EndText(digit));

    // The sum is taken after the end marker line is appended and before the CRC line is, because
    // the reader rebuilds exactly that span. Without a CRC the end marker is left out too, as its
    // presence is what makes the reader expect one.
    if (writeCrc) {
        AppendLine(text, EndMarker);
        std::string const crc = CalculateCrc32Hex(BytesOf(text));
        text.append("iEndOfHwgFile=");
        text.append(crc);
    }

    // Key sections are secrets: only their owner may read the file.
    TextFile::Access const access = isData ? TextFile::Access::Default : TextFile::Access::OwnerOnly;
    // A returned value means failure, and its step separates a file that could not be opened from
    // one that failed later.
    if (auto const failure = TextFile::Replace(path, text, access)) {
        if (failure->step == TextFile::WriteStep::Open) {
            throw OrvantaException("Failed to open BLE HWG file for writing: " + path, "BleHwgFileParser", 220,
                                   "WriteBleConfigurationToBleHwgFile");
        }
        throw OrvantaException(
            fmt::format("Failed to write BLE HWG file: {} ({})", path, TextFile::Describe(*failure)),
            "BleHwgFileParser", 223, "WriteBleConfigurationToBleHwgFile");
    }
}

ReaderBleConfiguration BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(std::string const& path)
{
    std::string const content = LoadFile(path);
    TextFile::LineReader lines(content);

    std::string_view line;
    // The header must be the entire first line apart from surrounding whitespace; an empty file
    // fails here as well.
    if (!lines.Next(line) || StringUtils::Trim(line) != Header) {
        throw OrvantaException("Invalid BLE HWG file header: " + path, "BleHwgFileParser", 236,
                               "ReadBleConfigurationFromBleHwgFile");
    }

    if (Contains(content, EndMarker)) {
        lines.Rewind();
        CrcLine const crc = extractCrcValueFromFile(lines);
        // The values are compared as text, so the digits must be spelled, letter case included, as
        // CalculateCrc32Hex produces them.
        if (crc.value != CalculateCrc32Hex(BytesOf(crc.coveredText))) {
            throw OrvantaException("BLE HWG file has been tampered: " + path, "BleHwgFileParser", 244,
                                   "ReadBleConfigurationFromBleHwgFile");
        }
    }

    lines.Rewind();
    char const digit = detectBleDataType(lines);
    lines.Rewind();
    std::vector<uint8_t> const bytes = extractBleData(lines, digit);

    ReaderBleConfiguration configuration{};
    // Detection returns only '1' or '2' and throws otherwise, so anything but '1' here means a key
    // section.
    configuration.SetBleDataType(digit == '1' ? BleDataType::Data : BleDataType::Key);
    configuration.SetBleData(bytes);
    return configuration;
}

} // namespace VelCommon
