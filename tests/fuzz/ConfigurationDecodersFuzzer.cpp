// The decoders of the configuration data model on arbitrary bytes: the
// extended configuration and its parts (FromVector, then ToVector and back
// must give the same value), an extended configuration record as a host
// hands it over (any counts), the flat 71-byte reader configuration as a host
// hands it over (through the block conversion and back), and the firmware
// version records. The first byte picks the decoder.
#include <cstdint>
#include <vector>

#include "ApplicationData.h"
#include "ExtendedConfiguration.h"
#include "FieldEntry.h"
#include "FieldSeparatorDataHeader.h"
#include "FirmwareVersions.h"
#include "OrvantaException.h"
#include "ReaderConfigurationStruct.h"
#include "SeparatorCharacter.h"
#include "SeparatorEntry.h"
#include "reader/ReaderConfigurationConversion.h"
#include "support/FuzzFile.h"
#include "support/FuzzInput.h"

namespace {

// Decodes, encodes and decodes again. With `exact`, a value the decoder
// accepted must survive its own encoding. The extended configuration is
// decoded by the sizes its header announces, encoded by its records' own
// sizes and cut to 128 bytes, so an arbitrary image need not come back at
// all; its encoding is decoded for the sanitizers only.
template <class T, bool exact = true>
void RoundTrip(std::vector<uint8_t> const& bytes)
{
    T value;
    try {
        value = T::FromVector(bytes);
    } catch (OrvantaException const&) {
        return;
    }
    std::vector<uint8_t> const encoded = value.ToVector();
    T again;
    try {
        again = T::FromVector(encoded);
    } catch (OrvantaException const&) {
        if (exact) {
            VelFuzz::Fault("an encoding does not decode");
        }
        return;
    }
    if (exact && !(again == value)) {
        VelFuzz::Fault("an encoding decodes to a different value");
    }
}

template <class T>
void Decode(std::vector<uint8_t> const& bytes)
{
    try {
        T const value = T::FromVector(bytes, "fuzz");
        if (!(value == value)) {
            VelFuzz::Fault("a firmware version differs from itself");
        }
    } catch (OrvantaException const&) {
    }
}

void HostExtendedConfiguration(VelFuzz::FuzzInput& input)
{
    auto const record = input.Record<VelCommon::ExtendedConfiguration>();
    try {
        std::vector<uint8_t> const image = record.ToVector();
        if (image.size() > VelCommon::ExtendedConfiguration::ImageSize) {
            VelFuzz::Fault("an extended configuration encodes beyond its image");
        }
        (void)(record == record);
        RoundTrip<VelCommon::ExtendedConfiguration, false>(image);
    } catch (OrvantaException const&) {
    }
}

void HostFlatConfiguration(VelFuzz::FuzzInput& input)
{
    auto const flat = input.Record<VelCommon::ReaderConfiguration>();
    (void)(flat == flat);
    try {
        VelProtocol::ReaderConfiguration const blocks = Vel::ToReaderConfigurationBlocks(flat);
        VelCommon::ReaderConfiguration back{};
        Vel::FillReaderConfigurationFromBlocks(blocks, back);
        (void)Vel::ToLedConfiguration(blocks.Block3);
    } catch (OrvantaException const&) {
    }
}

void SeparatorCharacterRoundTrip(VelFuzz::FuzzInput& input)
{
    uint8_t const characterSize = input.U8();
    std::vector<uint8_t> const bytes = input.Rest();
    try {
        auto const character = VelCommon::SeparatorCharacter::FromVector(bytes);
        (void)character.ToVector(characterSize);
    } catch (OrvantaException const&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    VelFuzz::FuzzInput input(data, size);
    switch (input.U8() % 12) {
    case 0: RoundTrip<VelCommon::ExtendedConfiguration, false>(input.Rest()); break;
    case 1: RoundTrip<VelCommon::FieldEntry>(input.Rest()); break;
    case 2: RoundTrip<VelCommon::SeparatorEntry>(input.Rest()); break;
    case 3: RoundTrip<VelCommon::FieldSeparatorDataHeader>(input.Rest()); break;
    case 4: RoundTrip<VelCommon::ApplicationData>(input.Rest()); break;
    case 5: SeparatorCharacterRoundTrip(input); break;
    case 6: HostExtendedConfiguration(input); break;
    case 7: HostFlatConfiguration(input); break;
    case 8: Decode<VelProtocol::MicrocontrollerFirmwareVersion>(input.Rest()); break;
    case 9: Decode<VelProtocol::NxpSamFirmwareVersion>(input.Rest()); break;
    case 10: Decode<VelProtocol::HidSeSamFirmwareVersion>(input.Rest()); break;
    default:
        Decode<VelProtocol::FelicaSamFirmwareVersion>(input.Bytes(input.Remaining() / 2));
        Decode<VelProtocol::BluetoothFirmwareVersion>(input.Rest());
        break;
    }
    return 0;
}
