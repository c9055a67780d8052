#pragma once

#include "LibraryInfo.h"

namespace Vel {
/// The reader library's name for the shared 12544-byte description record.
using LibraryInfo = ::VelLibraryInfoRecord;
} // namespace Vel
