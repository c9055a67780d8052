#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ExtendedConfiguration.h"
#include "common/TimeDelay.h"
#include "commands/ProtocolRecords.h"
#include "support/FuzzInput.h"

namespace VelFuzz {

/// A count from one byte, negative ones included (-128 to 127).
int32_t SmallCount(FuzzInput& input);
/// A time delay that records instead of waiting, so polls and bootloader
/// waits cost nothing.
std::unique_ptr<VelCommon::TimeDelay> NoWaiting();
/// Up to three analyzer records as a caller would pass them.
std::vector<VelProtocol::CardAnalyzerData> CardAnalyzerRecords(FuzzInput& input);
/// An extended configuration decoded from up to 128 input bytes, or the
/// empty one when the decoder refuses them.
VelCommon::ExtendedConfiguration ExtendedConfigurationFrom(FuzzInput& input);

} // namespace VelFuzz
