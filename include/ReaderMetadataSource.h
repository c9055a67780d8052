#pragma once

#include <memory>
#include <mutex>

#include "ReaderMetadataStruct.h"
#include "VelmoraExport.h"

namespace Vel {

/// A reader's metadata as last published. A publication replaces the whole
/// record at once and never writes into a record already handed out, so a
/// snapshot stays unchanged for as long as it is held, whatever thread
/// publishes meanwhile. Starts all zero. Safe to use from any thread.
class VEL_API ReaderMetadataSource {
public:
    ReaderMetadataSource();
    ~ReaderMetadataSource();
    ReaderMetadataSource(ReaderMetadataSource const&) = delete;
    ReaderMetadataSource& operator=(ReaderMetadataSource const&) = delete;

    /// The record as last published; never null.
    std::shared_ptr<ReaderMetadataStruct const> Snapshot() const;
    /// Makes a copy of the record the published one.
    void Publish(ReaderMetadataStruct const& metadata);

private:
    mutable std::mutex _mutex;
    std::shared_ptr<ReaderMetadataStruct const> _current;
};

} // namespace Vel
