#pragma once

// A library definition record as a C host passes it.

#include <cstring>

#include "ReaderDefinition.h"
#include "Velmora.h"

namespace VelTestSupport {

/// The C record holding the same bytes (the two share one layout).
inline VelReaderDefinition ToC(VelCommon::ReaderDefinition const& definition)
{
    static_assert(sizeof(VelReaderDefinition) == sizeof(VelCommon::ReaderDefinition), "same layout");
    VelReaderDefinition out;
    std::memcpy(&out, &definition, sizeof out);
    return out;
}

} // namespace VelTestSupport
