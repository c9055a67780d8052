#pragma once

#include <cstdint>

namespace Vel {

/// What ResetReaderConfiguration restores.
enum class CheckpointType : uint8_t {
    /// The factory defaults: copied over the stored user defaults, which are
    /// then loaded into the working configuration.
    FactoryDefaults = 1,
    /// The stored user defaults, loaded into the working configuration.
    UserDefaults = 2,
};

static_assert(sizeof(CheckpointType) == 1, "CheckpointType is one byte");

} // namespace Vel
