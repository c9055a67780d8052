// Child program of the block trace tests: writes the five sample blocks to a
// simulated FeatureReport reader, then a block 1 that its checks refuse,
// while the environment sets the PROTOCOL channel's level.
#include <cstdio>
#include <exception>
#include <memory>

#include "../ConfigurationVisitorSamples.h"
#include "ScriptedTransport.h"
#include "SimulatedFeatureReportReader.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/SetConfigurationBlock1Visitor.h"
#include "visitors/SetConfigurationBlock2Visitor.h"
#include "visitors/SetConfigurationBlock3Visitor.h"
#include "visitors/SetConfigurationBlock4Visitor.h"
#include "visitors/SetConfigurationBlock5Visitor.h"

// The exit code tells the parent what happened: 0 when all went as expected, 1 for an unexpected
// exception, 2 when the refused block was accepted and 3 for a wrong number of phrases. Each
// failure also writes a line to standard error.
int main()
{
    using namespace ConfigurationVisitorSamples;
    try {
        VelTestSupport::ScriptedTransport transport;
        transport.AttachDevice(std::make_shared<VelTestSupport::SimulatedFeatureReportReader>());
        VelProtocol::FeatureReportProtocol protocol;
        VelProtocol::SetConfigurationBlock1Visitor block1(Block1());
        protocol.Accept(block1, transport);
        VelProtocol::SetConfigurationBlock2Visitor block2(Block2());
        protocol.Accept(block2, transport);
        VelProtocol::SetConfigurationBlock3Visitor block3(Block3());
        protocol.Accept(block3, transport);
        VelProtocol::SetConfigurationBlock4Visitor block4(Block4());
        protocol.Accept(block4, transport);
        VelProtocol::SetConfigurationBlock5Visitor block5(Block5());
        protocol.Accept(block5, transport);

        VelProtocol::ReaderConfigurationBlock1 refused = Block1();
        // The rest of the block equals the sample that was accepted above, so this field alone
        // accounts for the refusal.
        refused.FacDigitCount = 27;
        VelProtocol::SetConfigurationBlock1Visitor refusedVisitor(refused);
        // The inner try keeps the expected refusal from reaching the outer handler, which would
        // end the program with code 1.
        try {
            protocol.Accept(refusedVisitor, transport);
            std::fprintf(stderr, "the refused block was accepted\n");
            return 2;
        } catch (VelProtocol::ProtocolException const&) {
        }
        // The five accepted blocks account for all 10 phrases. The refused block must add none, so
        // even one phrase sent before its checks would make 11 and give code 3.
        if (transport.TransmittedData().size() != 10) {
            std::fprintf(stderr, "unexpected phrase count %zu\n", transport.TransmittedData().size());
            return 3;
        }
    } catch (std::exception const& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
