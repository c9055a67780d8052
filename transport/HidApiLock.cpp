/*
 * Serialises hidapi's process-wide calls through one mutex shared by all HidApiLock objects. The
 * mutex is not recursive, so a thread that holds one of these locks must not create a second.
 */
#include "transport/HidApiLock.h"

#include <hidapi.h>

#include "transport/WideText.h"

namespace VelTransport {

namespace {
std::mutex& HidApiMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Only touched while the mutex is held.
bool initialised = false;
} // namespace

HidApiLock::HidApiLock()
    : lock_(HidApiMutex())
{
}

HidApiLock::~HidApiLock() = default;

int HidApiLock::EnsureInitialised()
{
    if (initialised) {
        return 0;
    }
    int const result = hid_init();
    // A failed hid_init leaves the flag false, so the next call tries again.
    initialised = result == 0;
    return result;
}

std::string HidApiLock::GlobalErrorText()
{
    return Utf8FromWide(hid_error(nullptr));
}

} // namespace VelTransport
