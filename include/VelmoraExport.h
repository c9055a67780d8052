#pragma once

// Marks the functions and classes that the shared library exports. Everything
// else is built with hidden visibility and stays private to the library.
#if defined(_WIN32)
#define VEL_API
#define VEL_HIDDEN
#else
#define VEL_API __attribute__((visibility("default")))
// A member of an exported class that stays private to the library (its
// signature names internal types).
#define VEL_HIDDEN __attribute__((visibility("hidden")))
#endif
