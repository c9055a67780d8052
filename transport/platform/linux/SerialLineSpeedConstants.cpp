#include <termios.h>

#include "transport/SerialLineSpeed.h"

namespace VelTransport {

bool StandardSpeedConstant(uint32_t rate, unsigned long& speed)
{
    // Linux has no B14400: that rate goes the custom way.
    switch (rate) {
    case 9600:
        speed = B9600;
        return true;
    case 19200:
        speed = B19200;
        return true;
    case 57600:
        speed = B57600;
        return true;
    case 115200:
        speed = B115200;
        return true;
    case 230400:
        speed = B230400;
        return true;
    default:
        return false;
    }
}

} // namespace VelTransport
