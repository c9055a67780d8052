// The BLE-HWG file reader on arbitrary file content. What it accepts is
// written back with the BLE-HWG writer and must read back the same.
#include <string>

#include "OrvantaException.h"
#include "common/BleHwgFileParser.h"
#include "support/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const path = VelFuzz::WriteInputFile("input.hwg", data, size);
    VelCommon::ReaderBleConfiguration configuration;
    // Refused input is a normal outcome and ends the run without a fault. Only a configuration
    // that the reader accepts goes on to the round trip.
    try {
        configuration = VelCommon::BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(path);
    } catch (OrvantaException const&) {
        return 0;
    }
    std::string const copy = VelFuzz::ScratchPath("copy.hwg");
    // The writer may also refuse a configuration that the reader accepted; that is not counted as
    // a fault either.
    try {
        VelCommon::BleHwgFileParser::WriteBleConfigurationToBleHwgFile(configuration, copy,
                                                                       VelCommon::BleHwgFileVersions{"1.0", "2.0"}, true);
    } catch (OrvantaException const&) {
        return 0;
    }
    VelCommon::ReaderBleConfiguration again;
    // From here on a refusal is a fault, because the text being read was produced by the writer
    // itself.
    try {
        again = VelCommon::BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(copy);
    } catch (OrvantaException const&) {
        VelFuzz::Fault("a written BLE-HWG file does not read back");
    }
    if (!(again == configuration)) {
        VelFuzz::Fault("a written BLE-HWG file reads back a different configuration");
    }
    return 0;
}
