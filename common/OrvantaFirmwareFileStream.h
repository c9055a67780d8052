#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

/// Reads a firmware file of hexadecimal records, one record per line, after
/// an optional file-type line ("M0", "M1" or "M2"). Each record is handed out
/// as its bytes; a line must consist of hexadecimal digit pairs, each pair
/// optionally preceded by ":". Owned and used by one firmware upgrade at a
/// time; not synchronised.
class OrvantaFirmwareFileStream {
public:
    explicit OrvantaFirmwareFileStream(std::string const& path);
    ~OrvantaFirmwareFileStream();
    OrvantaFirmwareFileStream(OrvantaFirmwareFileStream const&) = delete;
    OrvantaFirmwareFileStream& operator=(OrvantaFirmwareFileStream const&) = delete;

    /// Opens the file and consumes a file-type line; a path that cannot be
    /// opened leaves the stream closed (see IsOpen). Throws OrvantaException
    /// for a file-type digit other than 0, 1 and 2.
    void Open();
    bool IsOpen() const;
    /// The next record's bytes; an empty line gives an empty record, and so
    /// does every read once the file is at its end (the first such read sets
    /// the end flag). Throws std::runtime_error when the stream is not open
    /// and OrvantaException for a line that is not hexadecimal pairs or a
    /// file that fails to read before its end.
    std::vector<uint8_t> ReadNextRecord();
    bool IsEndReached() const;
    void Close();
    /// 0, 1 or 2 from the file-type line; 0 when the file has none.
    uint32_t GetFileType() const;

private:
    uint32_t fileType_ = 0;
    bool endReached_ = false;
    std::ifstream file_;
    std::string path_;
    uint32_t lineNumber_ = 0;
};
