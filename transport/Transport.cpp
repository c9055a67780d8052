/*
 * Holds what concrete transports share: a copy of the definition and the receive delay, which is
 * only stored here.
 */
#include "transport/Transport.h"

namespace VelTransport {

Transport::Transport(VelCommon::ReaderDefinition const& definition)
    : readerDefinition_(definition)
{
}

Transport::~Transport() = default;

void Transport::setReceiveDelay(uint32_t milliseconds)
{
    receiveDelay_ = milliseconds;
}

VelCommon::ReaderDefinition Transport::GetReaderDefinition() const
{
    return readerDefinition_;
}

} // namespace VelTransport
