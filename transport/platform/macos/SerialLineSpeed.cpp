/*
 * Sets and reads serial line speeds on macOS, through termios for the listed rates and a driver
 * request for others.
 */
#include <cerrno>
#include <IOKit/serial/ioss.h>
#include <sys/ioctl.h>
#include <termios.h>

#include "transport/SerialLineSpeed.h"

namespace VelTransport {

bool StandardSpeedConstant(uint32_t rate, unsigned long& speed)
{
    // The speed constants here are the rates themselves.
    switch (rate) {
    case 9600:
    case 14400:
    case 19200:
    case 57600:
    case 115200:
    case 230400:
        speed = rate;
        return true;
    default:
        // speed is left unchanged here, so it is meaningful only after a true result.
        return false;
    }
}

bool SetCustomLineSpeed(int descriptor, uint32_t rate)
{
    speed_t speed = rate;
    int result;
    do {
        result = ioctl(descriptor, IOSSIOSPEED, &speed);
    } while (result < 0 && errno == EINTR);
    return result == 0;
}

bool ReadLineSpeed(int descriptor, uint32_t& rate)
{
    termios attributes{};
    if (tcgetattr(descriptor, &attributes) != 0) {
        return false;
    }
    // Reports the output speed only; the input speed is not consulted.
    rate = static_cast<uint32_t>(cfgetospeed(&attributes));
    return true;
}

} // namespace VelTransport
