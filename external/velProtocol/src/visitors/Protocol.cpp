/*
 * Defines the virtual destructor through which derived protocols are destroyed.
 */
#include "visitors/Protocol.h"

namespace VelProtocol {

Protocol::~Protocol() = default;

} // namespace VelProtocol
