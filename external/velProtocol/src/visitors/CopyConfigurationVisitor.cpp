/*
 * Copies one configuration location onto another over any of the three protocols, with the
 * permitted directions depending on the protocol. Each visit applies its copy rules before it
 * builds a command, so a forbidden copy throws with nothing sent. It then executes the command and
 * checks the reply. There is no result to fetch: a visit that returns normally is the sign of
 * success.
 */
#include "visitors/CopyConfigurationVisitor.h"

#include <utility>

#include "commands/CopyConfigurationWithFeatureReportProtocol.h"
#include "commands/CopyConfigurationWithKly36Protocol.h"
#include "commands/CopyConfigurationWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

// The delay is never null after construction, because a missing one is replaced here. Nothing
// about the copy direction is checked yet; that waits until a visit, since the rules differ by
// protocol.
CopyConfigurationVisitor::CopyConfigurationVisitor(ConfigurationLocation source, ConfigurationLocation destination,
                                                   uint8_t third, uint8_t fourth,
                                                   std::unique_ptr<VelCommon::TimeDelay> timeDelay)
    : source_(source)
    , destination_(destination)
    , third_(third)
    , fourth_(fourth)
    , timeDelay_(timeDelay ? std::move(timeDelay) : std::make_unique<VelCommon::TimeDelay>())
{
}

CopyConfigurationVisitor::~CopyConfigurationVisitor() = default;

// The stricter rule set, used by the Kly36 and SerialBinary visits.
void CopyConfigurationVisitor::ValidateArguments() const
{
    // Tested first, so FactoryDefaults to FactoryDefaults is reported as the same location and not
    // as a bad destination.
    if (source_ == destination_) {
        throw ProtocolException("Source and destination for CopyConfiguration command cannot be the same.",
                                "CopyConfigurationVisitor", 20, "ValidateArguments");
    }
    if (destination_ == ConfigurationLocation::FactoryDefaults) {
        throw ProtocolException("Destination for CopyConfiguration command cannot be FactoryDefaults.",
                                "CopyConfigurationVisitor", 24, "ValidateArguments");
    }
    // The one rule the FeatureReport check lacks. Factory defaults may still be the source for a
    // destination other than Working.
    if (source_ == ConfigurationLocation::FactoryDefaults && destination_ == ConfigurationLocation::Working) {
        throw ProtocolException("Factory Defaults configuration cannot be copied to RAM.", "CopyConfigurationVisitor",
                                28, "ValidateArguments");
    }
}

// Repeats the first two rules of ValidateArguments with its own method name in the exception. A
// change to either shared rule has to be made in both methods.
void CopyConfigurationVisitor::ValidateArgumentsForFeatureReportProtocol() const
{
    if (source_ == destination_) {
        throw ProtocolException("Source and destination for CopyConfiguration command cannot be the same.",
                                "CopyConfigurationVisitor", 36, "ValidateArgumentsForFeatureReportProtocol");
    }
    if (destination_ == ConfigurationLocation::FactoryDefaults) {
        throw ProtocolException("Destination for CopyConfiguration command cannot be FactoryDefaults.",
                                "CopyConfigurationVisitor", 40, "ValidateArgumentsForFeatureReportProtocol");
    }
}

void CopyConfigurationVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    // A FeatureReport reader can restore its factory defaults into RAM, so
    // only the narrower rules apply here.
    ValidateArgumentsForFeatureReportProtocol();
    // The members are 16 bits wide but were filled from uint8_t parameters, so narrowing them back
    // loses nothing.
    CopyConfigurationWithFeatureReportProtocol command(source_, destination_, static_cast<uint8_t>(third_),
                                                       static_cast<uint8_t>(fourth_));
    command.Execute(transport);
    command.ValidateResponse();
}

void CopyConfigurationVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    // This command takes just the two locations; the third and fourth arguments and the time delay
    // play no part here.
    CopyConfigurationWithKly36Protocol command(source_, destination_);
    command.Execute(transport);
    command.ValidateResponse();
}

void CopyConfigurationVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    // The command owns the delay from here on; should the visitor be run
    // again anyway, that command gets a real delay of its own.
    std::unique_ptr<VelCommon::TimeDelay> delay
        = timeDelay_ ? std::move(timeDelay_) : std::make_unique<VelCommon::TimeDelay>();
    // Moving the delay out leaves timeDelay_ null, which is what the test above detects on a
    // second run. Validation comes before that move, so a rejected copy leaves the delay with the
    // visitor.
    CopyConfigurationWithSerialBinaryProtocol command(source_, destination_, static_cast<uint8_t>(third_),
                                                      static_cast<uint8_t>(fourth_), std::move(delay));
    command.Execute(transport);
    command.ValidateResponse();
}

} // namespace VelProtocol
