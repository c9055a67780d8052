// The firmware file stream on arbitrary file content: open, then every
// record to the end.
#include <string>
#include <vector>

#include "OrvantaException.h"
#include "common/OrvantaFirmwareFileStream.h"
#include "support/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const path = VelFuzz::WriteInputFile("input.hex", data, size);
    OrvantaFirmwareFileStream stream(path);
    try {
        stream.Open();
        if (!stream.IsOpen()) {
            VelFuzz::Fault("a readable firmware file does not open");
        }
        (void)stream.GetFileType();
        // Every record takes at least one byte of its line, so a stream that
        // hands out more records than the file has bytes does not end.
        size_t records = 0;
        while (!stream.IsEndReached()) {
            std::vector<uint8_t> const record = stream.ReadNextRecord();
            if (record.size() > size || ++records > size + 2) {
                VelFuzz::Fault("the firmware stream hands out more than the file holds");
            }
        }
    } catch (OrvantaException const&) {
    }
    stream.Close();
    return 0;
}
