/*
 * Checks three things without hardware: that a protocol's Accept reaches the visitor overload for
 * its own type, that the range helper throws with the expected text and location, and that a card
 * read runs from command to simulated reader and back. RecordingVisitor sits at the end of the
 * dispatch and keeps the name of the overload reached, while ScriptedTransport logs calls or hands
 * them to an attached device.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptedTransport.h"
#include "SerialBinaryScriptedDevice.h"
#include "SimulatedSerialBinaryReader.h"
#include "commands/GetCardDataWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/CommandVisitor.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace {

// Records which overload ran; throws from it when asked, to show Accept adds nothing.
class RecordingVisitor : public VelProtocol::CommandVisitor {
public:
    void ValidateArguments() const override {}
    void Visit(VelProtocol::FeatureReportProtocol&, VelTransport::Transport&) override { Record("FeatureReport"); }
    void Visit(VelProtocol::Kly36Protocol&, VelTransport::Transport&) override { Record("Kly36"); }
    void Visit(VelProtocol::SerialBinaryProtocol&, VelTransport::Transport&) override { Record("SerialBinary"); }

    std::string visited;
    bool throwFromVisit = false;

private:
    void Record(char const* name)
    {
        // Appending instead of assigning makes a double call visible: two visits would leave
        // Kly36Kly36. The name is stored before the throw.
        visited += name;
        if (throwFromVisit) {
            throw VelProtocol::ProtocolException("refused", "SomeVisitor", 12, "Visit");
        }
    }
};

TEST(ProtocolDispatchTest, EachProtocolCallsItsOwnOverloadOnce)
{
    VelTestSupport::ScriptedTransport transport;
    // Held through the base type, so the overload has to be found by virtual dispatch. The order
    // must match expected below, which is read with the same index.
    std::unique_ptr<VelProtocol::Protocol> const protocols[] = {std::make_unique<VelProtocol::FeatureReportProtocol>(),
        std::make_unique<VelProtocol::Kly36Protocol>(), std::make_unique<VelProtocol::SerialBinaryProtocol>()};
    char const* const expected[] = {"FeatureReport", "Kly36", "SerialBinary"};
    for (size_t i = 0; i < 3; ++i) {
        RecordingVisitor visitor;
        protocols[i]->Accept(visitor, transport);
        EXPECT_EQ(visitor.visited, expected[i]);
    }
    // The visitor sends nothing, so a logged call could only come from Accept itself.
    EXPECT_TRUE(transport.Calls().empty());
}

TEST(ProtocolDispatchTest, WhatVisitThrowsPassesThroughAcceptUnchanged)
{
    VelTestSupport::ScriptedTransport transport;
    VelProtocol::Kly36Protocol protocol;
    RecordingVisitor visitor;
    visitor.throwFromVisit = true;
    try {
        protocol.Accept(visitor, transport);
        // FAIL returns from the test, which suits a single case; the range loop below uses
        // ADD_FAILURE so its later cases still run.
        FAIL() << "no exception";
    } catch (VelProtocol::ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(), "refused");
        EXPECT_EQ(e.GetFile(), "SomeVisitor");
        EXPECT_EQ(e.GetLine(), 12);
    }
}

struct RangeCase {
    int32_t value, min, max;
    bool passes;
};

TEST(ProtocolDispatchTest, RangeCheckPassesInsideAndNamesTheBoundsOutside)
{
    // Both bounds belong to the range: 26 passes for 0 to 26 while 27 and -1 do not, and 1 to 1
    // admits just 1.
    RangeCase const cases[] = {{0, 0, 26, true}, {26, 0, 26, true}, {27, 0, 26, false}, {-1, 0, 26, false},
        {1, 1, 1, true}, {0, 1, 3, false}};
    for (RangeCase const& c : cases) {
        SCOPED_TRACE(c.value);
        if (c.passes) {
            EXPECT_NO_THROW(VelProtocol::ThrowProtocolExceptionForPropertyOutOfRange("X::Y", c.value, c.min, c.max));
            continue;
        }
        try {
            VelProtocol::ThrowProtocolExceptionForPropertyOutOfRange(
                "ReaderConfigurationBlock1::FacDigitCount", c.value, c.min, c.max);
            ADD_FAILURE() << "no exception";
        } catch (VelProtocol::ProtocolException const& e) {
            EXPECT_EQ(e.GetMessage(), "ReaderConfigurationBlock1::FacDigitCount setting must be between " +
                                          std::to_string(c.min) + " and " + std::to_string(c.max) + " inclusive");
            EXPECT_EQ(e.GetFile(), "CommandVisitor");
            // The Range rows of the transfer tables expect this same location, so the two have to
            // change together.
            EXPECT_EQ(e.GetLine(), 46);
            EXPECT_EQ(e.GetFunction(), "ThrowProtocolExceptionForPropertyOutOfRange");
        }
    }
}

TEST(SerialBinaryScriptedDeviceTest, TheSimulatedReaderAnswersThroughTheScriptedTransport)
{
    // Shared by the test and the device, so state set here reaches the reply and the frames can be
    // counted afterwards.
    auto reader = std::make_shared<VelTestSupport::SimulatedSerialBinaryReader>();
    reader->Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
        s.cardBitCount = 35;
        s.cardData[0] = 0xAB;
    });
    VelTestSupport::ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
    transport.AttachDevice(std::make_shared<VelTestSupport::SerialBinaryScriptedDevice>(reader));
    VelProtocol::GetCardDataWithSerialBinaryProtocol card(VelProtocol::GetCardDataSizeParameters::EightBytes);
    card.Execute(transport);
    card.ValidateResponse();
    EXPECT_EQ(card.GetBitCount(), 35);
    EXPECT_EQ(reader->Frames().size(), 1u);
}

} // namespace
