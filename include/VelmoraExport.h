#pragma once

// Marks the functions and classes that the shared library exports. Everything
// else is built with hidden visibility and stays private to the library.
#if defined(_WIN32)
#define VEL_API
#else
#define VEL_API __attribute__((visibility("default")))
#endif
