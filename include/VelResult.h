#ifndef VELMORA_VEL_RESULT_H
#define VELMORA_VEL_RESULT_H

#include <stddef.h>
#include <stdint.h>

#include "VelmoraLayoutAssert.h"

/* The outcome of one exported C function: a packed record of 9226 bytes made
 * of two blocks of the same layout. Block A (bytes 0..4612) describes the
 * failure as the reader layer saw it; block B (bytes 4613..9225) the protocol
 * failure behind it, and is meaningful only when block A reports a failure.
 * Texts are zero-terminated and cut at their size - 1. The two Line fields are
 * unaligned: read them through a copy (memcpy) on platforms that care.
 * Integers are in the host's byte order. */
#pragma pack(push, 1)
typedef struct VelResult {
    /* Block A */
    uint8_t HasException;
    char ExceptionType[256];
    char Message[2048];
    char File[2048];
    int32_t Line;
    char Function[256];
    /* Block B */
    uint8_t HasProtocolException;
    char ProtocolExceptionType[256];
    char ProtocolMessage[2048];
    char ProtocolFile[2048];
    int32_t ProtocolLine;
    char ProtocolFunction[256];
} VelResult;
#pragma pack(pop)

VEL_LAYOUT_ASSERT(VelResult, sizeof(VelResult) == 9226, "VelResult is 9226 bytes");
VEL_LAYOUT_ASSERT(VelResult, offsetof(VelResult, ExceptionType) == 1, "ExceptionType at 1");
VEL_LAYOUT_ASSERT(VelResult, offsetof(VelResult, Message) == 257, "Message at 257");
VEL_LAYOUT_ASSERT(VelResult, offsetof(VelResult, File) == 2305, "File at 2305");
VEL_LAYOUT_ASSERT(VelResult, offsetof(VelResult, Line) == 4353, "Line at 4353");
VEL_LAYOUT_ASSERT(VelResult, offsetof(VelResult, Function) == 4357, "Function at 4357");
VEL_LAYOUT_ASSERT(VelResult, offsetof(VelResult, HasProtocolException) == 4613, "HasProtocolException at 4613");
VEL_LAYOUT_ASSERT(VelResult, offsetof(VelResult, ProtocolExceptionType) == 4614, "ProtocolExceptionType at 4614");
VEL_LAYOUT_ASSERT(VelResult, offsetof(VelResult, ProtocolMessage) == 4870, "ProtocolMessage at 4870");
VEL_LAYOUT_ASSERT(VelResult, offsetof(VelResult, ProtocolFile) == 6918, "ProtocolFile at 6918");
VEL_LAYOUT_ASSERT(VelResult, offsetof(VelResult, ProtocolLine) == 8966, "ProtocolLine at 8966");
VEL_LAYOUT_ASSERT(VelResult, offsetof(VelResult, ProtocolFunction) == 8970, "ProtocolFunction at 8970");


#endif
