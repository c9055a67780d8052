// The waits of the configuration visitors, recorded instead of slept: the
// settle time after loading stored defaults on a SerialBinary reader, and the
// delay that the SerialBinary copy command waits on before its reply.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RecordingTimeDelay.h"
#include "VisitorTables.h"
#include "commands/ProtocolException.h"
#include "visitors/CopyConfigurationVisitor.h"
#include "visitors/LoadStoredDefaultsVisitor.h"

namespace {

using VelProtocol::ConfigurationLocation;
using VisitorTables::Proto;
using VisitorTables::Rig;

// Records each wait together with how many transport calls had happened by
// then, so a test sees whether the wait came after the reply.
class CallCountingDelay : public VelCommon::TimeDelay {
public:
    struct Wait {
        int milliseconds;
        // Number of transport calls already recorded when the wait was requested, which places the
        // wait among the sends and reads.
        size_t callsBefore;
    };
    CallCountingDelay(VelTestSupport::ScriptedTransport& transport, std::shared_ptr<std::vector<Wait>> waits)
        : transport_(transport)
        , waits_(std::move(waits))
    {
    }
    void DelayMilliseconds(int milliseconds) override
    {
        // The call count has to be taken now, since the transport's list goes on growing after the
        // wait.
        waits_->push_back({milliseconds, transport_.Calls().size()});
    }
    // Seconds are turned into milliseconds so that both kinds of wait are recorded in one unit; 2
    // seconds would appear as 2000.
    void DelaySeconds(int seconds) override { DelayMilliseconds(seconds * 1000); }

private:
    // Held by reference, so the transport must outlive the delay; the tests declare the rig before
    // the visitor for this reason.
    VelTestSupport::ScriptedTransport& transport_;
    // Shared with the test, because the delay object itself is moved into the visitor and can no
    // longer be reached from outside.
    std::shared_ptr<std::vector<Wait>> waits_;
};

TEST(LoadStoredDefaultsWait, SerialBinaryWaits1200MillisecondsAfterTheCheckedReply)
{
    Rig rig(Proto::SerialBinary);
    auto waits = std::make_shared<std::vector<CallCountingDelay::Wait>>();
    VelProtocol::LoadStoredDefaultsVisitor visitor(std::make_unique<CallCountingDelay>(rig.transport, waits));
    rig.Run(visitor);
    // A fatal assertion, since the lines below index the first element and must not run on an
    // empty list.
    ASSERT_EQ(waits->size(), 1u);
    EXPECT_EQ((*waits)[0].milliseconds, 1200);
    // The frame went out and the reply came in before the wait.
    EXPECT_EQ((*waits)[0].callsBefore, rig.transport.Calls().size());
    // The equality above would also hold for a wait with no traffic at all, 0 and 0, so at least
    // two calls are required as well.
    EXPECT_GE((*waits)[0].callsBefore, 2u);
    EXPECT_EQ(rig.serialBinary->Snapshot().loadDefaultsCount, 1);
}

TEST(LoadStoredDefaultsWait, SerialBinaryFailedReplyCheckSkipsTheWait)
{
    Rig rig(Proto::SerialBinary);
    VelTestSupport::SerialReplyShaping shaping;
    shaping.bareStatus = true;
    shaping.sw1 = 0x6A;
    shaping.sw2 = 0x82;
    // Shapes the simulated reader's reply to command 0x03 into a bare status of 6A 82, which the
    // visitor's reply check turns into an exception.
    rig.serialBinary->SetShapingFor(0x03, shaping);
    std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> record;
    VelProtocol::LoadStoredDefaultsVisitor visitor(VelTestSupport::MakeRecordingDelay(record));
    EXPECT_THROW(rig.Run(visitor), VelProtocol::ProtocolException);
    // The exception leaves the visitor before it reaches the delay. The record is shared with the
    // test, so it can still be read after the failed run.
    EXPECT_TRUE(record->Waits().empty());
}

TEST(LoadStoredDefaultsWait, FeatureReportSendsOnePhraseReadsNothingAndDoesNotWait)
{
    Rig rig(Proto::FeatureReport);
    // The pointer starts out null and is set by MakeRecordingDelay, so it may be read only once
    // the visitor has been constructed.
    std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> record;
    VelProtocol::LoadStoredDefaultsVisitor visitor(VelTestSupport::MakeRecordingDelay(record));
    rig.Run(visitor);
    EXPECT_TRUE(record->Waits().empty());
    ASSERT_EQ(rig.transport.Calls().size(), 1u);
    // With exactly one call in the list and that call a transmit, no read of a reply can have
    // taken place.
    EXPECT_EQ(rig.transport.Calls()[0].kind, VelTestSupport::ScriptedTransport::CallKind::Transmit);
    EXPECT_EQ(rig.featureReport->GetState().loadStoredDefaultsCount, 1u);
}

TEST(CopyConfigurationWait, TheSerialBinaryCommandWaitsOnTheVisitorsDelayBeforeItsReply)
{
    Rig rig(Proto::SerialBinary);
    auto waits = std::make_shared<std::vector<CallCountingDelay::Wait>>();
    // The visitor takes over the delay, and the wait recorded through it shows that the command
    // uses this delay and not one of its own.
    VelProtocol::CopyConfigurationVisitor visitor(ConfigurationLocation::Stored1, ConfigurationLocation::Stored2, 0, 0,
                                                  std::make_unique<CallCountingDelay>(rig.transport, waits));
    rig.Run(visitor);
    ASSERT_EQ(waits->size(), 1u);
    EXPECT_EQ((*waits)[0].milliseconds, 50);
    EXPECT_EQ((*waits)[0].callsBefore, 1u); // after the frame, before the read
    // One recorded copy confirms that the frame sent before the wait really reached the simulated
    // reader as a copy command.
    ASSERT_EQ(rig.serialBinary->Snapshot().copies.size(), 1u);
}

TEST(CopyConfigurationWait, FeatureReportAndKly36CopiesDoNotWait)
{
    for (Proto proto : {Proto::FeatureReport, Proto::Kly36}) {
        SCOPED_TRACE(VisitorTables::ProtoName(proto));
        Rig rig(proto);
        std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> record;
        // Stored1 to Working is a pair that the Kly36 reader supports. Stored1 to Stored2 would
        // throw there before sending, and the test would end without showing anything about waits.
        VelProtocol::CopyConfigurationVisitor visitor(ConfigurationLocation::Stored1, ConfigurationLocation::Working, 0,
                                                      0, VelTestSupport::MakeRecordingDelay(record));
        rig.Run(visitor);
        EXPECT_TRUE(record->Waits().empty());
    }
}

} // namespace
