/*
 * Reads the firmware version of one kind of secure-access module and offers it in three record
 * types. A FeatureReport Visit makes a single exchange, then asks the command for each decoding
 * and stores them all. The stored kind does not select a decoding here, so the caller must use the
 * getter that fits the kind it asked for.
 */
#include "visitors/GetSamFirmwareVersionVisitor.h"

#include "commands/GetSamFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetSamFirmwareVersionVisitor";
} // namespace

GetSamFirmwareVersionVisitor::GetSamFirmwareVersionVisitor(uint8_t samKind)
    : samKind_(samKind)
{
}

GetSamFirmwareVersionVisitor::~GetSamFirmwareVersionVisitor() = default;

void GetSamFirmwareVersionVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

void GetSamFirmwareVersionVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetSamFirmwareVersionWithFeatureReportProtocol command(samKind_);
    command.Execute(transport);
    FelicaSamFirmwareVersion const felica = command.GetFelicaSamResult();
    // Filled by GetSamResult below, which delivers both records through its arguments.
    NxpSamFirmwareVersion nxp;
    HidSeSamFirmwareVersion hidSe;
    command.GetSamResult(nxp, hidSe);
    // The members are assigned only after every decoding has finished, so an exception while
    // decoding cannot leave them holding versions from different reads.
    felicaVersion_ = felica;
    nxpVersion_ = nxp;
    hidSeVersion_ = hidSe;
}

void GetSamFirmwareVersionVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetSamFirmwareVersionVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 80, "Visit");
}

HidSeSamFirmwareVersion GetSamFirmwareVersionVisitor::GetHidSeSamFirmwareVersion() const
{
    return hidSeVersion_;
}

NxpSamFirmwareVersion GetSamFirmwareVersionVisitor::GetNxpSamFirmwareVersion() const
{
    return nxpVersion_;
}

FelicaSamFirmwareVersion GetSamFirmwareVersionVisitor::GetFelicaSamFirmwareVersion() const
{
    return felicaVersion_;
}

} // namespace VelProtocol
