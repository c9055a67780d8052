#pragma once

// One reader on one of the three simulated readers, built around a facade the
// test opens itself, so the test can hand the reader a recording time delay
// and compare the reader's exchanges with those of facade calls made
// directly.

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "Reader.h"
#include "ReaderTestRig.h"
#include "RecordingTimeDelay.h"
#include "SimulatedFeatureReportReader.h"
#include "SimulatedKly36Reader.h"
#include "SimulatedSerialBinaryReader.h"
#include "facade/ProtocolFacade.h"

namespace ReaderOperationsRig {

using Requests = std::vector<std::vector<uint8_t>>;

/// The hidapi path of the rig's FeatureReport reader.
constexpr char kFeatureReportPath[] = "/dev/hidraw40";

enum class Sim { FeatureReport, Kly36, SerialBinary };

inline char const* SimName(Sim sim)
{
    switch (sim) {
    case Sim::FeatureReport: return "FeatureReport";
    case Sim::Kly36: return "Kly36";
    case Sim::SerialBinary: return "SerialBinary";
    }
    return "?";
}

inline void PrintTo(Sim sim, std::ostream* os) { *os << SimName(sim); }

/// The reader with the test hooks the operations tests need.
class OpsReader : public ReaderTestRig::ProbeReader {
public:
    using ReaderTestRig::ProbeReader::ProbeReader;
    using Vel::Reader::SetTimeDelay;
    using Vel::AbstractReader::GetCapabilityProfile;
};

/// A simulated reader of one protocol, its facade and a reader on it; the
/// waits of load-stored-defaults and of the smart-card import are recorded.
class Attached {
public:
    explicit Attached(Sim sim)
        : sim_(sim)
    {
        VelProtocol::ProtocolFacade::SetTimeDelayFactory(
            [record = facadeWaits_]() -> std::unique_ptr<VelCommon::TimeDelay> {
                // Every delay the facade makes writes into one shared record.
                return std::make_unique<SharedRecordDelay>(record);
            });
        facade_ = std::make_unique<ReaderTestRig::OpenFacade>(Definition());
        reader_ = std::make_unique<OpsReader>(facade_->facade,
                                              reinterpret_cast<void*>(static_cast<uintptr_t>(facade_->handle)));
        auto delay = std::make_shared<VelTestSupport::RecordingTimeDelay>();
        readerWaits_ = delay->GetRecord();
        reader_->SetTimeDelay(delay);
    }
    ~Attached()
    {
        reader_.reset();
        facade_.reset();
        VelProtocol::ProtocolFacade::SetTimeDelayFactory({});
    }
    Attached(Attached const&) = delete;
    Attached& operator=(Attached const&) = delete;

    Sim sim() const { return sim_; }
    OpsReader& reader() { return *reader_; }
    VelProtocol::ProtocolFacade& facade() { return *facade_->facade; }

    /// Every request the simulated reader received so far.
    Requests Log() const
    {
        switch (sim_) {
        case Sim::FeatureReport: return rig.featureReport->Requests();
        case Sim::Kly36: return rig.kly36->Requests();
        case Sim::SerialBinary: return rig.serial.Frames();
        }
        return {};
    }
    /// The requests that `run` caused.
    Requests Segment(std::function<void()> const& run) const
    {
        size_t const before = Log().size();
        run();
        Requests const log = Log();
        return Requests(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
    }

    /// Keeps the simulated reader's state, to run a second exchange from the
    /// same start.
    void SaveState()
    {
        savedFeatureReport_ = rig.featureReport->GetState();
        savedSerial_ = rig.serial.Snapshot();
    }
    void RestoreState()
    {
        rig.featureReport->WithState([this](VelTestSupport::SimulatedReaderState& s) { s = savedFeatureReport_; });
        rig.serial.Update([this](VelTestSupport::SimulatedSerialBinaryState& s) { s = savedSerial_; });
    }

    /// Makes every reply of the simulated reader a failure (and, on
    /// FeatureReport, every send).
    void FailEveryReply()
    {
        switch (sim_) {
        case Sim::FeatureReport:
            rig.featureReport->AddFault(VelTestSupport::SimulatedFault::NoReply({}));
            // Some writes read no reply at all: their sends fail instead.
            HidApiStandIn::FailDeviceCall(kFeatureReportPath, HidApiStandIn::Operation::SendFeatureReport, 1000000,
                                          "Broken pipe");
            break;
        case Sim::Kly36: rig.kly36->RefuseCommand(""); break;
        case Sim::SerialBinary: {
            VelTestSupport::SerialReplyShaping shaping;
            shaping.bareStatus = true;
            shaping.sw1 = 0x6A;
            shaping.sw2 = 0x82;
            rig.serial.SetShaping(shaping);
            break;
        }
        }
    }

    std::vector<int> ReaderWaits() const { return readerWaits_->Waits(); }
    std::vector<int> FacadeWaits() const { return facadeWaits_->Waits(); }

    ReaderTestRig::Rig rig;

private:
    /// A delay that records into a record shared by every delay the facade makes.
    class SharedRecordDelay : public VelCommon::TimeDelay {
    public:
        explicit SharedRecordDelay(std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> record)
            : record_(std::move(record))
        {
        }
        void DelayMilliseconds(int ms) override { Add(ms); }
        void DelaySeconds(int s) override { Add(s * 1000); }

    private:
        void Add(int ms)
        {
            std::lock_guard<std::mutex> lock(record_->mutex);
            record_->waits.push_back(ms);
        }
        std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> record_;
    };

    VelCommon::ReaderDefinition Definition() const
    {
        switch (sim_) {
        case Sim::FeatureReport: return rig.FeatureReportDefinition();
        case Sim::Kly36: return rig.Kly36Definition();
        case Sim::SerialBinary: return rig.SerialBinaryDefinition();
        }
        return rig.FeatureReportDefinition();
    }

    Sim sim_;
    std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> facadeWaits_ =
        std::make_shared<VelTestSupport::RecordingTimeDelay::Record>();
    std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> readerWaits_;
    std::unique_ptr<ReaderTestRig::OpenFacade> facade_;
    std::unique_ptr<OpsReader> reader_;
    VelTestSupport::SimulatedReaderState savedFeatureReport_;
    VelTestSupport::SimulatedSerialBinaryState savedSerial_;
};

/// The text of a record field, up to its terminator.
template <size_t N>
std::string Text(char const (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

} // namespace ReaderOperationsRig
