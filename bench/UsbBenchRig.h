#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <hidapi.h>

#include "ReaderDefinition.h"
#include "SimulatedFeatureReportReader.h"
#include "hidapi_standin/HidApiStandIn.h"

namespace VelBench {

/// One simulated FeatureReport reader on the hidapi stand-in, with a raw
/// hidapi handle of its own for the reference exchanges. The library opens
/// the same device through the definition (vendor, product, serial number).
class UsbBenchRig {
public:
    UsbBenchRig();
    ~UsbBenchRig();
    UsbBenchRig(UsbBenchRig const&) = delete;
    UsbBenchRig& operator=(UsbBenchRig const&) = delete;

    VelCommon::ReaderDefinition const& Definition() const { return definition_; }
    VelTestSupport::SimulatedFeatureReportReader& Reader() { return *reader_; }

    /// One exchange straight through hidapi: the request (report ID first)
    /// as a feature report, then a feature report read of replyLength bytes
    /// plus the report ID. Throws when either call fails.
    void RawExchange(std::vector<uint8_t> const& request, size_t replyLength);

    /// The feature reports sent on the device so far (report ID first).
    static std::vector<std::vector<uint8_t>> SentReports();
    /// Sizes (report ID included) of the feature report reads so far.
    static std::vector<size_t> ReadLengths();

private:
    HidApiStandIn::Scope scope_;
    std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader> reader_;
    VelCommon::ReaderDefinition definition_{};
    hid_device* raw_ = nullptr;
    std::vector<uint8_t> replyBuffer_;
};

} // namespace VelBench
