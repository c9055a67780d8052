#include "CapabilityRule.h"

#include <cstring>

namespace Vel {

CapabilityRule::CapabilityRule(ReaderMetadataStruct const& metadata) : _metadata(&metadata), _source(nullptr) {}

CapabilityRule::CapabilityRule(ReaderMetadataSource const& source) : _metadata(nullptr), _source(&source) {}

CapabilityRule::~CapabilityRule() = default;

std::shared_ptr<ReaderMetadataStruct const> CapabilityRule::Metadata() const
{
    if (_source != nullptr) {
        return _source->Snapshot();
    }
    // Not owned: the caller keeps the plain record alive.
    return std::shared_ptr<ReaderMetadataStruct const>(std::shared_ptr<void>(), _metadata);
}

bool CapabilityRule::Evaluate() const
{
    return true;
}

std::string_view CapabilityRule::TextOf(char const (&field)[VEL_READER_METADATA_TEXT_SIZE])
{
    // The gathering always leaves a zero byte at the end, but the record is
    // plain data that anyone may fill: stop at the field's end regardless.
    void const* end = std::memchr(field, 0, sizeof(field));
    size_t const length = end != nullptr ? static_cast<size_t>(static_cast<char const*>(end) - field) : sizeof(field);
    return std::string_view(field, length);
}

} // namespace Vel
