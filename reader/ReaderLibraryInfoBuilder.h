#pragma once

#include "ReaderLibraryInfo.h"
#include "VelResult.h"

/// The reader library's description of itself. Every call builds the record
/// afresh; nothing is shared, so any thread may call at any time.
namespace Vel {

/// The reader library's record: its own names and notices, "Unknown" in the
/// four auxiliary texts, the build's texts shared with the protocol library;
/// every byte outside the texts is zero.
LibraryInfo BuildLibraryInfoStruct();

/// Copies the record to the caller's; the result is all zero (success).
VelResult GetLibraryInfo(LibraryInfo& info);

/// Writes the record's 13-line text form into the buffer followed by zeros
/// up to its last byte, when the buffer is larger than the text. Otherwise
/// (a null buffer included) writes nothing and fails with "Buffer size too
/// small for library info string", type "BufferSizeException".
VelResult GetLibraryInfoAsString(char* buffer, unsigned long size);

} // namespace Vel
