#pragma once

// What the reader operations tests share on top of the rig: stable names for
// the tests run on each simulated reader, and a fixture on the FeatureReport
// reader for the cases only its state can show.

#include <string>

#include <gtest/gtest.h>

#include "ReaderOperationsRig.h"
#include "SimulatedFeatureReportReader.h"

namespace ReaderOperationsRig {

inline std::string SimParamName(::testing::TestParamInfo<Sim> const& info) { return SimName(info.param); }

/// A reader on the simulated FeatureReport reader, whose state the test reads
/// and changes through device().
class FeatureReportTest : public ::testing::Test {
protected:
    FeatureReportTest()
        : attached(Sim::FeatureReport)
    {
    }
    VelTestSupport::SimulatedFeatureReportReader& device() { return *attached.rig.featureReport; }

    Attached attached;
};

} // namespace ReaderOperationsRig
