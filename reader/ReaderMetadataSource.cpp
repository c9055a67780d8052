#include "ReaderMetadataSource.h"

#include <utility>

namespace Vel {

ReaderMetadataSource::ReaderMetadataSource() : _current(std::make_shared<ReaderMetadataStruct const>()) {}

ReaderMetadataSource::~ReaderMetadataSource() = default;

std::shared_ptr<ReaderMetadataStruct const> ReaderMetadataSource::Snapshot() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _current;
}

void ReaderMetadataSource::Publish(ReaderMetadataStruct const& metadata)
{
    // Copied before the lock; the record replaced is freed after it, once its
    // last snapshot goes.
    std::shared_ptr<ReaderMetadataStruct const> next = std::make_shared<ReaderMetadataStruct const>(metadata);
    std::lock_guard<std::mutex> lock(_mutex);
    std::swap(_current, next);
}

} // namespace Vel
