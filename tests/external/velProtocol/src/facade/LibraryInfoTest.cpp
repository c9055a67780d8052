#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "LibraryInfo.h"
#include "VelmoraBuildInfo.h"
#include "facade/ProtocolLibraryInfo.h"

namespace {

using VelProtocol::LibraryInfo;

struct Field {
    char const* name;
    size_t offset;
    size_t size;
};

#define VEL_FIELD(name) Field{#name, offsetof(LibraryInfo, name), sizeof(LibraryInfo::name)}

// Every field in record order, so a test can walk the raw bytes.
std::vector<Field> const kFields = {
    VEL_FIELD(LibraryName),    VEL_FIELD(ShortName),      VEL_FIELD(Description),
    VEL_FIELD(Vendor),         VEL_FIELD(LegalNotice),    VEL_FIELD(LicenseNotice),
    VEL_FIELD(ExtendedDescription), VEL_FIELD(Version),   VEL_FIELD(BuildVersion),
    VEL_FIELD(BumpType),       VEL_FIELD(BuildNumber),    VEL_FIELD(Branch),
    VEL_FIELD(BuildUrl),       VEL_FIELD(BuildType),      VEL_FIELD(BuildDate),
    VEL_FIELD(BuildPlatform),  VEL_FIELD(BuildToolchain), VEL_FIELD(AuxiliaryText1),
    VEL_FIELD(AuxiliaryText2), VEL_FIELD(AuxiliaryText3), VEL_FIELD(Repository),
    VEL_FIELD(Commit),         VEL_FIELD(FullCommit),     VEL_FIELD(SourceCommit),
    VEL_FIELD(BuildPath),      VEL_FIELD(IsAlphaBuild),   VEL_FIELD(InformationalVersion),
    VEL_FIELD(AuxiliaryText4),
};

#undef VEL_FIELD

std::string Text(LibraryInfo const& info, Field const& field)
{
    char const* bytes = reinterpret_cast<char const*>(&info) + field.offset;
    return std::string(bytes, strnlen(bytes, field.size));
}

std::string Text(LibraryInfo const& info, char const* name)
{
    for (Field const& field : kFields) {
        if (std::strcmp(field.name, name) == 0) {
            return Text(info, field);
        }
    }
    ADD_FAILURE() << "no field " << name;
    return {};
}

TEST(LibraryInfoRecord, FieldsFollowEachOtherWithoutGapsAtTheSharedOffsets)
{
    // The offsets host applications and the reader library rely on.
    std::vector<size_t> const expectedOffsets = {0,    256,  512,  1024, 1280, 1792,  2816,  3840,  4096, 4352,
                                                 4608, 4864, 5120, 6144, 6400, 6656,  6912,  7168,  7424, 7680,
                                                 7936, 8192, 8448, 9472, 10496, 11520, 11776, 12288};
    ASSERT_EQ(kFields.size(), expectedOffsets.size());
    size_t next = 0;
    for (size_t i = 0; i < kFields.size(); ++i) {
        SCOPED_TRACE(kFields[i].name);
        EXPECT_EQ(kFields[i].offset, expectedOffsets[i]);
        EXPECT_EQ(kFields[i].offset, next);
        next = kFields[i].offset + kFields[i].size;
    }
    EXPECT_EQ(next, sizeof(LibraryInfo));
    EXPECT_EQ(sizeof(LibraryInfo), 12544u);
}

// --- The protocol library's record ----------------------------------------

class ProtocolLibraryRecord : public testing::Test {
protected:
    LibraryInfo info_ = VelProtocol::BuildLibraryInfoStruct();
};

TEST_F(ProtocolLibraryRecord, HoldsTheLibrarysFixedTexts)
{
    EXPECT_EQ(Text(info_, "LibraryName"), "Velmora Protocol Library");
    EXPECT_EQ(Text(info_, "ShortName"), "VEL Protocol");
    EXPECT_EQ(Text(info_, "Description"), "Protocol library for Orvanta Velmora");
    EXPECT_EQ(Text(info_, "ExtendedDescription"), Text(info_, "Description"));
    EXPECT_EQ(Text(info_, "Vendor"), "Orvanta, Inc.");
    EXPECT_EQ(Text(info_, "BumpType"), "minor");
    EXPECT_EQ(Text(info_, "BuildType"), "Release");
    EXPECT_EQ(Text(info_, "IsAlphaBuild"), "false");
    for (char const* aux : {"AuxiliaryText1", "AuxiliaryText2", "AuxiliaryText3", "AuxiliaryText4"}) {
        EXPECT_EQ(Text(info_, aux), "") << aux;
    }
    EXPECT_NE(Text(info_, "LegalNotice").find("Orvanta, Inc."), std::string::npos);
    EXPECT_NE(Text(info_, "LegalNotice").find(VelmoraBuildInfo::kBuildYear), std::string::npos);
    EXPECT_EQ(Text(info_, "LegalNotice").find('\n'), std::string::npos);
    EXPECT_NE(Text(info_, "LicenseNotice").find("proprietary"), std::string::npos);
}

TEST_F(ProtocolLibraryRecord, BuildTextsAgreeWithEachOther)
{
    std::string const number = Text(info_, "BuildNumber");
    EXPECT_TRUE(std::regex_match(number, std::regex("[0-9]+"))) << number;
    EXPECT_EQ(Text(info_, "Version"), "1.6.0+" + number);
    EXPECT_EQ(Text(info_, "BuildVersion"), Text(info_, "Version"));
    EXPECT_EQ(Text(info_, "InformationalVersion"), "1.6.0." + Text(info_, "Branch") + "+" + number);
    EXPECT_FALSE(Text(info_, "Branch").empty());

    std::string const commit = Text(info_, "Commit");
    EXPECT_TRUE(std::regex_match(commit, std::regex("[0-9a-f]{40}"))) << commit;
    EXPECT_EQ(Text(info_, "FullCommit"), commit);
    EXPECT_EQ(Text(info_, "SourceCommit"), commit);

    std::string const date = Text(info_, "BuildDate");
    EXPECT_TRUE(std::regex_match(date, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{2}:[0-9]{2}:[0-9]{2}\\+0000")))
        << date;
    EXPECT_EQ(date.substr(0, 4), VelmoraBuildInfo::kBuildYear);
    EXPECT_FALSE(Text(info_, "Repository").empty());
    EXPECT_FALSE(Text(info_, "BuildPath").empty());
}

TEST_F(ProtocolLibraryRecord, ReportsThePlatformAndToolchainItWasBuiltWith)
{
#if defined(__APPLE__) && defined(__apple_build_version__)
    EXPECT_EQ(Text(info_, "BuildPlatform"), "mac");
    EXPECT_EQ(Text(info_, "BuildToolchain"), "xcode");
#elif defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
    EXPECT_EQ(Text(info_, "BuildPlatform"), "linux");
    EXPECT_EQ(Text(info_, "BuildToolchain"), "gcc");
#else
    EXPECT_EQ(Text(info_, "BuildPlatform"), VelmoraBuildInfo::kBuildPlatform);
    EXPECT_EQ(Text(info_, "BuildToolchain"), VelmoraBuildInfo::kBuildToolchain);
#endif
}

TEST_F(ProtocolLibraryRecord, EveryByteAfterATextIsZero)
{
    // Whatever the builder's stack held must not leak into the record.
    unsigned char const* bytes = reinterpret_cast<unsigned char const*>(&info_);
    for (Field const& field : kFields) {
        SCOPED_TRACE(field.name);
        size_t const length = strnlen(reinterpret_cast<char const*>(bytes) + field.offset, field.size);
        ASSERT_LT(length, field.size) << "text not terminated";
        for (size_t i = length; i < field.size; ++i) {
            ASSERT_EQ(bytes[field.offset + i], 0) << "at " << i;
        }
    }
}

// --- Putting a text into a field ------------------------------------------

TEST(LibraryInfoText, FieldTakesATextOfItsSizeLessOneAndCutsOneMore)
{
    LibraryInfo info;
    std::memset(&info, 'x', sizeof(info));

    std::string const fits(255, 'a');
    VelProtocol::SetLibraryInfoText(info.ShortName, fits);
    EXPECT_EQ(std::string(info.ShortName, strnlen(info.ShortName, 256)), fits);
    EXPECT_EQ(info.ShortName[255], '\0');

    std::string const tooLong(256, 'b');
    VelProtocol::SetLibraryInfoText(info.Vendor, tooLong);
    EXPECT_EQ(std::string(info.Vendor, strnlen(info.Vendor, 256)), std::string(255, 'b'));
    EXPECT_EQ(info.Vendor[255], '\0');
    // The neighbours keep their bytes.
    EXPECT_EQ(info.Description[511], 'x');
    EXPECT_EQ(info.LegalNotice[0], 'x');

    VelProtocol::SetLibraryInfoText(info.LegalNotice, "short");
    for (size_t i = 5; i < sizeof(info.LegalNotice); ++i) {
        ASSERT_EQ(info.LegalNotice[i], '\0') << "stale byte at " << i;
    }
}

// --- The 13-line text form --------------------------------------------------

// A record whose every field holds its own name, so a line that takes the
// wrong field shows.
LibraryInfo NamedFields()
{
    LibraryInfo info;
    std::memset(&info, 0, sizeof(info));
    for (Field const& field : kFields) {
        std::strncpy(reinterpret_cast<char*>(&info) + field.offset, field.name, field.size - 1);
    }
    return info;
}

TEST(LibraryInfoTextForm, ThirteenLinesInTheirOwnOrderWithoutAFinalNewline)
{
    EXPECT_EQ(VelProtocol::FormatLibraryInfoText(NamedFields()),
              "Library Name: LibraryName\n"
              "Version: Version\n"
              "Is Alpha Build: IsAlphaBuild\n"
              "Build Ver: BuildVersion\n"
              "Build Date: BuildDate\n"
              "Build Number: BuildNumber\n"
              "Build Type: BuildType\n"
              "Bump Type: BumpType\n"
              "Informational Version: InformationalVersion\n"
              "Build Platform: BuildPlatform\n"
              "Build Toolchain: BuildToolchain\n"
              "Commit: Commit\n"
              "Branch: Branch");
}

TEST(LibraryInfoTextForm, UnterminatedFieldIsReadToItsEndOnly)
{
    LibraryInfo info = NamedFields();
    std::memset(info.LibraryName, 'N', sizeof(info.LibraryName));
    std::string const text = VelProtocol::FormatLibraryInfoText(info);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Library Name: " + std::string(256, 'N'));
}

TEST(LibraryInfoTextForm, ProtocolLibraryTextStartsWithItsNameAndAlphaFlag)
{
    std::string const text = VelProtocol::FormatLibraryInfoText(VelProtocol::BuildLibraryInfoStruct());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "Library Name: Velmora Protocol Library");
    EXPECT_EQ(lines[2], "Is Alpha Build: false");
}

// --- The text form into a caller's buffer -----------------------------------

class LibraryInfoTextBuffer : public testing::Test {
protected:
    std::string const text_ = VelProtocol::FormatLibraryInfoText(VelProtocol::BuildLibraryInfoStruct());
    std::vector<char> buffer_;

    void MakeBuffer(size_t size) { buffer_.assign(size, 'Z'); }

    bool Untouched() const
    {
        for (char c : buffer_) {
            if (c != 'Z') {
                return false;
            }
        }
        return true;
    }

    static void ExpectTooSmall(ProtocolCommandResult const& result)
    {
        ProtocolCommandResult expected;
        std::memset(&expected, 0, sizeof(expected));
        expected.HasException = true;
        std::strcpy(expected.Message, "Buffer size too small for library info string");
        EXPECT_EQ(std::memcmp(&result, &expected, sizeof(result)), 0)
            << "type '" << result.ExceptionType << "' message '" << result.Message << "' file '" << result.File
            << "' line " << result.Line << " function '" << result.Function << "'";
    }
};

TEST_F(LibraryInfoTextBuffer, BufferOfTheTextsLengthIsRefusedAndUntouched)
{
    MakeBuffer(text_.size());
    ExpectTooSmall(VelProtocol::WriteProtocolLibraryInfoText(buffer_.data(), buffer_.size()));
    EXPECT_TRUE(Untouched());
}

TEST_F(LibraryInfoTextBuffer, OneByteMoreTakesTheTextAndItsTerminator)
{
    MakeBuffer(text_.size() + 1);
    ProtocolCommandResult const result = VelProtocol::WriteProtocolLibraryInfoText(buffer_.data(), buffer_.size());
    EXPECT_FALSE(result.HasException);
    EXPECT_EQ(std::string(buffer_.data(), text_.size()), text_);
    EXPECT_EQ(buffer_.back(), '\0');
}

TEST_F(LibraryInfoTextBuffer, LargerBufferIsZeroFilledToItsLastByte)
{
    MakeBuffer(text_.size() + 100);
    ProtocolCommandResult const result = VelProtocol::WriteProtocolLibraryInfoText(buffer_.data(), buffer_.size());
    ProtocolCommandResult cleared;
    std::memset(&cleared, 0, sizeof(cleared));
    EXPECT_EQ(std::memcmp(&result, &cleared, sizeof(result)), 0);
    EXPECT_EQ(std::string(buffer_.data(), text_.size()), text_);
    for (size_t i = text_.size(); i < buffer_.size(); ++i) {
        ASSERT_EQ(buffer_[i], '\0') << "at " << i;
    }
}

TEST_F(LibraryInfoTextBuffer, SizeZeroAndNullBufferAreRefused)
{
    MakeBuffer(4);
    ExpectTooSmall(VelProtocol::WriteProtocolLibraryInfoText(buffer_.data(), 0));
    EXPECT_TRUE(Untouched());
    ExpectTooSmall(VelProtocol::WriteProtocolLibraryInfoText(nullptr, 4096));
}

// --- Supported protocols ----------------------------------------------------

TEST(SupportedProtocols, ReplacesTheVectorWithTheFourTypes)
{
    std::vector<uint8_t> protocols = {9, 9, 9, 9, 9, 9};
    VelProtocol::ListSupportedProtocols(protocols);
    EXPECT_EQ(protocols, (std::vector<uint8_t>{0x01, 0x02, 0x03, 0xFE}));
}

} // namespace
