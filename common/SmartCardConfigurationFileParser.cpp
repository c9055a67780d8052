/*
 * Loads the smart-card INI text into memory and goes over it twice. The first pass gathers the
 * lines before the one containing "[EOF]" and compares their check value with the one on the line
 * that follows; the second turns each blob's lines into a SmartCardConfiguration. No blob is
 * parsed until the check value matches, and a failure throws, so a partial list is not returned.
 */
#include "common/SmartCardConfigurationFileParser.h"

#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "OrvantaException.h"
#include "common/HwgFileParser.h"
#include "common/StringUtils.h"
#include "common/TextFile.h"

namespace VelCommon {

namespace {

constexpr std::string_view EndLine = "[EOF]";
constexpr std::string_view CheckKey = "iEndOfIniFile";
constexpr std::string_view BlobIntroducer = "Blob";

// Matches anywhere in the line, so "[Blob0]" counts as a blob line and a trailing carriage return
// does no harm.
bool Contains(std::string_view line, std::string_view text)
{
    return line.find(text) != std::string_view::npos;
}

void validateFileSize(std::string const& path)
{
    switch (TextFile::Inspect(path)) {
    case TextFile::Status::TooLarge:
        throw OrvantaException("File size is too large to be a valid ini file: " + path,
                               "SmartCardConfigurationFileParser", 30, "validateFileSize");
    case TextFile::Status::NotRegular:
        throw OrvantaException("Not a regular file, cannot be a valid ini file: " + path,
                               "SmartCardConfigurationFileParser", 33, "validateFileSize");
    // A missing path comes back as Ok and is left for Read to report as OpenFailed.
    default:
        break;
    }
}

std::string LoadFile(std::string const& path)
{
    validateFileSize(path);
    TextFile::ReadResult result = TextFile::Read(path);
    switch (result.status) {
    case TextFile::Status::Ok:
        break;
    // Reached when the file changed after validateFileSize, or gave more bytes than its size
    // promised.
    case TextFile::Status::TooLarge:
        throw OrvantaException("File size is too large to be a valid ini file: " + path,
                               "SmartCardConfigurationFileParser", 48, "ReadConfigurationFromSmartCardIniFile");
    case TextFile::Status::NotRegular:
        throw OrvantaException("Not a regular file, cannot be a valid ini file: " + path,
                               "SmartCardConfigurationFileParser", 51, "ReadConfigurationFromSmartCardIniFile");
    case TextFile::Status::OpenFailed:
        throw OrvantaException("Failed to open SmartCard Ini file: " + path, "SmartCardConfigurationFileParser", 54,
                               "ReadConfigurationFromSmartCardIniFile");
    case TextFile::Status::ReadFailed:
        throw OrvantaException("Failed to read SmartCard Ini file: " + path, "SmartCardConfigurationFileParser", 57,
                               "ReadConfigurationFromSmartCardIniFile");
    }
    // A plain return would copy, because content is a member and not itself a local variable.
    return std::move(result.content);
}

// Consumes one line per call, so the order of calls must match the order of lines. The key is
// compared untrimmed; only the value loses its outer white space, a carriage return included.
std::string extractValue(TextFile::LineReader& lines, std::string_view key)
{
    std::string_view line;
    if (!lines.Next(line)) {
        throw OrvantaException(fmt::format("Failed to read {} from Ini file", key),
                               "SmartCardConfigurationFileParser", 67, "extractValue");
    }
    std::vector<std::string> const pieces = StringUtils::Split(line, "=");
    // Split drops a trailing empty piece, so "data=" gives one piece and is refused, and "a=b=c"
    // gives three.
    if (pieces.size() != 2 || pieces[0] != key) {
        throw OrvantaException(fmt::format("Invalid line format in Ini file: {}", line),
                               "SmartCardConfigurationFileParser", 72, "extractValue");
    }
    return StringUtils::Trim(pieces[1]);
}

BlobHeader parseBlobHeader(std::string const& value)
{
    // Two blanks in a row produce an empty piece and thus a wrong field count.
    std::vector<std::string> const fields = StringUtils::Split(value, " ");
    if (fields.size() != 4) {
        throw OrvantaException(fmt::format("Invalid Blob Header format: {}", value),
                               "SmartCardConfigurationFileParser", 82, "parseBlobHeader");
    }
    // Fields wider than their slot keep their low bits.
    BlobHeader header{};
    // Fields are hexadecimal without "0x", which ParseInt refuses; a length field of "10" means 16
    // bytes.
    header.BlobType = static_cast<uint8_t>(StringUtils::ParseInt(fields[0], 16));
    header.HeaderByte1 = static_cast<uint8_t>(StringUtils::ParseInt(fields[1], 16));
    header.DataLength = static_cast<uint16_t>(StringUtils::ParseInt(fields[2], 16));
    header.HeaderByte4 = static_cast<uint8_t>(StringUtils::ParseInt(fields[3], 16));
    return header;
}

SmartCardConfiguration ReadBlob(TextFile::LineReader& lines)
{
    BlobHeader const header = parseBlobHeader(extractValue(lines, "hdr"));
    std::vector<uint8_t> data;
    // The pieces own their text, so the string returned by extractValue need not outlive the
    // split.
    for (std::string const& piece : StringUtils::Split(extractValue(lines, "data"), " ")) {
        data.push_back(static_cast<uint8_t>(StringUtils::ParseInt(piece, 16)));
    }
    SmartCardConfiguration configuration{};
    // Throws unless data holds exactly as many bytes as the header announces.
    configuration.SetConfiguration(header, data);
    return configuration;
}

} // namespace

std::vector<SmartCardConfiguration> SmartCardConfigurationFileParser::ReadConfigurationFromSmartCardIniFile(
    std::string const& path)
{
    std::string const content = LoadFile(path);
    // The reader and the lines it hands out are views into content, which must stay alive and
    // unchanged until the return.
    TextFile::LineReader lines(content);

    // The end line itself is not covered by the check value.
    std::string covered;
    std::string_view line;
    // The loop also consumes the end line, leaving the reader at the check line. Without an end
    // line the reader is exhausted and extractValue throws.
    while (lines.Next(line) && !Contains(line, EndLine)) {
        covered.append(line);
        covered.push_back('\n');
    }
    std::string const crc = extractValue(lines, CheckKey);
    // Compared as text, so letter case and padding must match what CalculateCrc32Hex produces.
    if (crc != CalculateCrc32Hex(std::vector<uint8_t>(covered.begin(), covered.end()))) {
        throw OrvantaException("SmartCard Ini file has been tampered: " + path, "SmartCardConfigurationFileParser",
                               123, "ReadConfigurationFromSmartCardIniFile");
    }

    lines.Rewind();
    std::vector<SmartCardConfiguration> configurations;
    // ReadBlob takes the two lines after the introducer, so a blob spans three lines. The first
    // line without "Blob" in an introducer's place ends the list.
    while (lines.Next(line) && Contains(line, BlobIntroducer)) {
        configurations.push_back(ReadBlob(lines));
    }
    return configurations;
}

} // namespace VelCommon
