// The codecs of configuration blocks 1 to 5 on arbitrary bytes: decode,
// text form, encode, and the encoding must decode to the same block. The
// first byte picks the block; a sixth choice decodes all five from one input
// and converts them to the flat configuration and the LED configuration.
#include <cstdint>
#include <string>
#include <vector>

#include "OrvantaException.h"
#include "commands/ReaderConfiguration.h"
#include "reader/ReaderConfigurationConversion.h"
#include "support/FuzzFile.h"
#include "support/FuzzInput.h"

namespace {

template <class Block>
void RoundTrip(std::vector<uint8_t> const& bytes)
{
    Block block;
    try {
        block = Block::FromVector(bytes, "fuzz");
    } catch (OrvantaException const&) {
        return;
    }
    (void)block.ToString("fuzz").size();
    std::vector<uint8_t> const encoded = block.ToVector();
    Block again;
    try {
        again = Block::FromVector(encoded, "fuzz");
    } catch (OrvantaException const&) {
        VelFuzz::Fault("a block encoding does not decode");
    }
    if (again != block) {
        VelFuzz::Fault("a block encoding decodes to a different block");
    }
}

void AllBlocks(VelFuzz::FuzzInput& input)
{
    try {
        VelProtocol::ReaderConfiguration blocks;
        blocks.Block1 = VelProtocol::ReaderConfigurationBlock1::FromVector(input.Bytes(8));
        blocks.Block2 = VelProtocol::ReaderConfigurationBlock2::FromVector(input.Bytes(8));
        blocks.Block3 = VelProtocol::ReaderConfigurationBlock3::FromVector(input.Bytes(8));
        blocks.Block4 = VelProtocol::ReaderConfigurationBlock4::FromVector(input.Bytes(8));
        blocks.Block5 = VelProtocol::ReaderConfigurationBlock5::FromVector(input.Bytes(8));
        VelCommon::ReaderConfiguration flat{};
        Vel::FillReaderConfigurationFromBlocks(blocks, flat);
        Vel::LedConfiguration const led = Vel::ToLedConfiguration(blocks.Block3);
        Vel::ApplyLedConfiguration(led, blocks.Block3);
        (void)Vel::ToReaderConfigurationBlocks(flat);
    } catch (OrvantaException const&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    VelFuzz::FuzzInput input(data, size);
    switch (input.U8() % 6) {
    case 0: RoundTrip<VelProtocol::ReaderConfigurationBlock1>(input.Rest()); break;
    case 1: RoundTrip<VelProtocol::ReaderConfigurationBlock2>(input.Rest()); break;
    case 2: RoundTrip<VelProtocol::ReaderConfigurationBlock3>(input.Rest()); break;
    case 3: RoundTrip<VelProtocol::ReaderConfigurationBlock4>(input.Rest()); break;
    case 4: RoundTrip<VelProtocol::ReaderConfigurationBlock5>(input.Rest()); break;
    default: AllBlocks(input); break;
    }
    return 0;
}
