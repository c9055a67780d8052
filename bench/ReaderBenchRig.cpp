#include "ReaderBenchRig.h"

#include <stdexcept>

#include "CReaderDefinition.h"
#include "SerialDefinition.h"
#include "UsbDefinition.h"

namespace VelBench {

namespace {
// Each USB reader has its own product number under the shared vendor number, and registrations and
// definitions use the same constants so that they match.
constexpr uint16_t kVendor = 0x1A2B;
constexpr uint16_t kFeatureReportProduct = 0x0101;
constexpr uint16_t kSpareProduct = 0x0102;
constexpr uint16_t kKly36Product = 0x0103;

// Five card types whose bytes are all non-zero, so no pair of neighbouring
// zero bytes ends a page early: the list takes two pages on every protocol.
std::vector<uint16_t> const kCardTypes{0x0101, 0x0202, 0x0303, 0x0404, 0x0505};

// The Init benchmark's prescribed counts rest on these texts: 16 characters take 16 / 8 + 1 = 3
// pages and "four" takes 1. String 7 stays unset and costs one page.
void SetFeatureReportState(VelTestSupport::SimulatedFeatureReportReader& reader)
{
    reader.WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.strings = {{2, "Bench string two"}, {4, "four"}};
        s.supportedCards = kCardTypes;
        s.cardPresent = true;
        s.cardBitCount = 26;
        s.cardData = {0x12, 0x34, 0x56, 0x78};
    });
}
} // namespace

// The observer wraps featureReport_, which must therefore be declared before it in the class.
ReaderBenchRig::ReaderBenchRig()
    : featureReport_(std::make_shared<VelTestSupport::SimulatedFeatureReportReader>())
    , observed_(std::make_shared<ObservedResponder>(featureReport_))
    , spare_(std::make_shared<VelTestSupport::SimulatedFeatureReportReader>())
    , kly36_(std::make_shared<VelTestSupport::SimulatedKly36Reader>())
{
    SetFeatureReportState(*featureReport_);
    SetFeatureReportState(*spare_);
    for (auto const& reader : {featureReport_, spare_}) {
        reader->WithState([](VelTestSupport::SimulatedReaderState& s) {
            for (auto& location : s.locations) {
                // Init selects and reads each configuration, then selects 0: with four that makes
                // 2 x 4 + 1 = 9 exchanges.
                location.resize(kConfigurations);
            }
        });
    }
    kly36_->SetSupportedCards(kCardTypes);
    serial_.Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
        s.strings = {{2, "Bench string two"}, {4, "four"}};
        s.supportedCards = kCardTypes;
        s.configurationCount = static_cast<uint8_t>(kConfigurations);
        s.cardPresent = true;
        s.cardBitCount = 26;
    });
    // The observer is registered in place of the reader itself, so reads by the library pass
    // through its counter. The spare is registered directly, which keeps the bare poller's reads
    // out of that count.
    HidApiStandIn::AddDevice(HidApiStandIn::Device{"/dev/hidraw-bench-fr", kVendor, kFeatureReportProduct,
                                                   L"BFR-1", L"Reader", std::nullopt, observed_});
    HidApiStandIn::AddDevice(HidApiStandIn::Device{SpareFeatureReportPath(), kVendor, kSpareProduct, L"BFR-2",
                                                   L"Reader", std::nullopt, spare_});
    HidApiStandIn::AddDevice(HidApiStandIn::Device{"/dev/hidraw-bench-kly", kVendor, kKly36Product, L"BKL-1",
                                                   L"Reader", std::nullopt, kly36_});
}

// Members go in reverse order, so scope_, declared first, outlives the readers.
ReaderBenchRig::~ReaderBenchRig() = default;

char const* ReaderBenchRig::SpareFeatureReportPath()
{
    return "/dev/hidraw-bench-spare";
}

VelCommon::ReaderDefinition ReaderBenchRig::FeatureReportDefinition() const
{
    // The serial text must stay the same as the one registered in the constructor.
    return VelTestSupport::UsbDefinition(VelCommon::ProtocolType::FeatureReport, kVendor, kFeatureReportProduct,
                                         "BFR-1");
}

VelCommon::ReaderDefinition ReaderBenchRig::Kly36Definition() const
{
    return VelTestSupport::UsbDefinition(VelCommon::ProtocolType::Kly36, kVendor, kKly36Product, "BKL-1");
}

VelCommon::ReaderDefinition ReaderBenchRig::SerialBinaryDefinition() const
{
    return VelTestSupport::SerialDefinition(serial_.PortPath());
}

void ReaderBenchRig::Check(VelResult const& result, char const* what)
{
    if (result.HasException != 0) {
        throw std::runtime_error(std::string(what) + " failed: " + result.Message);
    }
}

ReaderHandle ReaderBenchRig::Open(VelCommon::ReaderDefinition const& definition)
{
    VelResult result{};
    VelReaderDefinition const c = VelTestSupport::ToC(definition);
    ReaderHandle const handle = VelReader_Open(&result, &c, 1);
    // Checked before the handle, so a reported failure keeps its own message.
    Check(result, "VelReader_Open");
    if (handle == nullptr) {
        throw std::runtime_error("VelReader_Open returned no handle");
    }
    return handle;
}

} // namespace VelBench
