#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ReaderConfigurationStruct.h"

namespace VelCommon {

/// One property of the HWG file: its key, the comment written beside it, and
/// the conversion between its value text and the configuration record.
struct PropertyMapping {
    std::string key;
    std::string comment;
    /// Converts the (trimmed) value text and stores it; throws OrvantaException
    /// on a bad value and then leaves the record unchanged.
    std::function<void(ReaderConfiguration&, std::string const&)> setter;
    /// The value text of the record's field.
    std::function<std::string(ReaderConfiguration const&)> getter;
};

/// A named group of properties; the one group with the empty name holds the
/// card-type properties, which single-configuration files leave out.
struct PropertyMappingGroup {
    std::string name;
    std::vector<PropertyMapping> properties;
};

/// The vocabulary of the HWG file: which properties exist, in which group and
/// order they stand, and their comments. The file reader and writer walk the
/// table in order; keys, names, order and comments are part of the format.
class HwgPropertyMapping {
public:
    /// A newly built table.
    static std::vector<PropertyMappingGroup> createPropertyMappings();

    /// The process-wide table, built while the library loads and read-only
    /// afterwards, so any thread may read it without a lock.
    static std::vector<PropertyMappingGroup> const propertyMappings;
};

} // namespace VelCommon
