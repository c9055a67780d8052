#include "common/OrvantaFirmwareFileStream.h"

#include <stdexcept>

#include "OrvantaException.h"

namespace {
int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}
} // namespace

OrvantaFirmwareFileStream::OrvantaFirmwareFileStream(std::string const& path)
    : path_(path)
{
}

OrvantaFirmwareFileStream::~OrvantaFirmwareFileStream()
{
    Close();
}

void OrvantaFirmwareFileStream::Open()
{
    file_.open(path_, std::ios::in | std::ios::binary);
    if (!file_.is_open()) {
        return;
    }
    std::string firstLine;
    if (!std::getline(file_, firstLine)) {
        return;
    }
    // The carriage return of a CR LF line ending is not part of the line.
    if (!firstLine.empty() && firstLine.back() == '\r') {
        firstLine.pop_back();
    }
    if (firstLine.size() >= 2 && firstLine[0] == 'M' && firstLine[1] >= '0' && firstLine[1] <= '9') {
        if (firstLine[1] > '2') {
            throw OrvantaException("Invalid firmware file type: " + firstLine, "OrvantaFirmwareFileStream", 42, "Open");
        }
        fileType_ = static_cast<uint32_t>(firstLine[1] - '0');
        lineNumber_ = 1;
        return;
    }
    // Not a file-type line: it is the first record, read again from the start.
    file_.clear();
    file_.seekg(0);
}

bool OrvantaFirmwareFileStream::IsOpen() const
{
    return file_.is_open();
}

std::vector<uint8_t> OrvantaFirmwareFileStream::ReadNextRecord()
{
    if (!file_.is_open()) {
        throw std::runtime_error("File is not open");
    }
    if (file_.eof()) {
        endReached_ = true;
        return {};
    }
    std::string line;
    if (!std::getline(file_, line)) {
        // A read error (a directory, a failing device) never reaches the end,
        // so an empty record here would be handed out forever.
        if (file_.bad() || !file_.eof()) {
            throw OrvantaException("Failed to read firmware file: " + path_, "OrvantaFirmwareFileStream", 84,
                                   "ReadNextRecord");
        }
        return {};
    }
    ++lineNumber_;
    // Only digit pairs are accepted: a stray character or an odd digit would
    // otherwise turn into a wrong byte and a corrupted image on the reader.
    std::vector<uint8_t> record;
    size_t i = 0;
    while (i < line.size()) {
        if (IsLineEnd(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == ':') {
            ++i;
        }
        int const high = i < line.size() ? HexValue(line[i]) : -1;
        int const low = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
        if (high < 0 || low < 0) {
            throw OrvantaException("Invalid firmware record on line " + std::to_string(lineNumber_) +
                                       ": expected pairs of hexadecimal digits",
                                   "OrvantaFirmwareFileStream", 98, "ReadNextRecord");
        }
        record.push_back(static_cast<uint8_t>(high * 16 + low));
        i += 2;
    }
    return record;
}

bool OrvantaFirmwareFileStream::IsEndReached() const
{
    return endReached_;
}

void OrvantaFirmwareFileStream::Close()
{
    if (file_.is_open()) {
        file_.close();
    }
}

uint32_t OrvantaFirmwareFileStream::GetFileType() const
{
    return fileType_;
}
