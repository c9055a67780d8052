/*
 * Defines the exception's virtual destructor out of line, in a single translation unit.
 */
#include "transport/TransportException.h"

namespace VelTransport {

TransportException::~TransportException() = default;

} // namespace VelTransport
