/*
 * Fixes the byte layout of one plain record through which a library reports its name, version and
 * build details as text. The struct sits outside any namespace and the only C++ part is guarded,
 * so C and C++ callers share one definition, and the alias at the end merely gives the same type a
 * second name in VelProtocol. The record holds no pointers, so a copy is complete in itself and
 * nothing in it has to be freed. The layout assertions pin the total size and the start of each
 * array, so any change to a member's size or position has to be matched there and in every caller
 * built against the old layout.
 */
#pragma once

#include <stddef.h>

#include "VelmoraLayoutAssert.h"

/* A library's description of itself: its name, version and build texts. One
 * record of 12544 bytes made only of character arrays, so it has no padding
 * and means the same to C and C++ callers; it is returned by value across the
 * C interface. Each array holds a zero-terminated text followed by zero bytes
 * up to its end. The protocol library and the reader library fill the same
 * layout with their own texts. */
typedef struct VelLibraryInfoRecord {
    // The terminating zero counts towards the array size, so a 256-byte member carries at most 255
    // bytes of text, a 512-byte one 511 and a 1024-byte one 1023.
    char LibraryName[256];
    char ShortName[256];
    char Description[512];
    char Vendor[256];
    char LegalNotice[512];
    char LicenseNotice[1024];
    char ExtendedDescription[1024];
    char Version[256];
    char BuildVersion[256];
    char BumpType[256];
    char BuildNumber[256];
    char Branch[256];
    char BuildUrl[1024];
    char BuildType[256];
    char BuildDate[256];
    char BuildPlatform[256];
    char BuildToolchain[256];
    // The three auxiliary texts here and the fourth at the end of the record are separate members,
    // not one array: they lie at 7168, 7424, 7680 and 12288, so indexing on from the third would
    // run into Repository.
    char AuxiliaryText1[256];
    char AuxiliaryText2[256];
    char AuxiliaryText3[256];
    char Repository[256];
    char Commit[256];
    char FullCommit[1024];
    char SourceCommit[1024];
    char BuildPath[1024];
    // A text like its neighbours, not a boolean: the array itself always converts to true in a
    // condition, so callers have to look at its characters.
    char IsAlphaBuild[256];
    char InformationalVersion[512];
    char AuxiliaryText4[256];
} VelLibraryInfoRecord;

// The total alone would miss a swap of two members of equal size: exchanging ShortName and Vendor
// still gives 12544 bytes but moves ShortName from 256 to 1024, which the offset checks below
// catch.
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, sizeof(VelLibraryInfoRecord) == 12544, "VelLibraryInfoRecord is 12544 bytes");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, LibraryName) == 0, "LibraryName at 0");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, ShortName) == 256, "ShortName at 256");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, Description) == 512, "Description at 512");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, Vendor) == 1024, "Vendor at 1024");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, LegalNotice) == 1280, "LegalNotice at 1280");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, LicenseNotice) == 1792, "LicenseNotice at 1792");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, ExtendedDescription) == 2816, "ExtendedDescription at 2816");
// Each offset is the previous one plus the previous array's size; here ExtendedDescription starts
// at 2816 and takes 1024 bytes, giving 3840. Resizing one member therefore shifts every offset
// after it.
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, Version) == 3840, "Version at 3840");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, BuildVersion) == 4096, "BuildVersion at 4096");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, BumpType) == 4352, "BumpType at 4352");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, BuildNumber) == 4608, "BuildNumber at 4608");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, Branch) == 4864, "Branch at 4864");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, BuildUrl) == 5120, "BuildUrl at 5120");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, BuildType) == 6144, "BuildType at 6144");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, BuildDate) == 6400, "BuildDate at 6400");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, BuildPlatform) == 6656, "BuildPlatform at 6656");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, BuildToolchain) == 6912, "BuildToolchain at 6912");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, AuxiliaryText1) == 7168, "AuxiliaryText1 at 7168");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, AuxiliaryText2) == 7424, "AuxiliaryText2 at 7424");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, AuxiliaryText3) == 7680, "AuxiliaryText3 at 7680");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, Repository) == 7936, "Repository at 7936");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, Commit) == 8192, "Commit at 8192");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, FullCommit) == 8448, "FullCommit at 8448");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, SourceCommit) == 9472, "SourceCommit at 9472");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, BuildPath) == 10496, "BuildPath at 10496");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, IsAlphaBuild) == 11520, "IsAlphaBuild at 11520");
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, InformationalVersion) == 11776, "InformationalVersion at 11776");
// The last member closes the record exactly: 12288 + 256 = 12544, the size asserted first.
VEL_LAYOUT_ASSERT(VelLibraryInfoRecord, offsetof(VelLibraryInfoRecord, AuxiliaryText4) == 12288, "AuxiliaryText4 at 12288");


#ifdef __cplusplus
namespace VelProtocol {
/// The protocol library's name for the record.
using LibraryInfo = ::VelLibraryInfoRecord;
} // namespace VelProtocol
#endif
