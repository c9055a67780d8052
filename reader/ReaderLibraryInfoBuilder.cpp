/*
 * Builds the library's descriptive record and offers it either as a struct or as text in a
 * caller's buffer. Both entry points log the call, build the record afresh and start from a zeroed
 * result, so no state passes from one call to the next. HasException stays 0 on success; the text
 * variant sets it when the buffer is too small.
 */
#include "reader/ReaderLibraryInfoBuilder.h"

#include <cstring>

#include <fmt/format.h>

#include "VelmoraBuildInfo.h"
#include "common/LogManager.h"
#include "facade/ProtocolLibraryInfo.h"
#include "reader/VelResultWriting.h"

namespace {

// Held as a reference, so the code here sees whatever manager the shared pointer owns at the time
// of a call.
std::unique_ptr<LogManager>& gLogManager = GetLogManager(false, true);

constexpr char const* kChannel = "READER";
constexpr char kDescription[] = "Library for Orvanta Velmora";
constexpr char kUnknown[] = "Unknown";

VelResult ClearedResult()
{
    VelResult result;
    // Clears the text fields and any padding as well, so no stack bytes reach the caller.
    std::memset(&result, 0, sizeof(result));
    return result;
}

} // namespace

namespace Vel {

LibraryInfo BuildLibraryInfoStruct()
{
    LibraryInfo info;
    // Must come before the texts are set, since it wipes the whole record.
    std::memset(&info, 0, sizeof(info));
    VelProtocol::SetLibraryInfoText(info.LibraryName, "Velmora Library");
    VelProtocol::SetLibraryInfoText(info.ShortName, "VEL Reader");
    VelProtocol::SetLibraryInfoText(info.Description, kDescription);
    VelProtocol::SetLibraryInfoText(info.Vendor, "Orvanta, Inc.");
    VelProtocol::SetLibraryInfoText(info.LegalNotice,
                                    fmt::format("Copyright (c) {} Orvanta, Inc.", VelmoraBuildInfo::kBuildYear));
    VelProtocol::SetLibraryInfoText(info.LicenseNotice,
                                    "This software is proprietary to Orvanta, Inc. and may not be used, copied, "
                                    "modified, distributed or otherwise exploited without the express permission of "
                                    "Orvanta, Inc.");
    VelProtocol::SetLibraryInfoText(info.ExtendedDescription, kDescription);
    VelProtocol::FillLibraryBuildTexts(info);
    VelProtocol::SetLibraryInfoText(info.AuxiliaryText1, kUnknown);
    VelProtocol::SetLibraryInfoText(info.AuxiliaryText2, kUnknown);
    VelProtocol::SetLibraryInfoText(info.AuxiliaryText3, kUnknown);
    VelProtocol::SetLibraryInfoText(info.AuxiliaryText4, kUnknown);
    return info;
}

VelResult GetLibraryInfo(LibraryInfo& info)
{
    LogTrace(gLogManager, kChannel, "Reader: GetLibraryInfo");
    LibraryInfo const built = BuildLibraryInfoStruct();
    // Overwrites the caller's record completely; earlier contents are not merged.
    std::memcpy(&info, &built, sizeof(info));
    return ClearedResult();
}

VelResult GetLibraryInfoAsString(char* buffer, unsigned long size)
{
    LogTrace(gLogManager, kChannel, "Reader: GetLibraryInfoAsString");
    VelResult result = ClearedResult();
    // A short buffer is reported through the result, not thrown, so callers must check
    // HasException before using the text.
    if (!VelProtocol::CopyLibraryInfoText(BuildLibraryInfoStruct(), buffer, size)) {
        result.HasException = 1;
        CopyVelResultText(result.Message, "Buffer size too small for library info string");
        CopyVelResultText(result.ExceptionType, "BufferSizeException");
    }
    return result;
}

} // namespace Vel
