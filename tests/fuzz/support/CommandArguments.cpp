/*
 * Turns bytes from the front of the fuzz input into command arguments; whatever is read here is
 * gone for the replies.
 */
#include "support/CommandArguments.h"

#include "OrvantaException.h"
#include "RecordingTimeDelay.h"

namespace VelFuzz {

int32_t SmallCount(FuzzInput& input)
{
    // Through int8_t, 0xFF becomes -1 and 0x80 becomes -128.
    return static_cast<int8_t>(input.U8());
}

std::unique_ptr<VelCommon::TimeDelay> NoWaiting()
{
    return std::make_unique<VelTestSupport::RecordingTimeDelay>();
}

std::vector<VelProtocol::CardAnalyzerData> CardAnalyzerRecords(FuzzInput& input)
{
    std::vector<VelProtocol::CardAnalyzerData> records(input.U8() % 4);
    for (auto& record : records) {
        // When the input runs out, the remaining records are still made, filled with zeros.
        record = input.Record<VelProtocol::CardAnalyzerData>();
    }
    return records;
}

VelCommon::ExtendedConfiguration ExtendedConfigurationFrom(FuzzInput& input)
{
    // The + 1 lets a full-size image occur.
    std::vector<uint8_t> const bytes = input.Bytes(input.U8() % (VelCommon::ExtendedConfiguration::ImageSize + 1));
    try {
        return VelCommon::ExtendedConfiguration::FromVector(bytes);
    } catch (OrvantaException const&) {
        return VelCommon::ExtendedConfiguration{};
    }
}

} // namespace VelFuzz
