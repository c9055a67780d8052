#pragma once

#include <memory>
#include <string_view>

#include "ReaderMetadataSource.h"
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
    /// Bound to a plain record; whoever changes the record must not do so
    /// while a rule evaluates.
    explicit CapabilityRule(ReaderMetadataStruct const& metadata);
    /// Bound to a reader's published metadata: every evaluation decides on
    /// one snapshot, so it may run while the reader publishes a new record.
    explicit CapabilityRule(ReaderMetadataSource const& source);
    virtual ~CapabilityRule();

    CapabilityRule(CapabilityRule const&) = delete;
    CapabilityRule& operator=(CapabilityRule const&) = delete;

    /// True when the capability is granted.
    virtual bool Evaluate() const;

protected:
    /// The record to decide on, held for the whole evaluation; never null.
    std::shared_ptr<ReaderMetadataStruct const> Metadata() const;
    /// The characters of a metadata text up to its first zero byte, never
    /// beyond the field.
    static std::string_view TextOf(char const (&field)[VEL_READER_METADATA_TEXT_SIZE]);

private:
    ReaderMetadataStruct const* _metadata;
    ReaderMetadataSource const* _source;
};

} // namespace Vel
