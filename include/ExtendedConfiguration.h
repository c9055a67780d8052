#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ApplicationData.h"
#include "FieldEntry.h"
#include "FieldSeparatorDataHeader.h"
#include "SeparatorEntry.h"

namespace VelCommon {

#pragma pack(push, 1)

/// A reader's extended configuration: field definitions, separators and
/// application data, one byte per value, passed by pointer on the C interface.
/// Only the first FieldEntryCount field entries and the first
/// SeparatorEntryCount separator entries (each at most 31) are in use.
///
/// On the wire, in the reader and in files it is a 128-byte image with
/// bit-packed records (FromVector, ToVector). Cross-record checks before a write
/// belong to the operation that writes it. A plain value: no locking.
struct ExtendedConfiguration {
    static constexpr size_t MaxFieldEntries = 31;
    static constexpr size_t MaxSeparatorEntries = 31;
    static constexpr size_t ImageSize = 128;

    FieldSeparatorDataHeader Header;
    FieldEntry FieldEntries[MaxFieldEntries];
    SeparatorEntry SeparatorEntries[MaxSeparatorEntries];
    ApplicationData AppData;

    /// Decodes an image of at least 128 bytes; the application data comes from
    /// its last two bytes. Never reads past the vector: an entry or character
    /// whose slice runs past its end fails with that record's length message.
    /// Throws OrvantaException and returns nothing on failure.
    static ExtendedConfiguration FromVector(std::vector<uint8_t> const& bytes);
    /// The 128-byte image: header, entries in use, their characters, 0xFF fill,
    /// then the application data at bytes 126 and 127 over whatever was there.
    /// What does not fit in 128 bytes is left out.
    std::vector<uint8_t> ToVector() const;

    /// Headers, entries in use and application data are compared.
    bool operator==(ExtendedConfiguration const& other) const;
    bool operator!=(ExtendedConfiguration const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(ExtendedConfiguration) == 2428, "ExtendedConfiguration layout");
static_assert(offsetof(ExtendedConfiguration, Header) == 0, "ExtendedConfiguration layout");
static_assert(offsetof(ExtendedConfiguration, FieldEntries) == 7, "ExtendedConfiguration layout");
static_assert(offsetof(ExtendedConfiguration, SeparatorEntries) == 379, "ExtendedConfiguration layout");
static_assert(offsetof(ExtendedConfiguration, AppData) == 2425, "ExtendedConfiguration layout");

} // namespace VelCommon
