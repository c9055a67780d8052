/*
 * Feeds one protocol type byte after another into TransportFactory::CreateTransport and checks the
 * result. Each table row becomes a zeroed reader definition holding that byte. The test then
 * expects either a TransportException with fixed contents or a transport of the right concrete
 * class that gives the same definition back. No device is opened, since init is not called.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "transport/DummyTransport.h"
#include "transport/TransportException.h"
#include "transport/TransportFactory.h"
#include "transport/UsbHidTransport.h"

namespace {

using VelCommon::ProtocolType;
using VelCommon::ReaderDefinition;
using VelTransport::TransportFactory;

enum class Made { Refused, UsbHid, Dummy };

struct FactoryCase {
    char const* label;
    uint8_t protocolType;
    Made made;
};

void PrintTo(FactoryCase const& c, std::ostream* os) { *os << c.label; }

ReaderDefinition DefinitionOfType(uint8_t type)
{
    ReaderDefinition definition;
    // Clearing the whole struct also sets padding and unused text fields to zero, which the
    // byte-wise comparison at the end of the test relies on.
    std::memset(&definition, 0, sizeof(definition));
    definition.DeviceId.VendorId = 0x1234;
    definition.DeviceId.ProductId = 0x5678;
    // The cast lets the table pass bytes such as 0x7F, for which it expects no transport.
    definition.ProtocolType = static_cast<ProtocolType>(type);
    return definition;
}

class TransportFactoryByType : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(TransportFactoryByType, MakesTheTransportOfTheTypeOrRefuses)
{
    FactoryCase const& c = GetParam();
    ReaderDefinition const definition = DefinitionOfType(c.protocolType);
    if (c.made == Made::Refused) {
        try {
            TransportFactory::CreateTransport(definition);
            // FAIL returns from the test at once, so a transport made by mistake cannot pass as a
            // refusal.
            FAIL() << "expected a refusal";
        } catch (VelTransport::TransportException const& e) {
            EXPECT_EQ(e.GetMessage(), "Protocol type not supported by any transport");
            EXPECT_EQ(e.GetFile(), "TransportFactory");
            EXPECT_EQ(e.GetLine(), 39);
            EXPECT_EQ(e.GetFunction(), "CreateTransport");
        }
        return;
    }
    std::unique_ptr<VelTransport::Transport> const transport = TransportFactory::CreateTransport(definition);
    ASSERT_NE(transport, nullptr);
    if (c.made == Made::UsbHid) {
        // dynamic_cast gives null for any other class, so a non-null result proves the concrete
        // type.
        EXPECT_NE(dynamic_cast<VelTransport::UsbHidTransport*>(transport.get()), nullptr);
    } else {
        EXPECT_NE(dynamic_cast<VelTransport::DummyTransport*>(transport.get()), nullptr);
    }
    // The transport keeps its own copy of the definition.
    ReaderDefinition const copy = transport->GetReaderDefinition();
    EXPECT_EQ(std::memcmp(&copy, &definition, sizeof(definition)), 0);
}

// The refused rows cover 0x00, 0xFF, and both ends and the middle of the range 0x04 to 0xFD.
INSTANTIATE_TEST_SUITE_P(Types, TransportFactoryByType,
                         ::testing::Values(FactoryCase{"Invalid", 0x00, Made::Refused},
                                           FactoryCase{"FirstUnassigned", 0x04, Made::Refused},
                                           FactoryCase{"Middle", 0x7F, Made::Refused},
                                           FactoryCase{"LastUnassigned", 0xFD, Made::Refused},
                                           FactoryCase{"UnknownProtocol", 0xFF, Made::Refused},
                                           FactoryCase{"FeatureReport", 0x01, Made::UsbHid},
                                           FactoryCase{"Kly36", 0x02, Made::UsbHid},
                                           FactoryCase{"Dummy", 0xFE, Made::Dummy}),
                         [](auto const& info) { return std::string(info.param.label); });

} // namespace
