#pragma once

// The visitor tables: every visitor on the three simulated readers. Each
// group of visitors contributes its rows from a file of its own; the tests in
// VisitorTablesTest.cpp run all rows as one table per property.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ScriptedTransport.h"
#include "SimulatedFeatureReportReader.h"
#include "SimulatedKly36Reader.h"
#include "SimulatedSerialBinaryReader.h"
#include "visitors/CommandVisitor.h"
#include "visitors/Protocol.h"

namespace VisitorTables {

using Bytes = std::vector<uint8_t>;

enum class Proto { FeatureReport = 0, Kly36 = 1, SerialBinary = 2 };
char const* ProtoName(Proto proto);

/// A fresh simulated reader of one protocol behind a scripted transport, and
/// that protocol's object. Only the reader of `proto` is attached.
struct Rig {
    explicit Rig(Proto proto);
    Proto proto;
    VelTestSupport::ScriptedTransport transport;
    std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader> featureReport;
    std::shared_ptr<VelTestSupport::SimulatedKly36Reader> kly36;
    std::shared_ptr<VelTestSupport::SimulatedSerialBinaryReader> serialBinary;
    std::unique_ptr<VelProtocol::Protocol> protocol;

    /// Runs the visitor through the protocol object's Accept.
    void Run(VelProtocol::CommandVisitor& visitor);
};

using MakeVisitor = std::function<std::unique_ptr<VelProtocol::CommandVisitor>()>;

/// Which protocol offers the visitor: refusal text per protocol (indexed by
/// Proto), nullopt where it is offered. `makeBad` builds it with arguments
/// that its own check refuses (empty for a visitor without checked
/// arguments), to show the refusal comes first. `firstPhrase` is the first
/// payload the offered visit sends, per protocol (unused where refused).
struct OfferRow {
    std::string visitor;
    MakeVisitor make;
    MakeVisitor makeBad;
    std::optional<std::string> refusal[3];
    Bytes firstPhrase[3];
};

/// One argument rule: the visitor built with the arguments, run on `proto`.
/// A failing row gives the message, file, line and function; a passing row
/// (message empty) must not fail in validation (whatever the reply brings).
struct RuleRow {
    std::string name;
    Proto proto;
    MakeVisitor make;
    std::string message;
    std::string file;
    int line = 0;
    std::string function;
};

/// A reply that fails only the command's own check: `breakReply` arranges it
/// on the rig's reader. Where the visitor runs that check, `message` is the
/// command's text; nullopt where the visitor does not check (success).
struct ReplyCheckRow {
    std::string name;
    Proto proto;
    MakeVisitor make;
    std::function<void(Rig&)> breakReply;
    std::optional<std::string> message;
};

/// A result-bearing visitor whose reply fails: `check` compares the visitor's
/// results with their initial values after the failed run.
struct UntouchedRow {
    std::string name;
    Proto proto;
    MakeVisitor make;
    std::function<void(Rig&)> breakReply;
    std::function<void(VelProtocol::CommandVisitor const&)> check;
};

// Each group of visitors defines its rows in a file of its own.
std::vector<OfferRow> ConfigurationOfferRows();
std::vector<OfferRow> TransferOfferRows();
std::vector<OfferRow> DeviceOfferRows();
std::vector<RuleRow> ConfigurationRuleRows();
std::vector<RuleRow> TransferRuleRows();
std::vector<RuleRow> DeviceRuleRows();
std::vector<ReplyCheckRow> ConfigurationReplyCheckRows();
std::vector<ReplyCheckRow> TransferReplyCheckRows();
std::vector<ReplyCheckRow> DeviceReplyCheckRows();
std::vector<UntouchedRow> ConfigurationUntouchedRows();
std::vector<UntouchedRow> TransferUntouchedRows();
std::vector<UntouchedRow> DeviceUntouchedRows();

inline void PrintTo(OfferRow const& row, std::ostream* os) { *os << row.visitor; }
inline void PrintTo(RuleRow const& row, std::ostream* os) { *os << row.name << " on " << ProtoName(row.proto); }
inline void PrintTo(ReplyCheckRow const& row, std::ostream* os) { *os << row.name << " on " << ProtoName(row.proto); }
inline void PrintTo(UntouchedRow const& row, std::ostream* os) { *os << row.name << " on " << ProtoName(row.proto); }

} // namespace VisitorTables
