/*
 * Assembles the library's self-description as a fixed-size record of text fields, then renders it
 * as labelled lines for a caller's buffer. Data runs one way: build constants and literals go into
 * a LibraryInfo, the formatter reads the fields back as bounded views, and the copy step writes
 * the finished text only if it fits. The outermost function turns a refused copy into a result
 * record instead of throwing for it. A separate function lists the supported protocol types as raw
 * bytes.
 */
#include "facade/ProtocolLibraryInfo.h"

#include <cstring>
#include <fmt/format.h>

#include "VelmoraBuildInfo.h"

namespace VelProtocol {

namespace {

// These three are fixed here, not taken from VelmoraBuildInfo, so changing what the record reports
// for them means editing these lines.
constexpr char kBumpType[] = "minor";
constexpr char kBuildType[] = "Release";
constexpr char kIsAlphaBuild[] = "false";

// The array reference lets N be deduced, so the length search is bounded by the field's own size.
// The view points into the record and must not outlive it.
template <size_t N>
std::string_view FieldText(char const (&field)[N])
{
    return std::string_view(field, VelCommon::BoundedLength(field));
}

} // namespace

void FillLibraryBuildTexts(LibraryInfo& info)
{
    // With version 1.2.3 and build number 45 this gives "1.2.3+45", used for both version fields.
    // On branch main the informational version below becomes "1.2.3.main+45".
    std::string const version = fmt::format("{}+{}", VelmoraBuildInfo::kVersion, VelmoraBuildInfo::kBuildNumber);
    SetLibraryInfoText(info.Version, version);
    SetLibraryInfoText(info.BuildVersion, version);
    SetLibraryInfoText(info.BumpType, kBumpType);
    SetLibraryInfoText(info.BuildNumber, VelmoraBuildInfo::kBuildNumber);
    SetLibraryInfoText(info.Branch, VelmoraBuildInfo::kBranch);
    SetLibraryInfoText(info.BuildUrl, VelmoraBuildInfo::kBuildUrl);
    SetLibraryInfoText(info.BuildType, kBuildType);
    SetLibraryInfoText(info.BuildDate, VelmoraBuildInfo::kBuildDate);
    SetLibraryInfoText(info.BuildPlatform, VelmoraBuildInfo::kBuildPlatform);
    SetLibraryInfoText(info.BuildToolchain, VelmoraBuildInfo::kBuildToolchain);
    SetLibraryInfoText(info.Repository, VelmoraBuildInfo::kRepository);
    SetLibraryInfoText(info.Commit, VelmoraBuildInfo::kCommit);
    SetLibraryInfoText(info.FullCommit, VelmoraBuildInfo::kCommit);
    SetLibraryInfoText(info.SourceCommit, VelmoraBuildInfo::kCommit);
    SetLibraryInfoText(info.BuildPath, VelmoraBuildInfo::kBuildPath);
    SetLibraryInfoText(info.IsAlphaBuild, kIsAlphaBuild);
    SetLibraryInfoText(info.InformationalVersion,
                       fmt::format("{}.{}+{}", VelmoraBuildInfo::kVersion, VelmoraBuildInfo::kBranch,
                                   VelmoraBuildInfo::kBuildNumber));
}

LibraryInfo BuildLibraryInfoStruct()
{
    LibraryInfo info;
    // Has to come before the first text is set, because it would erase anything already written.
    // It also covers fields that no call below fills.
    std::memset(&info, 0, sizeof(info));
    constexpr char description[] = "Protocol library for Orvanta Velmora";
    SetLibraryInfoText(info.LibraryName, "Velmora Protocol Library");
    SetLibraryInfoText(info.ShortName, "VEL Protocol");
    SetLibraryInfoText(info.Description, description);
    SetLibraryInfoText(info.Vendor, "Orvanta, Inc.");
    SetLibraryInfoText(info.LegalNotice, fmt::format("Copyright (c) {} Orvanta, Inc.", VelmoraBuildInfo::kBuildYear));
    SetLibraryInfoText(info.LicenseNotice,
                       "This software is proprietary to Orvanta, Inc. and may not be used, copied, modified or "
                       "distributed without the permission of Orvanta, Inc.");
    SetLibraryInfoText(info.ExtendedDescription, description);
    FillLibraryBuildTexts(info);
    return info;
}

std::string FormatLibraryInfoText(LibraryInfo const& info)
{
    // Labels and values are matched by position alone, and every value is a string view. Swapping
    // two arguments would still compile but put a value under the wrong label, so keep both lists
    // in step.
    return fmt::format("Library Name: {}\nVersion: {}\nIs Alpha Build: {}\nBuild Ver: {}\nBuild Date: {}\n"
                       "Build Number: {}\nBuild Type: {}\nBump Type: {}\nInformational Version: {}\n"
                       "Build Platform: {}\nBuild Toolchain: {}\nCommit: {}\nBranch: {}",
                       FieldText(info.LibraryName), FieldText(info.Version), FieldText(info.IsAlphaBuild),
                       FieldText(info.BuildVersion), FieldText(info.BuildDate), FieldText(info.BuildNumber),
                       FieldText(info.BuildType), FieldText(info.BumpType), FieldText(info.InformationalVersion),
                       FieldText(info.BuildPlatform), FieldText(info.BuildToolchain), FieldText(info.Commit),
                       FieldText(info.Branch));
}

bool CopyLibraryInfoText(LibraryInfo const& info, char* buffer, size_t size)
{
    std::string const text = FormatLibraryInfoText(info);
    // Equality is refused too, since one byte must remain for the terminator: a 300-character text
    // needs at least 301 bytes. Testing before the first write keeps a refused buffer untouched.
    if (buffer == nullptr || size <= text.size()) {
        return false;
    }
    std::memcpy(buffer, text.data(), text.size());
    // The check above guarantees at least one byte here, so the text always ends in a zero.
    std::memset(buffer + text.size(), 0, size - text.size());
    return true;
}

// A null buffer is reported with the same message as a short one, because the copy step returns
// false for both. On success the record stays all zero, so HasException is false.
ProtocolCommandResult WriteProtocolLibraryInfoText(char* buffer, size_t size)
{
    ProtocolCommandResult result;
    std::memset(&result, 0, sizeof(result));
    if (!CopyLibraryInfoText(BuildLibraryInfoStruct(), buffer, size)) {
        result.HasException = true;
        SetLibraryInfoText(result.Message, "Buffer size too small for library info string");
    }
    return result;
}

void ListSupportedProtocols(std::vector<uint8_t>& protocols)
{
    // Built aside and moved in last, so the caller's vector keeps its old content if an allocation
    // throws.
    std::vector<uint8_t> values;
    values.reserve(kSupportedProtocolTypes.size());
    for (VelCommon::ProtocolType const type : kSupportedProtocolTypes) {
        values.push_back(static_cast<uint8_t>(type));
    }
    protocols = std::move(values);
}

} // namespace VelProtocol
