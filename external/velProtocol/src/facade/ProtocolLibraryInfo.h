#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LibraryInfo.h"
#include "ProtocolCommandResult.h"
#include "ReaderDefinition.h"

/// The protocol library's description of itself, and the pieces of it that
/// the reader library shares: the build's texts and the 13-line text form.
namespace VelProtocol {

/// Puts a text into a record field: at most N - 1 characters, then zero bytes
/// to the end of the field, so a record never carries stale bytes.
template <size_t N>
void SetLibraryInfoText(char (&field)[N], std::string_view text)
{
    size_t const length = text.size() < N - 1 ? text.size() : N - 1;
    for (size_t i = 0; i < N; ++i) {
        field[i] = i < length ? text[i] : '\0';
    }
}

/// Fills the fields that come from the build and are the same for every
/// library of it: versions, build number, branch, job address, type, date,
/// platform, toolchain, repository, commit, build directory and the alpha
/// flag. Leaves the names, notices and auxiliary texts alone.
void FillLibraryBuildTexts(LibraryInfo& info);

/// The protocol library's own record; every byte outside its texts is zero.
LibraryInfo BuildLibraryInfoStruct();

/// "Library Name: ...\nVersion: ...\n..." in 13 lines, no newline after the
/// last; each field is read only up to its terminator or its end.
std::string FormatLibraryInfoText(LibraryInfo const& info);

/// Writes the text form into the buffer followed by zeros up to its last
/// byte, when the buffer is larger than the text. Otherwise (a null buffer
/// included) writes nothing and returns false.
bool CopyLibraryInfoText(LibraryInfo const& info, char* buffer, size_t size);

/// The protocol library's text form into a caller's buffer, as the facade
/// reports it: a cleared record, or "Buffer size too small for library info
/// string" with no type, file, line or function.
ProtocolCommandResult WriteProtocolLibraryInfoText(char* buffer, size_t size);

/// The protocol types the library knows, in the order it lists them. The
/// dummy type is listed although no facade is ever made for it.
constexpr std::array<VelCommon::ProtocolType, 4> kSupportedProtocolTypes = {
    VelCommon::ProtocolType::FeatureReport,
    VelCommon::ProtocolType::Kly36,
    VelCommon::ProtocolType::SerialBinary,
    VelCommon::ProtocolType::Dummy,
};

/// Replaces the vector's content with the supported protocol type values.
void ListSupportedProtocols(std::vector<uint8_t>& protocols);

} // namespace VelProtocol
