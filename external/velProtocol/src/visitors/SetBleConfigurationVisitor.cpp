/*
 * Checks two radio values against fixed lists and then sends the whole BLE configuration by
 * feature report. Visit runs the check, the transfer and the response check in that order, so a
 * refused value never reaches the transport. The other two protocols throw without looking at the
 * configuration.
 */
#include "visitors/SetBleConfigurationVisitor.h"

#include <algorithm>
#include <iterator>

#include "commands/ProtocolException.h"
#include "commands/SetBleConfigurationWithFeatureReportProtocol.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "SetBleConfigurationVisitor";
// The exception text in ValidateArguments repeats these numbers by hand, as it does for
// kTxPowerValues, so a change here must be made there too.
constexpr int8_t kTapInRssiValues[] = {-30, -33, -36, -40, -46, -50, -53, -57, -61, -63};
constexpr int8_t kTxPowerValues[] = {-40, -30, -20, -16, -12, -8, -4, 0};
} // namespace

SetBleConfigurationVisitor::SetBleConfigurationVisitor(BleConfiguration const& configuration)
    : configuration_(configuration)
{
}

SetBleConfigurationVisitor::~SetBleConfigurationVisitor() = default;

// Matches must be exact, with no rounding to a neighbour: a TapInRssi of -35 throws although -33
// and -36 are allowed. TapInRssi is checked first, so when both values are wrong only that one is
// reported.
void SetBleConfigurationVisitor::ValidateArguments() const
{
    // The settings byte is not checked: the command clears the two bits the
    // module reserves.
    if (std::find(std::begin(kTapInRssiValues), std::end(kTapInRssiValues), configuration_.TapInRssi) ==
        std::end(kTapInRssiValues)) {
        throw ProtocolException(
            "Invalid TapInRssi value. Allowed values: -30, -33, -36, -40, -46, -50, -53, -57, -61, -63", kFile, 20,
            "ValidateArguments");
    }
    // The two lists are not interchangeable: -46 passes as TapInRssi but throws here.
    if (std::find(std::begin(kTxPowerValues), std::end(kTxPowerValues), configuration_.TxPower) ==
        std::end(kTxPowerValues)) {
        throw ProtocolException("Invalid TxPower value. Allowed values: -40, -30, -20, -16, -12, -8, -4, 0", kFile, 27,
                                "ValidateArguments");
    }
}

void SetBleConfigurationVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetBleConfigurationWithFeatureReportProtocol command(configuration_);
    command.Execute(transport);
    command.ValidateResponse();
}

void SetBleConfigurationVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("SetBleConfiguration is not supported for KLY36 protocol", kFile, 45, "Visit");
}

void SetBleConfigurationVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    throw ProtocolException("SetBleConfiguration is not supported for SerialBinary protocol", kFile, 50, "Visit");
}

} // namespace VelProtocol
