#pragma once

#include <string_view>

#include "ReaderMetadataStruct.h"
#include "VelmoraExport.h"

namespace Vel {

/// Decides one capability from the reader's metadata. The rule keeps the
/// metadata's address (it does not own it: the metadata lives inside the
/// reader, which outlives its profile) and reads it at every evaluation, so a
/// metadata refresh changes the answer. The base rule grants always.
/// Evaluation only reads; it never fails.
class VEL_API CapabilityRule {
public:
    explicit CapabilityRule(ReaderMetadataStruct const& metadata);
    virtual ~CapabilityRule();

    CapabilityRule(CapabilityRule const&) = delete;
    CapabilityRule& operator=(CapabilityRule const&) = delete;

    /// True when the capability is granted.
    virtual bool Evaluate() const;

protected:
    ReaderMetadataStruct const& Metadata() const { return *_metadata; }
    /// The characters of a metadata text up to its first zero byte, never
    /// beyond the field.
    static std::string_view TextOf(char const (&field)[VEL_READER_METADATA_TEXT_SIZE]);

private:
    ReaderMetadataStruct const* _metadata;
};

} // namespace Vel
