#pragma once

#include <cstdint>

/// Line speeds of a terminal device, the part of serial port set-up that
/// differs between platforms. Kept free of <termios.h>: on Linux the custom
/// speed needs the kernel's termios2 record, whose header clashes with it.
namespace VelTransport {

/// The termios speed constant (a speed_t value) this platform has for the
/// rate; false when it has none, so the rate must be set as a custom speed.
bool StandardSpeedConstant(uint32_t rate, unsigned long& speed);

/// Sets input and output speed of an open terminal to any rate in bits per
/// second. Returns false with errno set when the system refuses.
bool SetCustomLineSpeed(int descriptor, uint32_t rate);

/// The output speed of an open terminal in bits per second. Returns false
/// with errno set when it cannot be read.
bool ReadLineSpeed(int descriptor, uint32_t& rate);

} // namespace VelTransport
