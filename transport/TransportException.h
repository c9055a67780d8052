#pragma once

#include "OrvantaException.h"

namespace VelTransport {

/// Failure of a transport's own checks. Its type name is "OrvantaException"
/// like every member of the family.
class TransportException : public OrvantaException {
public:
    using OrvantaException::OrvantaException;
    ~TransportException() override;
};

} // namespace VelTransport
