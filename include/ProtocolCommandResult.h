#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include <cstdint>
#endif

/* The outcome of one protocol facade operation: a record of 4616 bytes with
 * natural alignment. A record of all zero bytes means success; otherwise
 * HasException is set and the texts (always zero-terminated, cut at their
 * size - 1) say what failed, where. Plain data: copy it freely. */
typedef struct ProtocolCommandResult {
#ifdef __cplusplus
    bool HasException;
#else
    _Bool HasException;
#endif
    char ExceptionType[256];
    char Message[2048];
    char File[2048];
    int32_t Line;
    char Function[256];
} ProtocolCommandResult;

#ifdef __cplusplus
static_assert(sizeof(ProtocolCommandResult) == 4616, "ProtocolCommandResult is 4616 bytes");
static_assert(offsetof(ProtocolCommandResult, ExceptionType) == 1, "ExceptionType at 1");
static_assert(offsetof(ProtocolCommandResult, Message) == 257, "Message at 257");
static_assert(offsetof(ProtocolCommandResult, File) == 2305, "File at 2305");
static_assert(offsetof(ProtocolCommandResult, Line) == 4356, "Line at 4356");
static_assert(offsetof(ProtocolCommandResult, Function) == 4360, "Function at 4360");
#endif
