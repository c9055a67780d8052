/*
 * Runs the joined rows of the three visitor groups as four parameterized tables, plus one plain
 * test that counts the offer rows. Each run gets a fresh Rig, so what the transport recorded
 * belongs to that run alone. A row's factory builds the visitor, the rig runs it, and the test
 * judges the exception it ends with, the bytes the transport recorded or the visitor's results.
 * Reply tables first let the row alter the simulated reader, then run the visitor.
 */
#include <gtest/gtest.h>

#include <exception>
#include <set>
#include <string>

#include "VisitorTables.h"
#include "commands/ProtocolException.h"

namespace VisitorTables {
namespace {

// Appends b and then c to its own copy of a. This order fixes the index that the test names below
// end in, so adding a row to an earlier group renumbers the rows after it.
template <class Row>
std::vector<Row> Join(std::vector<Row> a, std::vector<Row> const& b, std::vector<Row> const& c)
{
    a.insert(a.end(), b.begin(), b.end());
    a.insert(a.end(), c.begin(), c.end());
    return a;
}

// Runs the visitor and returns the ProtocolException it ends with, if any.
std::optional<VelProtocol::ProtocolException> RunForException(Rig& rig, VelProtocol::CommandVisitor& visitor)
{
    // Only a ProtocolException becomes a return value. An exception of another type leaves this
    // function and fails the calling test.
    try {
        rig.Run(visitor);
    } catch (VelProtocol::ProtocolException const& e) {
        return e;
    }
    return std::nullopt;
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so every other
// character becomes an underscore: "size 3/bad" gives "size_3_bad". The cast to unsigned char is
// needed because isalnum is undefined for negative char values.
std::string Safe(std::string text)
{
    for (char& c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return text;
}

// --- Which protocol offers which operation --------------------------------

class OfferTable : public testing::TestWithParam<OfferRow> {};
// Without this line GoogleTest reports a failure for a suite that ends up with no parameters, as
// it would if the three joined groups had no rows.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OfferTable);

TEST_P(OfferTable, RefusedCellsSendNothingAndOfferedCellsSendTheFirstPhrase)
{
    OfferRow const& row = GetParam();
    for (Proto proto : {Proto::FeatureReport, Proto::Kly36, Proto::SerialBinary}) {
        SCOPED_TRACE(ProtoName(proto));
        auto const& refusal = row.refusal[static_cast<int>(proto)];
        if (refusal) {
            // The same refusal is expected from good and bad arguments. If argument validation ran
            // first, the makeBad visitor would end with its own message instead of the refusal
            // text.
            for (MakeVisitor const& make : {row.make, row.makeBad}) {
                if (!make) {
                    continue;
                }
                Rig rig(proto);
                auto visitor = make();
                auto const e = RunForException(rig, *visitor);
                // Has to be an ASSERT, since the lines below dereference the optional.
                ASSERT_TRUE(e.has_value()) << "refusal expected";
                EXPECT_EQ(e->GetMessage(), *refusal);
                EXPECT_EQ(e->GetFile(), row.visitor);
                EXPECT_EQ(e->GetFunction(), "Visit");
                // Checks the whole call record and not just the transmitted data, so a refused
                // visit must leave no recorded transport call of any kind.
                EXPECT_TRUE(rig.transport.Calls().empty());
            }
        } else {
            Rig rig(proto);
            auto visitor = row.make();
            try {
                rig.Run(*visitor);
            } catch (std::exception const&) {
                // Whether the simulated reader's answer satisfies the visitor
                // is for the other tables; here only the first phrase counts.
            }
            auto const sent = rig.transport.TransmittedData();
            // Stops the test before front() is called on an empty list.
            ASSERT_FALSE(sent.empty()) << "nothing sent";
            EXPECT_EQ(sent.front(), row.firstPhrase[static_cast<int>(proto)]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllVisitors, OfferTable,
    testing::ValuesIn(Join(ConfigurationOfferRows(), TransferOfferRows(), DeviceOfferRows())),
    [](testing::TestParamInfo<OfferRow> const& info) { return Safe(info.param.visitor); });

// Every visitor has exactly one offer row, so no cell of the offer table goes
// unchecked: 57 visitors, offered 55 times on FeatureReport, 7 times on Kly36
// and 39 times on SerialBinary.
TEST(OfferTableRows, NameEveryVisitorOnceAndOfferTheRightNumberPerProtocol)
{
    auto const rows = Join(ConfigurationOfferRows(), TransferOfferRows(), DeviceOfferRows());
    std::set<std::string> names;
    int offered[3] = {0, 0, 0};
    for (OfferRow const& row : rows) {
        // insert reports false in second when the name is already in the set. A duplicate row
        // still adds to the offered counts below, so it can fail those checks as well.
        EXPECT_TRUE(names.insert(row.visitor).second) << row.visitor << " listed twice";
        for (int proto = 0; proto < 3; ++proto) {
            // A cell without refusal text counts as offered. The 57 rows have 171 cells; the
            // expected counts 55, 7 and 39 make 101 offered, which leaves 70 refused.
            offered[proto] += row.refusal[proto] ? 0 : 1;
        }
    }
    EXPECT_EQ(names.size(), 57u);
    EXPECT_EQ(offered[static_cast<int>(Proto::FeatureReport)], 55);
    EXPECT_EQ(offered[static_cast<int>(Proto::Kly36)], 7);
    EXPECT_EQ(offered[static_cast<int>(Proto::SerialBinary)], 39);
}

// --- Argument rules ----------------------------------------------------------

class RuleTable : public testing::TestWithParam<RuleRow> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RuleTable);

TEST_P(RuleTable, FirstFailingRuleIsReportedBeforeAnyByteIsSent)
{
    RuleRow const& row = GetParam();
    Rig rig(row.proto);
    auto visitor = row.make();
    auto const e = RunForException(rig, *visitor);
    // An exception is allowed here, because the reply may still fail the visitor after validation
    // has passed. Transmitted data is the proof that validation let it through, and the
    // exception's text is printed only if nothing was sent.
    if (row.message.empty()) {
        // A passing row: whatever happens later, validation let it through,
        // so the command went out.
        EXPECT_FALSE(rig.transport.TransmittedData().empty())
            << (e ? e->GetMessage() : std::string("(no exception)"));
        return;
    }
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->GetMessage(), row.message);
    EXPECT_EQ(e->GetFile(), row.file);
    // The line is compared exactly, so a row needs updating whenever the line number reported by
    // its exception shifts.
    EXPECT_EQ(e->GetLine(), row.line);
    EXPECT_EQ(e->GetFunction(), row.function);
    EXPECT_TRUE(rig.transport.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(AllRules, RuleTable,
    testing::ValuesIn(Join(ConfigurationRuleRows(), TransferRuleRows(), DeviceRuleRows())),
    [](testing::TestParamInfo<RuleRow> const& info) {
        // The index is what keeps names unique: rows named "a b" and "a-b" on one protocol both
        // turn into the same text, and GoogleTest rejects duplicate names.
        return Safe(info.param.name + "_" + ProtoName(info.param.proto)) + "_" + std::to_string(info.index);
    });

// --- Reply checks ------------------------------------------------------------

class ReplyCheckTable : public testing::TestWithParam<ReplyCheckRow> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReplyCheckTable);

TEST_P(ReplyCheckTable, AReplyFailingOnlyTheCommandsCheckFailsExactlyWhereTheVisitorChecks)
{
    ReplyCheckRow const& row = GetParam();
    Rig rig(row.proto);
    // Must come before the run, since it prepares the reply the visitor is about to receive.
    row.breakReply(rig);
    auto visitor = row.make();
    auto const e = RunForException(rig, *visitor);
    if (row.message) {
        ASSERT_TRUE(e.has_value()) << "the visitor reported success";
        EXPECT_EQ(e->GetMessage(), *row.message);
    } else {
        // The streamed message is evaluated only when the expectation fails, which is exactly when
        // e holds an exception.
        EXPECT_FALSE(e.has_value()) << e->GetMessage();
    }
}

INSTANTIATE_TEST_SUITE_P(AllReplyChecks, ReplyCheckTable,
    testing::ValuesIn(Join(ConfigurationReplyCheckRows(), TransferReplyCheckRows(), DeviceReplyCheckRows())),
    [](testing::TestParamInfo<ReplyCheckRow> const& info) {
        return Safe(info.param.name + "_" + ProtoName(info.param.proto)) + "_" + std::to_string(info.index);
    });

// --- Results untouched on failure ------------------------------------------

class UntouchedTable : public testing::TestWithParam<UntouchedRow> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UntouchedTable);

TEST_P(UntouchedTable, AFailedVisitLeavesEveryResultAtItsInitialValue)
{
    UntouchedRow const& row = GetParam();
    Rig rig(row.proto);
    row.breakReply(rig);
    auto visitor = row.make();
    // Accepts any standard exception, because this table is about the results and not about which
    // failure occurs. EXPECT lets the test go on, so the results are compared even if nothing was
    // thrown.
    EXPECT_THROW(rig.Run(*visitor), std::exception);
    row.check(*visitor);
}

INSTANTIATE_TEST_SUITE_P(AllResultBearingVisitors, UntouchedTable,
    testing::ValuesIn(Join(ConfigurationUntouchedRows(), TransferUntouchedRows(), DeviceUntouchedRows())),
    [](testing::TestParamInfo<UntouchedRow> const& info) {
        return Safe(info.param.name + "_" + ProtoName(info.param.proto)) + "_" + std::to_string(info.index);
    });

} // namespace
} // namespace VisitorTables
