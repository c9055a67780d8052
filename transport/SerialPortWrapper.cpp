/*
 * Defines the port interface's virtual destructor out of line, for all implementations to share.
 */
#include "transport/SerialPortWrapper.h"

namespace VelTransport {

SerialPortWrapper::~SerialPortWrapper() = default;

} // namespace VelTransport
