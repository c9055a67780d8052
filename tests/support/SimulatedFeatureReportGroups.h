#pragma once

#include <memory>
#include <vector>

#include "SimulatedFeatureReportReader.h"

namespace VelTestSupport {

/// The reader's built-in command groups, oldest first: configuration blocks
/// (80-84), extended configuration (85), MIFARE writer (88), system (89),
/// LUID (8A), device (8C, card analyzer included), card data (8D-8F) and
/// storage (90, A0).
std::vector<std::unique_ptr<SimulatedFeatureReportGroup>> MakeStandardFeatureReportGroups();

/// Byte `index` of a request, 0 past its end (requests may be short).
uint8_t RequestByte(std::vector<uint8_t> const& request, size_t index);

} // namespace VelTestSupport
