/*
 * Builds the tables of expected behaviour for the commands that read, write, copy and load reader
 * configuration over the FeatureReport, SerialBinary and Kly36 protocols. Four public functions
 * each return a vector of rows: which protocol takes a command and with what first bytes, which
 * arguments are refused, which replies are refused, and which results must stay unchanged after a
 * failure. Rows carry factories instead of visitors, so building a table sends nothing and a
 * visitor comes into being when its factory is called. Private helpers fill the repeated parts,
 * and the samples supply valid blocks and configurations that rows then spoil in chosen places.
 */
#include "VisitorTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ConfigurationVisitorSamples.h"
#include "RecordingTimeDelay.h"
#include "visitors/CopyConfigurationVisitor.h"
#include "visitors/GetActiveConfigurationVisitor.h"
#include "visitors/GetConfigurationBlock1Visitor.h"
#include "visitors/GetConfigurationBlock2Visitor.h"
#include "visitors/GetConfigurationBlock3Visitor.h"
#include "visitors/GetConfigurationBlock4Visitor.h"
#include "visitors/GetConfigurationBlock5Visitor.h"
#include "visitors/GetExtendedConfigurationVisitor.h"
#include "visitors/LoadStoredDefaultsVisitor.h"
#include "visitors/SetActiveConfigurationVisitor.h"
#include "visitors/SetConfigurationBlock1Visitor.h"
#include "visitors/SetConfigurationBlock2Visitor.h"
#include "visitors/SetConfigurationBlock3Visitor.h"
#include "visitors/SetConfigurationBlock4Visitor.h"
#include "visitors/SetConfigurationBlock5Visitor.h"
#include "visitors/SetExtendedConfigurationVisitor.h"
#include "visitors/WriteConfigurationVisitor.h"

namespace VisitorTables {

namespace {

using VelProtocol::ConfigurationLocation;
using namespace ConfigurationVisitorSamples;

// Default refusal for Kly36 in the offer table. The two active configuration rows pass a text of
// their own, and the copy row removes the refusal.
constexpr char kKly36[] = "This command is not yet supported with the KLY36 Protocol";

// Argument types are deduced from the call, not from the visitor's constructor, which is why
// callers write uint8_t{2} where a plain 2 would be stored and forwarded as an int.
template <class V, class... Args>
MakeVisitor Make(Args... args)
{
    // The arguments are captured by value, so a row stays valid after the caller's locals are gone
    // or changed, and each call of the factory yields a new visitor from the same values.
    return [=]() -> std::unique_ptr<VelProtocol::CommandVisitor> { return std::make_unique<V>(args...); };
}

// The copy and the stored-defaults load get a recording delay, so no row sleeps.
MakeVisitor MakeCopy(ConfigurationLocation source, ConfigurationLocation destination, uint8_t third = 0,
                     uint8_t fourth = 0)
{
    // Make cannot serve here: it copies its stored arguments into the constructor, and a
    // unique_ptr cannot be copied. The delay is therefore created inside the lambda, which gives
    // each visitor a delay of its own and lets the factory be called repeatedly.
    return [=]() -> std::unique_ptr<VelProtocol::CommandVisitor> {
        return std::make_unique<VelProtocol::CopyConfigurationVisitor>(
            source, destination, third, fourth, std::make_unique<VelTestSupport::RecordingTimeDelay>());
    };
}

MakeVisitor MakeLoadStoredDefaults()
{
    // The delay is again created on each call, for the reason given in MakeCopy; with no arguments
    // there is nothing to capture.
    return []() -> std::unique_ptr<VelProtocol::CommandVisitor> {
        return std::make_unique<VelProtocol::LoadStoredDefaultsVisitor>(
            std::make_unique<VelTestSupport::RecordingTimeDelay>());
    };
}

// Rows about fields, separators or size leave out the hash and get the NoHash() sample, so that
// the hash rule does not come into play. Both parameters are references, but Make stores copies,
// so a caller may go on changing its configuration afterwards.
MakeVisitor MakeSetExtended(VelCommon::ExtendedConfiguration const& configuration,
                            VelCommon::HashData const& hash = NoHash())
{
    return Make<VelProtocol::SetExtendedConfigurationVisitor>(configuration, hash);
}

// Pads the leading bytes with zeros to the eight bytes of a phrase: {0x89, 0x01} becomes 89 01 00
// 00 00 00 00 00. More than eight bytes would be cut off by the resize, so callers pass eight or
// fewer.
Bytes FeatureReportPhrase(Bytes leading)
{
    leading.resize(8, 0x00);
    return leading;
}

// Fills a row for the usual case: Kly36 refuses the command with a text, and the other two
// protocols accept it with a known first phrase. The Kly36 phrase and the refusals of the other
// two stay as the row type initialises them. An empty makeBad stands for a command that has no bad
// arguments in this table.
OfferRow Offer(std::string visitor, MakeVisitor make, MakeVisitor makeBad, Bytes featureReport, Bytes serialBinary,
               std::string kly36Refusal = kKly36)
{
    OfferRow row;
    row.visitor = std::move(visitor);
    row.make = std::move(make);
    row.makeBad = std::move(makeBad);
    // The arrays are indexed by the numeric value of the protocol, so the Proto enumerators and
    // the array sizes of the row have to agree.
    row.refusal[static_cast<int>(Proto::Kly36)] = std::move(kly36Refusal);
    row.firstPhrase[static_cast<int>(Proto::FeatureReport)] = std::move(featureReport);
    row.firstPhrase[static_cast<int>(Proto::SerialBinary)] = std::move(serialBinary);
    return row;
}

// Expected SerialBinary frame of a block write: five header bytes, then the block in its own wire
// form. The index counts from 0, so block 1 passes 0 and block 5 passes 4; the other header bytes
// are the same for all five blocks.
template <class Block>
Bytes SerialBinaryBlockWrite(uint8_t index, Block const& block)
{
    // The payload comes from the same ToVector that the block type offers to other code, so this
    // row checks the framing and which block is sent, not the layout of the fields inside the
    // block.
    Bytes frame{0xFA, 0x81, index, 0x00, 0x08};
    Bytes const wire = block.ToVector();
    frame.insert(frame.end(), wire.begin(), wire.end());
    return frame;
}

// --- rule helpers ------------------------------------------------------------

RuleRow Fails(std::string name, Proto proto, MakeVisitor make, std::string message, std::string file, int line,
              std::string function)
{
    // File, line and function describe where the failure is expected to be raised. The line
    // numbers in the rows are plain literals, so moving a check within the named source file means
    // changing the rows that quote it.
    return RuleRow{std::move(name), proto, std::move(make), std::move(message), std::move(file), line,
                   std::move(function)};
}

RuleRow Passes(std::string name, Proto proto, MakeVisitor make)
{
    return RuleRow{std::move(name), proto, std::move(make), "", "", 0, ""};
}

// Composes the text of the shared range check. With the name
// ReaderConfigurationBlock1::FacDigitCount and the limits 0 and 26 it gives
// "ReaderConfigurationBlock1::FacDigitCount setting must be between 0 and 26 inclusive". The
// origin is fixed to the common helper in CommandVisitor, so these rows do not name the visitor's
// own file.
RuleRow RangeFails(std::string name, Proto proto, MakeVisitor make, std::string const& qualified, int min, int max)
{
    return Fails(std::move(name), proto, std::move(make),
                 qualified + " setting must be between " + std::to_string(min) + " and " + std::to_string(max) +
                     " inclusive",
                 "CommandVisitor", 46, "ThrowProtocolExceptionForPropertyOutOfRange");
}

// Protocols for which the write rules are checked. Kly36 is left out because the offer table has
// it refusing these writes altogether; the copy, which it does accept, has its own loop.
constexpr Proto kWriters[] = {Proto::FeatureReport, Proto::SerialBinary};

// Describes one checked field of a block. The name used in the message is kept apart from the
// member pointer because the two can differ: EnableIdExtendedPrecision is reported as
// ExtendedPrecisionMath. The maximum is itself an allowed value, and the minimum is taken as 0.
template <class Block>
struct BlockField {
    char const* rangeName;
    uint8_t Block::*field;
    int max;
};

// Every checked field of a block: one above its maximum fails with the range
// name, the maximum itself passes; two fields out of range report the first.
template <class Block, class Visitor>
void AddBlockRules(std::vector<RuleRow>& rows, int number, std::vector<BlockField<Block>> const& fields)
{
    // Both names are derived from the block number, so the number passed in has to match the Block
    // and Visitor template arguments; the compiler does not check that.
    std::string const prefix = "ReaderConfigurationBlock" + std::to_string(number) + "::";
    std::string const visitor = "SetConfigurationBlock" + std::to_string(number) + "Visitor";
    for (Proto proto : kWriters) {
        for (BlockField<Block> const& f : fields) {
            // Starting from a value-initialised block leaves this field as the one out of range,
            // so the expected message can name no other.
            Block over{};
            // The sum has to fit in one byte. The largest maximum in the lists is 127, which gives
            // 128; a maximum of 255 would wrap to 0 and the row would then hold an allowed value.
            over.*(f.field) = static_cast<uint8_t>(f.max + 1);
            rows.push_back(RangeFails(visitor + " " + f.rangeName + " above", proto, Make<Visitor>(over),
                                      prefix + f.rangeName, 0, f.max));
            // A separate block is used, so the value above the maximum does not carry over into
            // the row that must pass.
            Block atMax{};
            atMax.*(f.field) = static_cast<uint8_t>(f.max);
            rows.push_back(Passes(visitor + " " + f.rangeName + " at maximum", proto, Make<Visitor>(atMax)));
        }
        // 0xFF lies above every maximum in the lists, so both fields are wrong at once and the
        // message shows which is checked first. The list must not be empty, and its first entry
        // has to be the one that the visitor checks before the last entry.
        Block both{};
        both.*(fields.front().field) = 0xFF;
        both.*(fields.back().field) = 0xFF;
        rows.push_back(RangeFails(visitor + " first and last fields out of range", proto, Make<Visitor>(both),
                                  prefix + fields.front().rangeName, 0, fields.front().max));
    }
}

// Builds the rows for the copy's source and destination. Two rule sets are covered: Kly36 and
// SerialBinary share one with three rules, while FeatureReport has a shorter one that is reported
// from a different function.
void AddCopyRules(std::vector<RuleRow>& rows)
{
    using L = ConfigurationLocation;
    for (Proto proto : {Proto::Kly36, Proto::SerialBinary}) {
        // Captures rows and proto by reference, which is fine because the lambda is used within
        // the same pass of the loop. It fixes the parts that these rows share and leaves the pair,
        // the text and the line to each call.
        auto fail = [&](std::string name, L s, L d, char const* message, int line) {
            rows.push_back(Fails("CopyConfiguration " + name, proto, MakeCopy(s, d), message,
                                 "CopyConfigurationVisitor", line, "ValidateArguments"));
        };
        fail("same location", L::Stored1, L::Stored1, "Source and destination for CopyConfiguration command cannot be "
                                                      "the same.",
             20);
        // The destination rule is tried with two sources, RAM here and stored 1 below, so the
        // refusal is seen not to depend on one particular source.
        fail("to factory defaults", L::Working, L::FactoryDefaults,
             "Destination for CopyConfiguration command cannot be FactoryDefaults.", 24);
        // Source and destination differ and the destination is not the factory defaults, so
        // neither of the two earlier rules applies and the third one has to speak. FeatureReport
        // accepts this same pair.
        fail("factory defaults to RAM", L::FactoryDefaults, L::Working,
             "Factory Defaults configuration cannot be copied to RAM.", 28);
        // Same and factory defaults at once: the first rule speaks.
        fail("factory defaults onto itself", L::FactoryDefaults, L::FactoryDefaults,
             "Source and destination for CopyConfiguration command cannot be the same.", 20);
        // Breaks the destination rule alone: the locations differ, and the third rule concerns RAM
        // as the destination.
        fail("stored to factory defaults", L::Stored1, L::FactoryDefaults,
             "Destination for CopyConfiguration command cannot be FactoryDefaults.", 24);
    }
    // Kly36 passes need a direction the reader knows; SerialBinary passes any
    // pair the rules allow.
    rows.push_back(Passes("CopyConfiguration stored 1 to RAM", Proto::Kly36, MakeCopy(L::Stored1, L::Working)));
    rows.push_back(Passes("CopyConfiguration stored 2 to RAM", Proto::Kly36, MakeCopy(L::Stored2, L::Working)));
    rows.push_back(Passes("CopyConfiguration RAM to stored 1", Proto::Kly36, MakeCopy(L::Working, L::Stored1)));
    // The counterpart to the refused copy into RAM: the factory defaults are a valid source as
    // long as the destination is a stored configuration.
    rows.push_back(
        Passes("CopyConfiguration factory defaults to stored 2", Proto::SerialBinary, MakeCopy(L::FactoryDefaults, L::Stored2)));
    rows.push_back(Passes("CopyConfiguration stored 1 to stored 2", Proto::SerialBinary, MakeCopy(L::Stored1, L::Stored2)));

    // FeatureReport: only the narrower pair of rules.
    auto frFail = [&](std::string name, L s, L d, char const* message, int line) {
        // The expected function differs from the one in the loop above, so a FeatureReport copy
        // that went through the general check would not match these rows, even where the message
        // text is the same.
        rows.push_back(Fails("CopyConfiguration " + name, Proto::FeatureReport, MakeCopy(s, d), message,
                             "CopyConfigurationVisitor", line, "ValidateArgumentsForFeatureReportProtocol"));
    };
    frFail("same location", L::Stored2, L::Stored2,
           "Source and destination for CopyConfiguration command cannot be the same.", 36);
    frFail("to factory defaults", L::Working, L::FactoryDefaults,
           "Destination for CopyConfiguration command cannot be FactoryDefaults.", 40);
    // Breaks both FeatureReport rules at once. The message for equal locations is expected, so
    // that check has to stay ahead of the one for the destination.
    frFail("factory defaults onto itself", L::FactoryDefaults, L::FactoryDefaults,
           "Source and destination for CopyConfiguration command cannot be the same.", 36);
    // Passes here although the other two protocols refuse it, since the FeatureReport rules have
    // nothing about copying factory defaults to RAM.
    rows.push_back(
        Passes("CopyConfiguration factory defaults to RAM", Proto::FeatureReport, MakeCopy(L::FactoryDefaults, L::Working)));
    rows.push_back(Passes("CopyConfiguration RAM to stored 1", Proto::FeatureReport, MakeCopy(L::Working, L::Stored1)));
}

// Covers the checks made before an extended configuration is written, in the order in which they
// must speak: field bit ranges, separator offsets, storage size, room before the application data,
// and last the hash state. Several rows break two rules at once to pin this order, so moving a
// check changes which message they get.
void AddExtendedRules(std::vector<RuleRow>& rows)
{
    char const* const file = "SetExtendedConfigurationVisitor";
    char const* const bitSum =
        "Sum of BitCountOfField and StartingBitPosition must be less than maximum bit count defined in Application "
        "Data";
    for (Proto proto : kWriters) {
        // With no field and no separator entries there is nothing to loop over, and the size is
        // that of the bare header; an empty configuration is valid.
        rows.push_back(Passes("SetExtendedConfiguration empty configuration", proto, MakeSetExtended(Configuration(0, {}))));

        // A field may end exactly at the maximum bit count, not beyond it.
        auto field = [](uint8_t start, uint8_t count, uint8_t maxBitCount) {
            // The configuration has two field entries and the values go into the second, so the
            // check has to go past the first to find them. Callers pass start, count and maximum;
            // for (200, 200, 255) the sum is 400, whereas a sum kept in one byte would wrap to 144
            // and wrongly fit.
            VelCommon::ExtendedConfiguration c = Configuration(2, {});
            c.FieldEntries[1].StartingBitPosition = start;
            c.FieldEntries[1].BitCountOfField = count;
            c.AppData.MaxBitCount = maxBitCount;
            return c;
        };
        // 10 + 26 = 36 equals the maximum, so the limit is inclusive, even though the message says
        // "less than".
        rows.push_back(Passes("SetExtendedConfiguration field ends at the maximum bit count", proto,
                              MakeSetExtended(field(10, 26, 36))));
        // The same field with the maximum lowered by one: 36 is now above 35, the smallest excess
        // possible.
        rows.push_back(Fails("SetExtendedConfiguration field ends past the maximum bit count", proto,
                             MakeSetExtended(field(10, 26, 35)), bitSum, file, 25, "ValidateArguments"));
        // The sum is taken as integers: 200 + 200 does not wrap below 36.
        rows.push_back(Fails("SetExtendedConfiguration field sum above one byte", proto,
                             MakeSetExtended(field(200, 200, 255)), bitSum, file, 25, "ValidateArguments"));
        {
            // A field beyond the count is not looked at.
            VelCommon::ExtendedConfiguration c = Configuration(1, {});
            // The count is 1, so index 1 is the first unused entry. Its sum of 400 is larger than
            // a maximum held in one byte can be, so the row passes only if the loop stops at the
            // count.
            c.FieldEntries[1].StartingBitPosition = 200;
            c.FieldEntries[1].BitCountOfField = 200;
            rows.push_back(Passes("SetExtendedConfiguration unused field entry is not checked", proto, MakeSetExtended(c)));
        }

        // Separator offsets run on without gaps.
        {
            VelCommon::ExtendedConfiguration c = Configuration(0, {1});
            // The characters of the first separator must start at offset 0. Index 0 is reported as
            // "entry 1", because the message counts entries from one.
            c.SeparatorEntries[0].ByteOffset = 3;
            rows.push_back(Fails("SetExtendedConfiguration first separator offset wrong", proto, MakeSetExtended(c),
                                 "ByteOffset specified for separator entry 1 is 3, which should be 0", file, 36,
                                 "ValidateArguments"));
        }
        {
            // Three separators with 2, 3 and 1 characters. The first starts at 0 and the second at
            // 2, and the expected start of the third depends on the character size set next.
            VelCommon::ExtendedConfiguration c = Configuration(0, {2, 3, 1});
            c.SeparatorEntries[1].CharacterSize = 2; // 3 characters of 2 bytes: the third entry starts at 2 + 6
            // 5 is where the third entry would start if the three characters before it took one
            // byte each (2 + 3). The row therefore fails only if the check multiplies by the
            // character size and arrives at 2 + 3 x 2 = 8.
            c.SeparatorEntries[2].ByteOffset = 5;
            rows.push_back(Fails("SetExtendedConfiguration third separator offset wrong", proto, MakeSetExtended(c),
                                 "ByteOffset specified for separator entry 3 is 5, which should be 8", file, 36,
                                 "ValidateArguments"));
            // Corrects the offset in the same object. The row added above is not affected, as its
            // factory holds a copy that still has 5.
            c.SeparatorEntries[2].ByteOffset = 8;
            rows.push_back(Passes("SetExtendedConfiguration offsets of wide characters", proto, MakeSetExtended(c)));
        }
        {
            // Field rule before separator rule.
            VelCommon::ExtendedConfiguration c = field(30, 30, 36);
            // The helper builds its configuration without separators, so the count has to be
            // raised by hand; otherwise the wrong offset would lie beyond the count and would not
            // compete with the field rule.
            c.Header.SeparatorEntryCount = 1;
            c.SeparatorEntries[0] = Separator(1, 1);
            // The offset should be 0, so this is wrong as well, but 30 + 30 = 60 is above 36 and
            // the field message has to come first.
            c.SeparatorEntries[0].ByteOffset = 9;
            rows.push_back(Fails("SetExtendedConfiguration field and separator wrong", proto, MakeSetExtended(c),
                                 bitSum, file, 25, "ValidateArguments"));
        }

        // Size: 4 + 4 x 31 + 2 = 130 exceeds the 128-byte storage (and the room
        // before the application data: the storage rule speaks first).
        rows.push_back(Fails("SetExtendedConfiguration beyond the storage size", proto,
                             MakeSetExtended(Configuration(31, {0})),
                             "The total size of the Extended Configuration exceeds the maximum storage size defined in "
                             "the header",
                             file, 44, "ValidateArguments"));
        // 126 bytes fit in front of the application data; 127 and 128 would
        // be overwritten by it.
        rows.push_back(Passes("SetExtendedConfiguration 126 bytes", proto, MakeSetExtended(Configuration(30, {0}))));
        // 4 header bytes + 4 x 30 for the fields + 2 for the separator entry + 1 character = 127,
        // one more than fits. The passing row before it has the same entries without the
        // character, which gives 126.
        rows.push_back(Fails("SetExtendedConfiguration 127 bytes", proto, MakeSetExtended(Configuration(30, {1})),
                             "The Extended Configuration needs 127 bytes for its header, entries and characters, but "
                             "only 126 bytes fit in front of the Application Data",
                             file, 48, "ValidateArguments"));
        // 4 + 4 x 31 = 128 with no separators. That equals the storage size and so passes the
        // storage rule, which leaves the rule about the room before the application data to refuse
        // it.
        rows.push_back(Fails("SetExtendedConfiguration 128 bytes", proto, MakeSetExtended(Configuration(31, {})),
                             "The Extended Configuration needs 128 bytes for its header, entries and characters, but "
                             "only 126 bytes fit in front of the Application Data",
                             file, 48, "ValidateArguments"));

        // Hash data state: 0 and 1 pass, 2 fails; after every other rule.
        VelCommon::HashData hash = NoHash();
        hash.EnhanceSecurityFirmwareState = 1;
        rows.push_back(Passes("SetExtendedConfiguration security state 1", proto, MakeSetExtended(Configuration(1, {1}), hash)));
        // Changing the same object is fine: the row for state 1 has already stored its own copy of
        // the hash.
        hash.EnhanceSecurityFirmwareState = 2;
        // This configuration has one field and one separator and breaks no other rule, so the
        // range check on the hash is the one reached. It names the type with its namespace, unlike
        // the block messages.
        rows.push_back(RangeFails("SetExtendedConfiguration security state 2", proto,
                                  MakeSetExtended(Configuration(1, {1}), hash),
                                  "VelCommon::HashData::EnhanceSecurityFirmwareState", 0, 1));
        // The hash still holds state 2 here. As the size message is expected, the hash check must
        // come after the size checks.
        rows.push_back(Fails("SetExtendedConfiguration size and security state wrong", proto,
                             MakeSetExtended(Configuration(31, {}), hash),
                             "The Extended Configuration needs 128 bytes for its header, entries and characters, but "
                             "only 126 bytes fit in front of the Application Data",
                             file, 48, "ValidateArguments"));
    }
}

// --- reply helpers -------------------------------------------------------------

std::function<void(Rig&)> SerialStatus(uint8_t instruction, uint8_t sw1 = 0x6A, uint8_t sw2 = 0x82)
{
    // Prepares the reader to answer one instruction with two status bytes and no data. The
    // instruction is the second byte of the frames in the offer table, so commands that share it
    // are affected alike: 0x09 covers reading and setting the active configuration as well as the
    // copy, and 0x81 covers the five block writes.
    return [=](Rig& rig) {
        VelTestSupport::SerialReplyShaping shaping;
        shaping.bareStatus = true;
        shaping.sw1 = sw1;
        shaping.sw2 = sw2;
        rig.serialBinary->SetShapingFor(instruction, shaping);
    };
}

std::function<void(Rig&)> FeatureReportFault(VelTestSupport::SimulatedFault fault)
{
    // The fault is captured by value because the returned function runs later, when a row is set
    // up, long after the parameter of this helper has gone.
    return [fault](Rig& rig) {
        // An extended configuration is stored whichever command the row tests. The row for a short
        // page needs content to read, and the other rows can use the same helper without harm.
        rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
            StoreImage(s.extendedConfiguration, Configuration(2, {1}));
            return 0;
        });
        rig.featureReport->AddFault(fault);
    };
}

// Returns a check that the visitor's result still equals a freshly initialised Result. It is meant
// for a visitor whose Visit has failed, and shows that nothing was written to the result before
// the failure was noticed.
template <class Visitor, class Result>
std::function<void(VelProtocol::CommandVisitor const&)> StaysInitial()
{
    return [](VelProtocol::CommandVisitor const& visitor) {
        // A cast to a reference throws std::bad_cast on a mismatch, so the Visitor given here must
        // be the type that the row's factory makes.
        auto const& typed = dynamic_cast<Visitor const&>(visitor);
        EXPECT_TRUE(SameValue(typed.GetResult(), Result{})) << "result changed by a failed Visit";
    };
}

} // namespace

// Lists, for each configuration command, how the protocols receive it: the refusal text, or the
// first bytes expected to be sent. Where a command has arguments that can be wrong, a second
// factory supplies them, so that a test can tell a refusal by the protocol from one caused by the
// arguments.
std::vector<OfferRow> ConfigurationOfferRows()
{
    using L = ConfigurationLocation;
    using namespace VelProtocol;
    std::vector<OfferRow> rows;

    // The read takes no arguments, so there is no bad variant. The last parameter replaces the
    // default Kly36 text with the one for this command.
    rows.push_back(Offer("GetActiveConfigurationVisitor", Make<GetActiveConfigurationVisitor>(), {},
                         FeatureReportPhrase({0x89, 0x01}), {0xFA, 0x09, 0x01, 0x00, 0x00},
                         "GetActiveConfiguration is not supported by the KLY36 protocol."));
    // 2 is an allowed number and shows up in both phrases; 4 is the first number above the allowed
    // range of 0 to 3.
    rows.push_back(Offer("SetActiveConfigurationVisitor", Make<SetActiveConfigurationVisitor>(uint8_t{2}),
                         Make<SetActiveConfigurationVisitor>(uint8_t{4}), FeatureReportPhrase({0x89, 0x81, 0x02}),
                         {0xFA, 0x09, 0x81, 0x02, 0x00}, "SetActiveConfiguration is not supported by KLY36."));

    // In the five block reads the block number moves one byte in either protocol: the first
    // FeatureReport byte runs from 0x80 to 0x84, and the third SerialBinary byte from 0x00 to
    // 0x04.
    rows.push_back(Offer("GetConfigurationBlock1Visitor", Make<GetConfigurationBlock1Visitor>(), {},
                         FeatureReportPhrase({0x80}), {0xFA, 0x01, 0x00, 0x00, 0x08}));
    rows.push_back(Offer("GetConfigurationBlock2Visitor", Make<GetConfigurationBlock2Visitor>(), {},
                         FeatureReportPhrase({0x81}), {0xFA, 0x01, 0x01, 0x00, 0x08}));
    rows.push_back(Offer("GetConfigurationBlock3Visitor", Make<GetConfigurationBlock3Visitor>(), {},
                         FeatureReportPhrase({0x82}), {0xFA, 0x01, 0x02, 0x00, 0x08}));
    rows.push_back(Offer("GetConfigurationBlock4Visitor", Make<GetConfigurationBlock4Visitor>(), {},
                         FeatureReportPhrase({0x83}), {0xFA, 0x01, 0x03, 0x00, 0x08}));
    rows.push_back(Offer("GetConfigurationBlock5Visitor", Make<GetConfigurationBlock5Visitor>(), {},
                         FeatureReportPhrase({0x84}), {0xFA, 0x01, 0x04, 0x00, 0x08}));

    ReaderConfigurationBlock1 b1 = Block1();
    ReaderConfigurationBlock1 bad1 = b1;
    // One above the maximum of 26. The bad block is a copy of the good one, so just this field
    // separates the two factories.
    bad1.FacDigitCount = 27;
    // The FeatureReport phrase is the same as for reading this block, so there the first phrase
    // does not tell a write from a read. The SerialBinary frame does: its second byte is 0x81 here
    // and 0x01 for the read.
    rows.push_back(Offer("SetConfigurationBlock1Visitor", Make<SetConfigurationBlock1Visitor>(b1),
                         Make<SetConfigurationBlock1Visitor>(bad1), FeatureReportPhrase({0x80}),
                         SerialBinaryBlockWrite(0, b1)));
    ReaderConfigurationBlock2 b2 = Block2();
    ReaderConfigurationBlock2 bad2 = b2;
    // This field allows 0 and 1, so 2 is the smallest wrong value.
    bad2.EnableTalvernMode = 2;
    rows.push_back(Offer("SetConfigurationBlock2Visitor", Make<SetConfigurationBlock2Visitor>(b2),
                         Make<SetConfigurationBlock2Visitor>(bad2), FeatureReportPhrase({0x81}),
                         SerialBinaryBlockWrite(1, b2)));
    ReaderConfigurationBlock3 b3 = Block3();
    ReaderConfigurationBlock3 bad3 = b3;
    bad3.LeadingCharacterCount = 16;
    rows.push_back(Offer("SetConfigurationBlock3Visitor", Make<SetConfigurationBlock3Visitor>(b3),
                         Make<SetConfigurationBlock3Visitor>(bad3), FeatureReportPhrase({0x82}),
                         SerialBinaryBlockWrite(2, b3)));
    ReaderConfigurationBlock4 b4 = Block4();
    ReaderConfigurationBlock4 bad4 = b4;
    // The maximum is 127, so 128 is one too many; it still fits in the byte that holds the field.
    bad4.LargeStripLeadingParityCount = 128;
    rows.push_back(Offer("SetConfigurationBlock4Visitor", Make<SetConfigurationBlock4Visitor>(b4),
                         Make<SetConfigurationBlock4Visitor>(bad4), FeatureReportPhrase({0x83}),
                         SerialBinaryBlockWrite(3, b4)));
    ReaderConfigurationBlock5 b5 = Block5();
    // No bad variant is given, because the rules accept any content of block 5; the rule table has
    // a row with eight 0xFF bytes that passes.
    rows.push_back(Offer("SetConfigurationBlock5Visitor", Make<SetConfigurationBlock5Visitor>(b5), {},
                         FeatureReportPhrase({0x84}), SerialBinaryBlockWrite(4, b5)));

    // The copy is offered everywhere; its Kly36 phrase is "F" and the direction letter.
    OfferRow copy = Offer("CopyConfigurationVisitor", MakeCopy(L::Stored1, L::Working, 0x12, 0x34), {},
                          FeatureReportPhrase({0x89, 0x82, 0x01, 0x00, 0x12, 0x34}),
                          {0xFA, 0x09, 0x82, 0x01, 0x00, 0x12, 0x34});
    // Offer has already filled in the default Kly36 refusal. It has to be removed before the
    // phrase is set, or the row would claim both that Kly36 refuses the copy and that it sends
    // something.
    copy.refusal[static_cast<int>(Proto::Kly36)].reset();
    copy.firstPhrase[static_cast<int>(Proto::Kly36)] = VelTestSupport::SimulatedKly36Reader::Phrase("FR");
    rows.push_back(copy);

    // Neither phrase depends on an argument. The write below expects the same first FeatureReport
    // phrase, so the two commands are told apart by the visitor and not by how they begin.
    rows.push_back(Offer("GetExtendedConfigurationVisitor", Make<GetExtendedConfigurationVisitor>(), {},
                         FeatureReportPhrase({0x85, 0x00, 0x00, 0x10}), {0xFA, 0x0A, 0x00, 0x00, 0x08}));

    VelCommon::ExtendedConfiguration const extended = Configuration(2, {1});
    VelCommon::ExtendedConfiguration badExtended = extended;
    // The first separator must start at 0, so 1 is wrong.
    badExtended.SeparatorEntries[0].ByteOffset = 1;
    VelCommon::HashData badHash = NoHash();
    // A second mistake on top of the wrong offset. The rule rows place the hash check last, so the
    // separator message is the one to expect.
    badHash.EnhanceSecurityFirmwareState = 9;
    // The image is taken from the very configuration that the visitor gets, so the expected frame
    // follows if the sample is changed. Unlike the block frames it is put together here, since the
    // header is different.
    Bytes const image = extended.ToVector();
    Bytes serialExtended{0xFA, 0x8A, 0x00, 0x00, 0x80};
    serialExtended.insert(serialExtended.end(), image.begin(), image.end());
    rows.push_back(Offer("SetExtendedConfigurationVisitor", MakeSetExtended(extended),
                         MakeSetExtended(badExtended, badHash), FeatureReportPhrase({0x85, 0x00, 0x00, 0x10}),
                         serialExtended));

    rows.push_back(Offer("LoadStoredDefaultsVisitor", MakeLoadStoredDefaults(), {}, FeatureReportPhrase({0xA0}),
                         {0xFA, 0x03, 0x00, 0x00, 0x00}));
    // The argument 1 does not appear in the SerialBinary frame as 1 but as 0x80 in the third byte.
    // 2 is the first argument that is refused.
    rows.push_back(Offer("WriteConfigurationVisitor", Make<WriteConfigurationVisitor>(uint8_t{1}),
                         Make<WriteConfigurationVisitor>(uint8_t{2}), FeatureReportPhrase({0x90}),
                         {0xFA, 0x02, 0x80, 0x00, 0x00}));
    return rows;
}

// Collects the rows for argument checks: first the commands with a single argument and the block
// fields without a limit, then the limited fields of blocks 1 to 4, and last the copy and the
// extended configuration, which have helpers of their own.
std::vector<RuleRow> ConfigurationRuleRows()
{
    using namespace VelProtocol;
    std::vector<RuleRow> rows;

    for (Proto proto : kWriters) {
        rows.push_back(Fails("SetActiveConfiguration 4", proto, Make<SetActiveConfigurationVisitor>(uint8_t{4}),
                             "Configuration number must be between 0 and 3.", "SetActiveConfigurationVisitor", 19,
                             "ValidateArguments"));
        // The largest value a byte can hold, next to 4 as the smallest wrong one, so both ends of
        // the refused range are covered.
        rows.push_back(Fails("SetActiveConfiguration 255", proto, Make<SetActiveConfigurationVisitor>(uint8_t{255}),
                             "Configuration number must be between 0 and 3.", "SetActiveConfigurationVisitor", 19,
                             "ValidateArguments"));
        // 3 and 0 are the two ends of the allowed range.
        rows.push_back(Passes("SetActiveConfiguration 3", proto, Make<SetActiveConfigurationVisitor>(uint8_t{3})));
        rows.push_back(Passes("SetActiveConfiguration 0", proto, Make<SetActiveConfigurationVisitor>(uint8_t{0})));

        rows.push_back(Fails("WriteConfiguration 2", proto, Make<WriteConfigurationVisitor>(uint8_t{2}),
                             "WriteLuidToFlash parameter value must be 0 or 1.", "WriteConfigurationVisitor", 18,
                             "ValidateArguments"));
        // 0x80 is what the SerialBinary frame carries for the argument 1. It is refused as an
        // argument, so callers must pass 0 or 1 and leave the translation to the visitor.
        rows.push_back(Fails("WriteConfiguration 128", proto, Make<WriteConfigurationVisitor>(uint8_t{0x80}),
                             "WriteLuidToFlash parameter value must be 0 or 1.", "WriteConfigurationVisitor", 18,
                             "ValidateArguments"));
        rows.push_back(Passes("WriteConfiguration 0", proto, Make<WriteConfigurationVisitor>(uint8_t{0})));
        rows.push_back(Passes("WriteConfiguration 1", proto, Make<WriteConfigurationVisitor>(uint8_t{1})));

        // Fields the rules do not name take any value.
        ReaderConfigurationBlock1 b1{};
        // These four fields are missing from the list of limited fields for block 1 further down.
        // A field that gains a limit has to move from here to that list, or this row will start to
        // fail.
        b1.IdBitCount = b1.ExpectedBitCount = b1.IdAndFacDelimiter = b1.TerminationCharacter = 0xFF;
        rows.push_back(Passes("SetConfigurationBlock1Visitor unchecked fields", proto,
                              Make<SetConfigurationBlock1Visitor>(b1)));
        ReaderConfigurationBlock2 b2{};
        // Mind the number of underscores: the members with one and two are unlimited and belong
        // here, while those with three and four have limits and are in the list for block 2.
        b2._ = b2.__ = b2.DataHoldTime = b2.LockOutTime = b2.KeyPressTime = b2.KeyReleaseTime = 0xFF;
        rows.push_back(Passes("SetConfigurationBlock2Visitor unchecked fields", proto,
                              Make<SetConfigurationBlock2Visitor>(b2)));
        ReaderConfigurationBlock3 b3{};
        // The character fields may hold any byte, whereas the two counts of leading and trailing
        // characters are limited to 15 and are tested through the list.
        b3.CardGoneCharacter1 = b3.CardGoneCharacter2 = b3.LeadingTrailingCharacter0 = b3.LeadingTrailingCharacter1 =
            b3.LeadingTrailingCharacter2 = 0xFF;
        rows.push_back(Passes("SetConfigurationBlock3Visitor unchecked fields", proto,
                              Make<SetConfigurationBlock3Visitor>(b3)));
        ReaderConfigurationBlock4 b4{};
        // The trailing parity count has no limit, although its leading counterpart is limited to
        // 127; the two are easily mixed up.
        b4.LargeStripTrailingParityCount = b4.CfgRb3 = b4.CfgRb4 = b4.EnableExtendedMode = 0xFF;
        rows.push_back(Passes("SetConfigurationBlock4Visitor unchecked fields", proto,
                              Make<SetConfigurationBlock4Visitor>(b4)));
        ReaderConfigurationBlock5 b5{};
        // Block 5 is filled through its wire form instead of field by field, so all eight bytes
        // are at their highest value without naming a member.
        std::vector<uint8_t> const ones(8, 0xFF);
        b5 = ReaderConfigurationBlock5::FromVector(ones);
        rows.push_back(Passes("SetConfigurationBlock5Visitor any value", proto, Make<SetConfigurationBlock5Visitor>(b5)));
    }

    using B1 = ReaderConfigurationBlock1;
    // The order of the list matters at its ends: the first and last entries are set out of range
    // together, and the first one must be reported. The names are those in the messages and have
    // to match them exactly, even where the member is called something else.
    AddBlockRules<B1, SetConfigurationBlock1Visitor>(rows, 1,
        {{"FacDigitCount", &B1::FacDigitCount, 26}, {"IdDigitCount", &B1::IdDigitCount, 26},
            {"StripLeadingParityCount", &B1::StripLeadingParityCount, 15},
            {"StripTrailingParityCount", &B1::StripTrailingParityCount, 15},
            {"UseFixedLengthForFacAndId", &B1::UseFixedLengthForFacAndId, 1},
            {"EnforceExpectedBitCount", &B1::EnforceExpectedBitCount, 1}, {"StripFacFromId", &B1::StripFacFromId, 1},
            {"SendFacAfterStrippingIt", &B1::SendFacAfterStrippingIt, 1},
            {"UseIdAndFacDelimiter", &B1::UseIdAndFacDelimiter, 1},
            {"DisableKeystrokeTerminationCharacter", &B1::DisableKeystrokeTerminationCharacter, 1},
            {"EnableContinuousRead", &B1::EnableContinuousRead, 1}, {"DisableKeystroking", &B1::DisableKeystroking, 1}});
    using B2 = ReaderConfigurationBlock2;
    // Here many message names differ from the members, for instance EmulateProxPro for
    // EnableProxProEmulation. Correcting one to match the other would break the expected text.
    AddBlockRules<B2, SetConfigurationBlock2Visitor>(rows, 2,
        {{"___", &B2::___, 1}, {"ExtendedPrecisionMath", &B2::EnableIdExtendedPrecision, 1},
            {"LowercaseHex", &B2::UseLowercaseHex, 1}, {"EmulateProxPro", &B2::EnableProxProEmulation, 1},
            {"SendIdAsHex", &B2::EnableHexadecimalId, 1}, {"SendFacAsHex", &B2::EnableHexadecimalFac, 1},
            {"ExtendFacIdHexCapable", &B2::UseIndividualIdAndFacNumberFormats, 1},
            {"UseNumericKeypad", &B2::UseNumericKeypad, 1}, {"____", &B2::____, 15},
            {"ReaderSupportsReverseAllBytes", &B2::ReaderSupportsReverseAllBytes, 1},
            {"ExtendedAscii", &B2::ReaderSupportsAsciiExtended, 1},
            {"ExtendedOutputCapable", &B2::ReaderSupportsExtendedMode, 1}, {"Talvern", &B2::EnableTalvernMode, 1}});
    using B3 = ReaderConfigurationBlock3;
    // The limits are not uniform: most of these fields are switches with a maximum of 1, but the
    // member with one underscore goes up to 7 and the two character counts up to 15.
    AddBlockRules<B3, SetConfigurationBlock3Visitor>(rows, 3,
        {{"LedRed", &B3::EnableRedLed, 1}, {"LedGreen", &B3::EnableGreenLed, 1}, {"OemRelay", &B3::EnableOemRelay, 1},
            {"OemBeeper", &B3::EnableOemBeeper, 1}, {"UxLed", &B3::UxLed, 1}, {"_", &B3::_, 7},
            {"UseLeadChars", &B3::UseLeadingCharacters, 1}, {"LedControlFlag", &B3::EnabledSoftwareControlledLed, 1},
            {"DisplayFormatHex", &B3::UseHexadecimalForBothFacAndId, 1},
            {"WiegandDataInvert", &B3::InvertWiegandBits, 1}, {"BeepIdValid", &B3::EnableBeepOnCardRead, 1},
            {"WiegandBitReverse", &B3::ReverseWiegandBits, 1}, {"WiegandByteReverse", &B3::ReverseWiegandBytes, 1},
            {"UseDataInvert", &B3::UseDataInvert, 1}, {"LeadingCharCount", &B3::LeadingCharacterCount, 15},
            {"TrailingCharCount", &B3::TrailingCharacterCount, 15}});
    using B4 = ReaderConfigurationBlock4;
    // Holds the largest limit of the lists, 127 for the leading parity count, and it is also the
    // first entry, so it is the one reported when the first and last fields are both wrong.
    AddBlockRules<B4, SetConfigurationBlock4Visitor>(rows, 4,
        {{"LeadingParityBig", &B4::LargeStripLeadingParityCount, 127},
            {"SplitFixedLength", &B4::UseIndividualIdAndFacFixedLengths, 1},
            {"FixedLengthFac", &B4::UseFixedLengthFac, 1}, {"FixedLengthId", &B4::UseFixedLengthId, 1},
            {"_", &B4::_, 31}, {"__", &B4::__, 1}, {"HighPrecisionFac", &B4::EnableFacExtendedPrecision, 1},
            {"___", &B4::___, 63}, {"____", &B4::____, 1}, {"AzertyKeyboardShift", &B4::AzertyKeyboardShift, 1},
            {"_____", &B4::_____, 63}});

    AddCopyRules(rows);
    AddExtendedRules(rows);
    return rows;
}

// Lists commands whose arguments are accepted but whose answer is spoiled. The fourth item
// prepares the simulated reader before the command runs. The last is the expected message, or
// nullopt where the command has to succeed in spite of the fault.
std::vector<ReplyCheckRow> ConfigurationReplyCheckRows()
{
    using namespace VelProtocol;
    using VelTestSupport::SimulatedFault;
    using L = ConfigurationLocation;
    std::vector<ReplyCheckRow> rows;

    // FeatureReport.
    rows.push_back({"GetActiveConfiguration wrong echo", Proto::FeatureReport, Make<GetActiveConfigurationVisitor>(),
                    FeatureReportFault(SimulatedFault::SetReplyByte({0x89, 0x01}, 1, 0x02)),
                    std::string("Invalid response packet received for GetActiveConfiguration command.")});
    // Overwrites the second reply byte, where the request had 0x81, with 0x01. That is the value
    // used for reading the active configuration, so a reply belonging to the read must not be
    // accepted for the write.
    rows.push_back({"SetActiveConfiguration wrong echo", Proto::FeatureReport,
                    Make<SetActiveConfigurationVisitor>(uint8_t{1}),
                    FeatureReportFault(SimulatedFault::SetReplyByte({0x89, 0x81}, 1, 0x01)),
                    std::string("Invalid response packet received for SetActiveConfiguration command.")});
    // The reader holds two configurations and refuses to switch to the fourth.
    rows.push_back({"SetActiveConfiguration absent configuration", Proto::FeatureReport,
                    Make<SetActiveConfigurationVisitor>(uint8_t{3}),
                    [](Rig& rig) {
                        // The argument 3 passes the range check, so the failure has to come from
                        // the reader. Cutting each location down to two configurations leaves 0
                        // and 1, and 3 does not exist.
                        rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
                            for (auto& location : s.locations) {
                                location.resize(2);
                            }
                            return 0;
                        });
                    },
                    std::string("Invalid response packet received for SetActiveConfiguration command.")});
    // The copy's third and fourth arguments are bytes 4 and 5 of the phrase, here 7 and 9. The
    // fault turns byte 5 into 0, which differs from the 9 that was sent; with the default argument
    // of 0 the change would go unnoticed.
    rows.push_back({"CopyConfiguration argument not echoed", Proto::FeatureReport, MakeCopy(L::Stored1, L::Stored2, 7, 9),
                    FeatureReportFault(SimulatedFault::SetReplyByte({0x89, 0x82}, 5, 0x00)),
                    std::string("Response from reader did not match expected response for CopyConfiguration command.")});
    // The fault is tied to a request starting with 85 03, while the first phrase of this command
    // starts with 85 00. The reading therefore begins normally and breaks off partway.
    rows.push_back({"GetExtendedConfiguration short page", Proto::FeatureReport,
                    Make<GetExtendedConfigurationVisitor>(),
                    FeatureReportFault(SimulatedFault::ShortReply({0x85, 0x03}, 4)),
                    std::string("Invalid response phrase received from reader while executing "
                                "GetExtendedConfiguration command")});
    // Writes whose answer a FeatureReport reader does not send: nothing is read,
    // so a reader that would not answer does not matter.
    rows.push_back({"SetConfigurationBlock3 reader silent", Proto::FeatureReport,
                    Make<SetConfigurationBlock3Visitor>(Block3()), FeatureReportFault(SimulatedFault::NoReply({})),
                    std::nullopt});
    // The configuration is valid, so no argument check gets in the way. The same silent reader
    // would make a visitor fail that waited for an answer.
    rows.push_back({"SetExtendedConfiguration reader silent", Proto::FeatureReport,
                    MakeSetExtended(Configuration(2, {1})), FeatureReportFault(SimulatedFault::NoReply({})),
                    std::nullopt});
    rows.push_back({"LoadStoredDefaults reader silent", Proto::FeatureReport, MakeLoadStoredDefaults(),
                    FeatureReportFault(SimulatedFault::NoReply({})), std::nullopt});
    rows.push_back({"WriteConfiguration reader silent", Proto::FeatureReport,
                    Make<WriteConfigurationVisitor>(uint8_t{1}), FeatureReportFault(SimulatedFault::NoReply({})),
                    std::nullopt});

    // Kly36: the reader confirms another direction.
    rows.push_back({"CopyConfiguration other direction confirmed", Proto::Kly36, MakeCopy(L::Stored1, L::Working),
                    [](Rig& rig) { rig.kly36->QueueRawReply(VelTestSupport::SimulatedKly36Reader::Phrase("RW0")); },
                    std::string("CopyConfiguration Kly36 command response is invalid.")});

    // SerialBinary: the reader answers with an error status word alone.
    rows.push_back({"GetActiveConfiguration error status", Proto::SerialBinary, Make<GetActiveConfigurationVisitor>(),
                    SerialStatus(0x09), std::string("Response too short for GetActiveConfiguration command.")});
    rows.push_back({"SetActiveConfiguration error status", Proto::SerialBinary,
                    Make<SetActiveConfigurationVisitor>(uint8_t{1}), SerialStatus(0x09),
                    std::string("Invalid ACK data received from reader after SetActiveConfiguration command")});
    // The SerialBinary counterpart of the absent configuration above. The reader has just two
    // configurations, and its refusal leads to the same message as a bare error status.
    rows.push_back({"SetActiveConfiguration absent configuration", Proto::SerialBinary,
                    Make<SetActiveConfigurationVisitor>(uint8_t{3}),
                    [](Rig& rig) {
                        rig.serialBinary->Update(
                            [](VelTestSupport::SimulatedSerialBinaryState& s) { s.configurationCount = 2; });
                    },
                    std::string("Invalid ACK data received from reader after SetActiveConfiguration command")});
    // The five block reads share the instruction 0x01, so they are prepared alike. The block
    // number in the expected message is what ties the failure to the right visitor.
    rows.push_back({"GetConfigurationBlock1 error status", Proto::SerialBinary, Make<GetConfigurationBlock1Visitor>(),
                    SerialStatus(0x01),
                    std::string("Invalid ACK data received from reader after Get Configuration block 1 command")});
    rows.push_back({"GetConfigurationBlock2 error status", Proto::SerialBinary, Make<GetConfigurationBlock2Visitor>(),
                    SerialStatus(0x01),
                    std::string("Invalid ACK data received from reader after Get Configuration block 2 command")});
    rows.push_back({"GetConfigurationBlock3 error status", Proto::SerialBinary, Make<GetConfigurationBlock3Visitor>(),
                    SerialStatus(0x01),
                    std::string("Invalid ACK data received from reader after Get Configuration block 3 command")});
    rows.push_back({"GetConfigurationBlock4 error status", Proto::SerialBinary, Make<GetConfigurationBlock4Visitor>(),
                    SerialStatus(0x01),
                    std::string("Invalid ACK data received from reader after Get Configuration block 4 command")});
    rows.push_back({"GetConfigurationBlock5 error status", Proto::SerialBinary, Make<GetConfigurationBlock5Visitor>(),
                    SerialStatus(0x01),
                    std::string("Invalid ACK data received from reader after Get Configuration block 5 command")});
    // The five writes share 0x81 in the same way. Their messages spell the command as one word,
    // unlike those of the reads, and the text has to be kept as it is.
    rows.push_back({"SetConfigurationBlock1 error status", Proto::SerialBinary,
                    Make<SetConfigurationBlock1Visitor>(Block1()), SerialStatus(0x81),
                    std::string("Invalid ACK data received from reader after SetConfigurationBlock1 command")});
    rows.push_back({"SetConfigurationBlock2 error status", Proto::SerialBinary,
                    Make<SetConfigurationBlock2Visitor>(Block2()), SerialStatus(0x81),
                    std::string("Invalid ACK data received from reader after SetConfigurationBlock2 command")});
    rows.push_back({"SetConfigurationBlock3 error status", Proto::SerialBinary,
                    Make<SetConfigurationBlock3Visitor>(Block3()), SerialStatus(0x81),
                    std::string("Invalid ACK data received from reader after SetConfigurationBlock3 command")});
    rows.push_back({"SetConfigurationBlock4 error status", Proto::SerialBinary,
                    Make<SetConfigurationBlock4Visitor>(Block4()), SerialStatus(0x81),
                    std::string("Invalid ACK data received from reader after SetConfigurationBlock4 command")});
    rows.push_back({"SetConfigurationBlock5 error status", Proto::SerialBinary,
                    Make<SetConfigurationBlock5Visitor>(Block5()), SerialStatus(0x81),
                    std::string("Invalid ACK data received from reader after SetConfigurationBlock5 command")});
    // The text is the same as for the FeatureReport copy whose argument is not echoed: both
    // protocols report a copy reply that does not match in the same words.
    rows.push_back({"CopyConfiguration error status", Proto::SerialBinary, MakeCopy(L::Stored1, L::Stored2),
                    SerialStatus(0x09),
                    std::string("Response from reader did not match expected response for CopyConfiguration command.")});
    rows.push_back({"GetExtendedConfiguration image with error status", Proto::SerialBinary,
                    Make<GetExtendedConfigurationVisitor>(),
                    [](Rig& rig) {
                        // Unlike SerialStatus, this changes the status that goes with the image
                        // and does not strip the data. The reply then has its full content, and a
                        // visitor that looked at the length alone would accept it.
                        rig.serialBinary->Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
                            s.extendedImageStatus = {0x65, 0x81};
                        });
                    },
                    std::string("Invalid ACK data received from reader after GetExtendedConfiguration command")});
    rows.push_back({"SetExtendedConfiguration error status", Proto::SerialBinary,
                    MakeSetExtended(Configuration(2, {1})), SerialStatus(0x8A),
                    std::string("Invalid ACK data received from reader after SetExtendedConfiguration command")});
    rows.push_back({"LoadStoredDefaults error status", Proto::SerialBinary, MakeLoadStoredDefaults(),
                    SerialStatus(0x03),
                    std::string("Invalid ACK data received from reader after LoadStoredDefaults command")});
    // Uses the argument 0, where the FeatureReport row above uses 1. The wording of this message
    // also departs from that of the other SerialBinary commands.
    rows.push_back({"WriteConfiguration error status", Proto::SerialBinary, Make<WriteConfigurationVisitor>(uint8_t{0}),
                    SerialStatus(0x02),
                    std::string("Invalid response has been received from reader after WriteConfiguration command")});
    return rows;
}

// Lists reads that fail and must leave their result as it was before Visit. Each row first fills
// the reader with values other than zero, then breaks the reply, and ends with a check that
// compares the result with its initial state.
std::vector<UntouchedRow> ConfigurationUntouchedRows()
{
    using namespace VelProtocol;
    using VelTestSupport::SimulatedFault;
    std::vector<UntouchedRow> rows;

    // The reader holds non-zero values, so a result written before the failure shows.
    auto featureReportFilled = [](SimulatedFault fault) {
        // Returns the preparation for a row, with its own copy of the fault. Filling the state and
        // adding the fault happen when a test runs it, not when the table is built.
        return [fault](Rig& rig) {
            rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
                s.activeConfiguration = 2;
                s.activeConfigurationWord = 0x1234;
                s.activeConfigurationLastByte = 7;
                // The blocks of the first configuration in the first location are filled with
                // 0x01. Leaving them at zero would make an early write look the same as an
                // untouched result.
                for (auto& block : s.locations[0][0]) {
                    block.fill(0x01);
                }
                StoreImage(s.extendedConfiguration, Configuration(2, {1}));
                return 0;
            });
            rig.featureReport->AddFault(fault);
        };
    };
    // Takes the fault as a function, because SerialBinary rows break the reply in two ways:
    // through a bare status or through the status of the extended image.
    auto serialFilled = [](std::function<void(Rig&)> breakReply) {
        return [breakReply](Rig& rig) {
            rig.serialBinary->Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
                s.activeConfiguration = 2;
                s.activeConfigurationValue = 0x1234;
                for (auto& block : s.blocks) {
                    block.fill(0x01);
                }
            });
            // Runs after the state is filled, so the way the reply is broken is the last thing set
            // on the reader.
            breakReply(rig);
        };
    };

    // Here byte 0 of the reply is spoiled, while the reply table spoils byte 1, so between them
    // the two tables cover both bytes of the echo.
    rows.push_back({"GetActiveConfiguration wrong echo", Proto::FeatureReport, Make<GetActiveConfigurationVisitor>(),
                    featureReportFilled(SimulatedFault::SetReplyByte({0x89, 0x01}, 0, 0x00)),
                    StaysInitial<GetActiveConfigurationVisitor, ActiveConfigurationInformation>()});
    rows.push_back({"GetActiveConfiguration error status", Proto::SerialBinary, Make<GetActiveConfigurationVisitor>(),
                    serialFilled(SerialStatus(0x09)),
                    StaysInitial<GetActiveConfigurationVisitor, ActiveConfigurationInformation>()});

    // The fault names the request byte 0x80, so it concerns this block's read; the rows for silent
    // readers in the reply table pass an empty list instead.
    rows.push_back({"GetConfigurationBlock1 no reply", Proto::FeatureReport, Make<GetConfigurationBlock1Visitor>(),
                    featureReportFilled(SimulatedFault::NoReply({0x80})),
                    StaysInitial<GetConfigurationBlock1Visitor, ReaderConfigurationBlock1>()});
    // The FeatureReport block reads take turns: blocks 1, 3 and 5 get no reply, and blocks 2 and 4
    // a short one. A short reply is the harder case, because some bytes do arrive and could be
    // copied too early.
    rows.push_back({"GetConfigurationBlock2 short reply", Proto::FeatureReport, Make<GetConfigurationBlock2Visitor>(),
                    featureReportFilled(SimulatedFault::ShortReply({0x81}, 3)),
                    StaysInitial<GetConfigurationBlock2Visitor, ReaderConfigurationBlock2>()});
    rows.push_back({"GetConfigurationBlock3 no reply", Proto::FeatureReport, Make<GetConfigurationBlock3Visitor>(),
                    featureReportFilled(SimulatedFault::NoReply({0x82})),
                    StaysInitial<GetConfigurationBlock3Visitor, ReaderConfigurationBlock3>()});
    // Seven bytes is one less than the eight of a full phrase, so this reply comes as close to
    // complete as it can while still being short.
    rows.push_back({"GetConfigurationBlock4 short reply", Proto::FeatureReport, Make<GetConfigurationBlock4Visitor>(),
                    featureReportFilled(SimulatedFault::ShortReply({0x83}, 7)),
                    StaysInitial<GetConfigurationBlock4Visitor, ReaderConfigurationBlock4>()});
    rows.push_back({"GetConfigurationBlock5 no reply", Proto::FeatureReport, Make<GetConfigurationBlock5Visitor>(),
                    featureReportFilled(SimulatedFault::NoReply({0x84})),
                    StaysInitial<GetConfigurationBlock5Visitor, ReaderConfigurationBlock5>()});
    rows.push_back({"GetConfigurationBlock1 error status", Proto::SerialBinary, Make<GetConfigurationBlock1Visitor>(),
                    serialFilled(SerialStatus(0x01)),
                    StaysInitial<GetConfigurationBlock1Visitor, ReaderConfigurationBlock1>()});
    rows.push_back({"GetConfigurationBlock2 error status", Proto::SerialBinary, Make<GetConfigurationBlock2Visitor>(),
                    serialFilled(SerialStatus(0x01)),
                    StaysInitial<GetConfigurationBlock2Visitor, ReaderConfigurationBlock2>()});
    rows.push_back({"GetConfigurationBlock3 error status", Proto::SerialBinary, Make<GetConfigurationBlock3Visitor>(),
                    serialFilled(SerialStatus(0x01)),
                    StaysInitial<GetConfigurationBlock3Visitor, ReaderConfigurationBlock3>()});
    rows.push_back({"GetConfigurationBlock4 error status", Proto::SerialBinary, Make<GetConfigurationBlock4Visitor>(),
                    serialFilled(SerialStatus(0x01)),
                    StaysInitial<GetConfigurationBlock4Visitor, ReaderConfigurationBlock4>()});
    rows.push_back({"GetConfigurationBlock5 error status", Proto::SerialBinary, Make<GetConfigurationBlock5Visitor>(),
                    serialFilled(SerialStatus(0x01)),
                    StaysInitial<GetConfigurationBlock5Visitor, ReaderConfigurationBlock5>()});

    // The request named here starts with 85 0F and not with 85 00 like the first one, so parts of
    // the image can have arrived before the failure. They must not show in the result.
    rows.push_back({"GetExtendedConfiguration short page", Proto::FeatureReport,
                    Make<GetExtendedConfigurationVisitor>(),
                    featureReportFilled(SimulatedFault::ShortReply({0x85, 0x0F}, 2)),
                    StaysInitial<GetExtendedConfigurationVisitor, VelCommon::ExtendedConfiguration>()});
    rows.push_back({"GetExtendedConfiguration image with error status", Proto::SerialBinary,
                    Make<GetExtendedConfigurationVisitor>(), serialFilled([](Rig& rig) {
                        // The image arrives together with an error status, so the visitor has data
                        // it could decode. The result may be set only after the status has been
                        // checked.
                        rig.serialBinary->Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
                            s.extendedImageStatus = {0x6F, 0x00};
                        });
                    }),
                    StaysInitial<GetExtendedConfigurationVisitor, VelCommon::ExtendedConfiguration>()});
    return rows;
}

} // namespace VisitorTables
