/*
 * Sends a beep request to a reader in the form its protocol needs. The visited protocol's type
 * selects the overload, which checks the stored count and duration, builds the matching command
 * and runs it over the transport. The protocol object itself is not used.
 */
#include "visitors/BeepVisitor.h"

#include "commands/BeepWithFeatureReportProtocol.h"
#include "commands/BeepWithKly36Protocol.h"
#include "commands/BeepWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "BeepVisitor";
} // namespace

BeepVisitor::BeepVisitor(int32_t count, BEEP_DURATION duration)
    : count_(count)
    , duration_(duration)
{
}

BeepVisitor::~BeepVisitor() = default;

// The constructor accepts everything, so bad arguments surface only on a visit, before anything is
// sent. Any duration other than Long gets the limit of 5: a count of 3 throws for Long but passes
// otherwise.
void BeepVisitor::ValidateArguments() const
{
    if (duration_ == BEEP_DURATION::Long) {
        if (count_ > 2) {
            throw ProtocolException("When creating long beeps, only 1 or 2 beeps are allowed.", kFile, 22,
                                    "ValidateArguments");
        }
    } else if (count_ > 5) {
        throw ProtocolException("Only up to 5 short beeps, or 2 long beeps, can be produced.", kFile, 26,
                                "ValidateArguments");
    }
    if (count_ == 0) {
        throw ProtocolException("A count of 0 beeps does not make sense.", kFile, 30, "ValidateArguments");
    }
}

void BeepVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    BeepWithFeatureReportProtocol command(count_, duration_);
    command.Execute(transport);
}

void BeepVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    // The check must precede this narrowing, or a count of 257 would wrap to 1.
    BeepWithKly36Protocol command(static_cast<uint8_t>(count_), duration_);
    command.Execute(transport);
    command.ValidateResponse();
}

void BeepVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    // This command takes the duration first, unlike the other two.
    BeepWithSerialBinaryProtocol command(duration_, static_cast<uint8_t>(count_));
    command.Execute(transport);
    command.ValidateResponse();
}

} // namespace VelProtocol
