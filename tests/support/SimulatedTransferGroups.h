#pragma once

#include <memory>
#include <vector>

#include "SimulatedFeatureReportReader.h"

namespace VelTestSupport {

/// The reader's data transfer and firmware groups, added after the standard
/// groups so that they are asked first:
/// - data read and write of the system group (89 10, 89 90): BLE module
///   sections (setup, busy polls, 4-byte words, store and store poll) and
///   smart-card blobs (header echo, words, store), told apart by the
///   setup's bytes 4 and 5 (10 01 / 11 01 for BLE; a blob header carries its
///   blob type there);
/// - the bootloader (F0 m, then firmware record chunks).
std::vector<std::unique_ptr<SimulatedFeatureReportGroup>> MakeTransferFeatureReportGroups();

} // namespace VelTestSupport
