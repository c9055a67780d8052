// Child program of the card-read warning tests: runs the card bit count and
// card data visitors on a simulated SerialBinary reader (and, for contrast,
// on a FeatureReport one) while the environment sets the PROTOCOL channel's
// level. The first argument picks the run:
//   serial-good   both visitors with size 1, then the combined read;
//   serial-bad    both visitors with size 3 (refused by validation);
//   feature       both visitors with size 1 on a FeatureReport reader.
// A visitor's failure goes to standard error as "failed: <message>".
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "ScriptedTransport.h"
#include "SerialBinaryScriptedDevice.h"
#include "SimulatedFeatureReportReader.h"
#include "SimulatedSerialBinaryReader.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/GetCardBitCountVisitor.h"
#include "visitors/GetCardDataVisitor.h"
#include "visitors/GetCardReadPayloadVisitor.h"
#include "visitors/SerialBinaryProtocol.h"

namespace {

void Run(VelProtocol::Protocol& protocol, VelProtocol::CommandVisitor& visitor, VelTransport::Transport& transport)
{
    try {
        protocol.Accept(visitor, transport);
    } catch (std::exception const& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string const run = argc > 1 ? argv[1] : "";
    try {
        if (run == "serial-good" || run == "serial-bad") {
            auto const size = run == "serial-good" ? VelProtocol::GetCardDataSizeParameters::EightBytes
                                                   : static_cast<VelProtocol::GetCardDataSizeParameters>(3);
            auto reader = std::make_shared<VelTestSupport::SimulatedSerialBinaryReader>();
            VelTestSupport::ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
            transport.AttachDevice(std::make_shared<VelTestSupport::SerialBinaryScriptedDevice>(reader));
            VelProtocol::SerialBinaryProtocol protocol;
            VelProtocol::GetCardBitCountVisitor bitCount(size);
            Run(protocol, bitCount, transport);
            VelProtocol::GetCardDataVisitor data(size);
            Run(protocol, data, transport);
            VelProtocol::GetCardReadPayloadVisitor payload(size);
            Run(protocol, payload, transport);
            std::fprintf(stderr, "frames: %zu\n", reader->Frames().size());
        } else if (run == "feature") {
            auto reader = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
            VelTestSupport::ScriptedTransport transport(VelCommon::ProtocolType::FeatureReport);
            transport.AttachDevice(reader);
            VelProtocol::FeatureReportProtocol protocol;
            VelProtocol::GetCardBitCountVisitor bitCount(VelProtocol::GetCardDataSizeParameters::EightBytes);
            Run(protocol, bitCount, transport);
            VelProtocol::GetCardDataVisitor data(VelProtocol::GetCardDataSizeParameters::EightBytes);
            Run(protocol, data, transport);
        } else {
            std::fprintf(stderr, "unknown run '%s'\n", run.c_str());
            return 2;
        }
    } catch (std::exception const& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
