#pragma once

// What the reader operations tests share on top of the rig: a valid extended
// configuration to start from, stable names for the tests run on each
// simulated reader, and a fixture on the FeatureReport reader for the cases
// only its state can show.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ExtendedConfiguration.h"
#include "ReaderOperationsRig.h"
#include "SimulatedFeatureReportReader.h"

namespace ReaderOperationsRig {

/// A valid empty extended configuration: version 1, sizes 4/4/2, no field
/// entries, no separators, storage 16, every other byte zero.
inline VelCommon::ExtendedConfiguration ValidExtended()
{
    VelCommon::ExtendedConfiguration extended = VelCommon::ExtendedConfiguration::FromVector(std::vector<uint8_t>(128, 0));
    extended.Header.Version = 1;
    extended.Header.HeaderSize = 4;
    extended.Header.FieldEntrySize = 4;
    extended.Header.SeparatorEntrySize = 2;
    extended.Header.MaxStorageSize = 16;
    extended.Header.FieldEntryCount = 0;
    extended.Header.SeparatorEntryCount = 0;
    return extended;
}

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
