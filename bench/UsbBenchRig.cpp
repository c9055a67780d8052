#include "UsbBenchRig.h"

#include <stdexcept>
#include <string>

#include "UsbDefinition.h"

namespace VelBench {

namespace {
constexpr uint16_t kVendor = 0x1A2B;
constexpr uint16_t kProduct = 0x3C4D;
constexpr char const* kPath = "/dev/hidraw-bench";
} // namespace

UsbBenchRig::UsbBenchRig()
    : reader_(std::make_shared<VelTestSupport::SimulatedFeatureReportReader>())
{
    // Registration comes first because the open below looks the device up by this path.
    HidApiStandIn::AddDevice(
        HidApiStandIn::Device{kPath, kVendor, kProduct, L"BENCH0001", L"Reader", std::nullopt, reader_});
    definition_ =
        VelTestSupport::UsbDefinition(VelCommon::ProtocolType::FeatureReport, kVendor, kProduct, "BENCH0001");
    raw_ = hid_open_path(kPath);
    if (raw_ == nullptr) {
        throw std::runtime_error("the stand-in device did not open");
    }
}

UsbBenchRig::~UsbBenchRig()
{
    hid_close(raw_);
}

void UsbBenchRig::RawExchange(std::vector<uint8_t> const& request, size_t replyLength)
{
    if (hid_send_feature_report(raw_, request.data(), request.size()) < 0) {
        throw std::runtime_error("raw feature report failed");
    }
    // The extra byte holds the report ID, so a replyLength of 64 needs a 65-byte buffer. hidapi
    // reads the wanted ID from the first byte.
    replyBuffer_.assign(replyLength + 1, 0);
    replyBuffer_[0] = request.empty() ? 0 : request[0];
    if (hid_get_feature_report(raw_, replyBuffer_.data(), replyBuffer_.size()) < 0) {
        throw std::runtime_error("raw feature report read failed");
    }
}

std::vector<std::vector<uint8_t>> UsbBenchRig::SentReports()
{
    std::vector<std::vector<uint8_t>> sent;
    for (HidApiStandIn::Call const& call : HidApiStandIn::CallsOf("hid_send_feature_report")) {
        sent.push_back(call.data);
    }
    return sent;
}

std::vector<size_t> UsbBenchRig::ReadLengths()
{
    std::vector<size_t> lengths;
    for (HidApiStandIn::Call const& call : HidApiStandIn::CallsOf("hid_get_feature_report")) {
        lengths.push_back(call.length);
    }
    return lengths;
}

} // namespace VelBench
