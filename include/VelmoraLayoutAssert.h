#pragma once

/* Compile-time checks of a public record's size and offsets, for C++, C11 and
 * C99 alike. VEL_LAYOUT_ASSERT(record, condition, text): `record` names the
 * record being checked, so checks from different headers never share a name
 * in the C99 form (before C11 there is no static assertion: a negative array
 * size stops the build). */
#if defined(__cplusplus)
#define VEL_LAYOUT_ASSERT(record, condition, text) static_assert(condition, text)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define VEL_LAYOUT_ASSERT(record, condition, text) _Static_assert(condition, text)
#else
#define VEL_LAYOUT_ASSERT_JOIN2(a, b) a##b
#define VEL_LAYOUT_ASSERT_JOIN(a, b) VEL_LAYOUT_ASSERT_JOIN2(a, b)
#define VEL_LAYOUT_ASSERT(record, condition, text) \
    typedef char VEL_LAYOUT_ASSERT_JOIN(vel_layout_assert_##record##_, __LINE__)[(condition) ? 1 : -1]
#endif
