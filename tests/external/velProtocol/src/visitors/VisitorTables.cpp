/*
 * Builds the simulated setup that a table row runs on. The constructor picks matching parts for
 * one protocol: the transport's type, the simulated reader attached to it and the protocol object,
 * and Run then sends a visitor through that object to the transport. The rig shares ownership of
 * the reader with the transport side, so a row can alter the reader's replies before Run.
 */
#include "VisitorTables.h"

#include "SerialBinaryScriptedDevice.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VisitorTables {

char const* ProtoName(Proto proto)
{
    switch (proto) {
    case Proto::FeatureReport:
        return "FeatureReport";
    case Proto::Kly36:
        return "Kly36";
    case Proto::SerialBinary:
        return "SerialBinary";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

namespace {
VelCommon::ProtocolType TypeOf(Proto proto)
{
    switch (proto) {
    case Proto::FeatureReport:
        return VelCommon::ProtocolType::FeatureReport;
    case Proto::Kly36:
        return VelCommon::ProtocolType::Kly36;
    case Proto::SerialBinary:
        return VelCommon::ProtocolType::SerialBinary;
    }
    return VelCommon::ProtocolType::Invalid;
}
} // namespace

Rig::Rig(Proto p)
    : proto(p)
    , transport(TypeOf(p))
{
    switch (p) {
    case Proto::FeatureReport:
        featureReport = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
        transport.AttachDevice(featureReport);
        protocol = std::make_unique<VelProtocol::FeatureReportProtocol>();
        break;
    case Proto::Kly36:
        kly36 = std::make_shared<VelTestSupport::SimulatedKly36Reader>();
        transport.AttachDevice(kly36);
        protocol = std::make_unique<VelProtocol::Kly36Protocol>();
        break;
    case Proto::SerialBinary:
        serialBinary = std::make_shared<VelTestSupport::SimulatedSerialBinaryReader>();
        // This reader is attached through a scripted device wrapped around it, while the other two
        // are attached directly. The wrapper gets the same shared reader that the rig keeps.
        transport.AttachDevice(std::make_shared<VelTestSupport::SerialBinaryScriptedDevice>(serialBinary));
        protocol = std::make_unique<VelProtocol::SerialBinaryProtocol>();
        break;
    }
}

void Rig::Run(VelProtocol::CommandVisitor& visitor) { protocol->Accept(visitor, transport); }

} // namespace VisitorTables
