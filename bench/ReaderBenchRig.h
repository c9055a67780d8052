#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ObservedResponder.h"
#include "ReaderDefinition.h"
#include "SimulatedFeatureReportReader.h"
#include "SimulatedKly36Reader.h"
#include "SimulatedSerialBinaryReader.h"
#include "Velmora.h"
#include "hidapi_standin/HidApiStandIn.h"

namespace VelBench {

/// The three simulated readers as a C host meets them: a FeatureReport and a
/// Kly36 reader on the hidapi stand-in, a SerialBinary reader on a
/// pseudo-terminal, each with a known state (texts, card list, four
/// configurations) from which the exchange counts below follow. The
/// FeatureReport reader is observed, so a benchmark sees its poll reads.
class ReaderBenchRig {
public:
    ReaderBenchRig();
    ~ReaderBenchRig();
    ReaderBenchRig(ReaderBenchRig const&) = delete;
    ReaderBenchRig& operator=(ReaderBenchRig const&) = delete;

    static constexpr uint32_t kConfigurations = 4;

    VelCommon::ReaderDefinition FeatureReportDefinition() const;
    VelCommon::ReaderDefinition Kly36Definition() const;
    VelCommon::ReaderDefinition SerialBinaryDefinition() const;

    /// Opens through the C interface; throws with the result's message on failure.
    static ReaderHandle Open(VelCommon::ReaderDefinition const& definition);
    static void Check(VelResult const& result, char const* what);

    VelTestSupport::SimulatedFeatureReportReader& FeatureReport() { return *featureReport_; }
    ObservedResponder& FeatureReportLine() { return *observed_; }
    VelTestSupport::SimulatedKly36Reader& Kly36() { return *kly36_; }
    VelTestSupport::SimulatedSerialBinaryReader& SerialBinary() { return serial_; }

    /// Path of a second FeatureReport reader, for raw exchanges that must not
    /// share a device with the library.
    static char const* SpareFeatureReportPath();

private:
    HidApiStandIn::Scope scope_;
    std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader> featureReport_;
    std::shared_ptr<ObservedResponder> observed_;
    std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader> spare_;
    std::shared_ptr<VelTestSupport::SimulatedKly36Reader> kly36_;
    VelTestSupport::SimulatedSerialBinaryReader serial_;
};

} // namespace VelBench
