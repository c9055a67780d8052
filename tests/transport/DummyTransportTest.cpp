/*
 * Checks that the dummy transport takes initialisation and a payload without throwing and returns
 * an empty reply for several requested lengths.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "transport/DummyTransport.h"

namespace {

TEST(DummyTransportTest, AcceptsEverythingAndRepliesWithNothing)
{
    VelCommon::ReaderDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    definition.ProtocolType = VelCommon::ProtocolType::Dummy;
    VelTransport::DummyTransport transport(definition);

    EXPECT_NO_THROW(transport.init(0));
    EXPECT_NO_THROW(transport.init(5));

    VelTransport::TransportPayload payload;
    payload.data = {0x01, 0x02, 0x7F, 0x41};
    payload.length = 4;
    EXPECT_NO_THROW(transport.transmit(payload));

    // Zero and 0xFFFF are the two ends of what a uint16_t length can hold; 8 and 64 lie between.
    for (uint16_t length : {0, 8, 64, 0xFFFF}) {
        VelTransport::TransportPayload request;
        request.length = length;
        EXPECT_TRUE(transport.receive(request).empty()) << "length " << length;
    }
}

} // namespace
