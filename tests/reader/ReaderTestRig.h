#pragma once

// The three simulated readers as the reader layer meets them: a FeatureReport
// and a Kly36 reader behind the hidapi stand-in, a SerialBinary reader on a
// pseudo-terminal; plus a reader class that lets tests reach the credential
// handler and the capability frame.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AbstractReader.h"
#include "CardData.h"
#include "Reader.h"
#include "ReaderDefinition.h"
#include "SerialDefinition.h"
#include "SimulatedFeatureReportReader.h"
#include "SimulatedKly36Reader.h"
#include "SimulatedSerialBinaryReader.h"
#include "UsbDefinition.h"
#include "commands/ReaderConfigurationBlock2.h"
#include "facade/ProtocolFacade.h"
#include "facade/UsbReaderFilter.h"
#include "hidapi_standin/HidApiStandIn.h"
#include "reader/GetCardDataCallbackHandler.h"

namespace ReaderTestRig {

constexpr uint16_t kVendorId = VelProtocol::UsbReaderFilter::kMakerVendorId;
constexpr uint16_t kFeatureReportProductId = 0x0001;
constexpr uint16_t kKly36ProductId = 0x0002;

/// A USB reader under the maker's vendor identifier.
inline VelCommon::ReaderDefinition UsbDefinition(VelCommon::ProtocolType type, uint16_t productId,
                                                 char const* serialNumber)
{
    return VelTestSupport::UsbDefinition(type, kVendorId, productId, serialNumber);
}

using VelTestSupport::SerialDefinition;

/// Block 2 bytes carrying the four capability flags, every other field zero.
inline std::array<uint8_t, 8> Block2WithFlags(uint8_t reverse, uint8_t ascii, uint8_t extended, uint8_t talvern)
{
    VelProtocol::ReaderConfigurationBlock2 block{};
    block.ReaderSupportsReverseAllBytes = reverse;
    block.ReaderSupportsAsciiExtended = ascii;
    block.ReaderSupportsExtendedMode = extended;
    block.EnableTalvernMode = talvern;
    std::vector<uint8_t> const bytes = block.ToVector();
    std::array<uint8_t, 8> out{};
    std::copy(bytes.begin(), bytes.begin() + 8, out.begin());
    return out;
}

/// The attached simulated readers. Make one per test; it resets the hidapi
/// stand-in around itself.
class Rig {
public:
    Rig()
        : featureReport(std::make_shared<VelTestSupport::SimulatedFeatureReportReader>())
        , kly36(std::make_shared<VelTestSupport::SimulatedKly36Reader>())
    {
        HidApiStandIn::AddDevice({"/dev/hidraw40", kVendorId, kFeatureReportProductId, L"FR-1", L"Reader",
                                  std::nullopt, featureReport});
        HidApiStandIn::AddDevice(
            {"/dev/hidraw41", kVendorId, kKly36ProductId, L"KL-1", L"Reader", std::nullopt, kly36});
    }

    VelCommon::ReaderDefinition FeatureReportDefinition() const
    {
        return UsbDefinition(VelCommon::ProtocolType::FeatureReport, kFeatureReportProductId, "FR-1");
    }
    VelCommon::ReaderDefinition Kly36Definition() const
    {
        return UsbDefinition(VelCommon::ProtocolType::Kly36, kKly36ProductId, "KL-1");
    }
    VelCommon::ReaderDefinition SerialBinaryDefinition() const { return SerialDefinition(serial.PortPath()); }

    HidApiStandIn::Scope scope; // declared first: reset before the devices are added
    std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader> featureReport;
    std::shared_ptr<VelTestSupport::SimulatedKly36Reader> kly36;
    VelTestSupport::SimulatedSerialBinaryReader serial;
};

/// A reader that exposes what the reader operations use internally, so tests
/// can subscribe to cards and run bodies through the capability frame.
class ProbeReader : public Vel::Reader {
public:
    using Vel::Reader::Reader;
    using Vel::AbstractReader::ExecuteWithCapabilityCheck;
    using Vel::AbstractReader::MetadataSnapshot;

    Vel::GetCardDataCallbackHandler& Handler() { return *_credentialHandler; }
    std::function<void(Vel::CardData&)> PollFunction(int line) const { return MakePollFunction(line); }
};

/// A facade opened directly, for readers built by the test itself; destroyed
/// with the object unless a reader released it first.
class OpenFacade {
public:
    explicit OpenFacade(VelCommon::ReaderDefinition const& definition)
    {
        ProtocolCommandResult result;
        std::memset(&result, 0, sizeof(result));
        handle = VelProtocol::ProtocolFacade::CreateInstance(definition, 1, &result);
        facade = VelProtocol::ProtocolFacade::GetInstance(handle);
    }
    ~OpenFacade() { VelProtocol::ProtocolFacade::DestroyInstance(handle); }
    OpenFacade(OpenFacade const&) = delete;
    OpenFacade& operator=(OpenFacade const&) = delete;

    std::unique_ptr<ProbeReader> MakeReader() const
    {
        return std::make_unique<ProbeReader>(facade, reinterpret_cast<void*>(static_cast<uintptr_t>(handle)));
    }

    VelProtocol::ProtocolHandle handle = 0;
    VelProtocol::ProtocolFacade* facade = nullptr;
};

} // namespace ReaderTestRig

namespace Vel {

/// The credential handler of any reader, registered ones included.
class AbstractReaderTestAccess {
public:
    static GetCardDataCallbackHandler& Handler(void* handle)
    {
        return *static_cast<AbstractReader*>(AbstractReader::GetInstance(handle))->_credentialHandler;
    }
};

} // namespace Vel
