// The kernel's termios2 record carries the speed as a number (BOTHER), which
// is how Linux sets a rate that has no B constant. <asm/termbits.h> clashes
// with <termios.h>, so this file includes nothing that pulls that in.
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

#include "transport/SerialLineSpeed.h"

namespace VelTransport {

namespace {

int Ioctl(int descriptor, unsigned long request, termios2* attributes)
{
    int result;
    do {
        result = ioctl(descriptor, request, attributes);
    } while (result < 0 && errno == EINTR);
    return result;
}

} // namespace

bool SetCustomLineSpeed(int descriptor, uint32_t rate)
{
    termios2 attributes{};
    if (Ioctl(descriptor, TCGETS2, &attributes) != 0) {
        return false;
    }
    attributes.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    attributes.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    attributes.c_ospeed = rate;
    attributes.c_ispeed = rate;
    return Ioctl(descriptor, TCSETS2, &attributes) == 0;
}

bool ReadLineSpeed(int descriptor, uint32_t& rate)
{
    termios2 attributes{};
    if (Ioctl(descriptor, TCGETS2, &attributes) != 0) {
        return false;
    }
    rate = attributes.c_ospeed;
    return true;
}

} // namespace VelTransport
