#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "FacadeTestSupport.h"
#include "RecordingTimeDelay.h"
#include "SimulatedFeatureReportReader.h"
#include "SimulatedKly36Reader.h"
#include "SimulatedSerialBinaryReader.h"
#include "TestFiles.h"
#include "facade/ProtocolFacade.h"
#include "hidapi_standin/HidApiStandIn.h"

// Every facade operation on each of the three simulated readers: what an
// offered operation copies out, what a refused one reports, and that a failed
// one leaves every output as the caller filled it.

namespace {

using FacadeTests::Describe;
using FacadeTests::Text;
using VelProtocol::ProtocolFacade;

enum class Proto { FeatureReport = 0, Kly36 = 1, SerialBinary = 2 };
char const* const kProtoNames[] = {"FeatureReport", "Kly36", "SerialBinary"};
constexpr unsigned FR = 1, K = 2, SB = 4, ALL = FR | K | SB;

char const kHidPath[] = "/dev/hidraw0";

/// A facade over a fresh simulated reader of one protocol.
struct Rig {
    explicit Rig(Proto p)
        : proto(p)
    {
        VelCommon::ReaderDefinition definition{};
        if (proto == Proto::FeatureReport) {
            feature = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
            feature->WithState([](VelTestSupport::SimulatedReaderState& s) {
                s.esn = "ESN-FR-0001";
                s.partNumber = "PN-FR-0002";
                s.strings[3] = "Third string";
                s.uptime = 0x01020304;
                s.cardPresent = true;
                s.cardBitCount = 26;
                for (size_t i = 0; i < s.cardData.size(); ++i) {
                    s.cardData[i] = static_cast<uint8_t>(0x40 + i);
                }
                s.supportedCards = {0x0001, 0x0102, 0x00A5};
                s.beeperVolume = 3;
                s.moduleStates[1] = 2;
                s.locations[0][1][0].fill(0x11);
            });
            HidApiStandIn::AddDevice({kHidPath, FacadeTests::kVendorId, FacadeTests::kProductId, L"SER-FR",
                                      L"Reader", std::nullopt, feature});
            definition = FacadeTests::UsbDefinition(VelCommon::ProtocolType::FeatureReport, "SER-FR");
        } else if (proto == Proto::Kly36) {
            kly36 = std::make_shared<VelTestSupport::SimulatedKly36Reader>();
            kly36->SetPartNumber("PN-K36-0003");
            kly36->SetSupportedCards({0x0001, 0x00A5});
            HidApiStandIn::AddDevice({kHidPath, FacadeTests::kVendorId, FacadeTests::kProductId, L"SER-K",
                                      L"Reader", std::nullopt, kly36});
            definition = FacadeTests::UsbDefinition(VelCommon::ProtocolType::Kly36, "SER-K");
        } else {
            serial = std::make_unique<VelTestSupport::SimulatedSerialBinaryReader>();
            serial->Update([](VelTestSupport::SimulatedSerialBinaryState& s) {
                s.uptime = 0x0A0B0C0D;
                s.cardBitCount = 35;
                for (size_t i = 0; i < s.cardData.size(); ++i) {
                    s.cardData[i] = static_cast<uint8_t>(0x80 + i);
                }
                s.baudRateCode = 3;
                s.strings[3] = "Third string";
                s.analyzedCards = {VelTestSupport::SimulatedAnalyzedCard{0x0001, 26, {0x12, 0x34, 0x56, 0x78}}};
            });
            definition = FacadeTests::SerialDefinition(serial->PortPath());
        }
        ProtocolCommandResult record{};
        handle = ProtocolFacade::CreateInstance(definition, 1, &record);
        EXPECT_NE(handle, 0u) << Describe(record);
    }
    ~Rig() { ProtocolFacade::DestroyInstance(handle); }

    ProtocolFacade const& Facade() const { return *ProtocolFacade::GetInstance(handle); }

    /// Every exchange from now on fails.
    void Break()
    {
        if (serial) {
            VelTestSupport::SerialReplyShaping silent;
            silent.silent = true;
            serial->SetShaping(silent);
        } else {
            HidApiStandIn::FailDeviceCall(kHidPath, HidApiStandIn::Operation::SendFeatureReport, 1 << 20,
                                          "Input/output error");
            HidApiStandIn::FailDeviceCall(kHidPath, HidApiStandIn::Operation::GetFeatureReport, 1 << 20,
                                          "Input/output error");
        }
    }

    HidApiStandIn::Scope scope;
    Proto proto;
    std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader> feature;
    std::shared_ptr<VelTestSupport::SimulatedKly36Reader> kly36;
    std::unique_ptr<VelTestSupport::SimulatedSerialBinaryReader> serial;
    VelProtocol::ProtocolHandle handle = 0;
};

struct Outcome {
    ProtocolCommandResult record{};
    bool hasOutputs = false;
    bool untouched = true;
    std::string mismatch; // what a successful copy got wrong; empty when right
};

struct OpRow {
    std::string name;
    std::string visitor; // the visitor whose refusal the operation reports first
    unsigned offered = ALL;
    std::optional<std::string> refusal[3];
    std::function<Outcome(Rig&)> run;
};

template <typename T>
T Sentinel()
{
    T value;
    std::memset(static_cast<void*>(&value), 0xA5, sizeof value);
    return value;
}

template <typename T>
bool IsSentinel(T const& value)
{
    T const sentinel = Sentinel<T>();
    return std::memcmp(static_cast<void const*>(&value), static_cast<void const*>(&sentinel), sizeof value) == 0;
}

template <typename T>
std::string Expect(T const& got, T const& want, char const* what)
{
    return got == want ? std::string() : std::string(what) + " differs";
}

/// An operation with one plain output record, filled with a sentinel first.
template <typename T>
std::function<Outcome(Rig&)> WithOutput(std::function<ProtocolCommandResult(ProtocolFacade const&, T&)> call,
                                        std::function<std::string(Rig&, T const&)> check = {})
{
    return [call, check](Rig& rig) {
        Outcome outcome;
        outcome.hasOutputs = true;
        T output = Sentinel<T>();
        outcome.record = call(rig.Facade(), output);
        outcome.untouched = IsSentinel(output);
        if (!outcome.record.HasException && check) {
            outcome.mismatch = check(rig, output);
        }
        return outcome;
    };
}

std::function<Outcome(Rig&)> NoOutput(std::function<ProtocolCommandResult(ProtocolFacade const&)> call,
                                      std::function<std::string(Rig&)> check = {})
{
    return [call, check](Rig& rig) {
        Outcome outcome;
        outcome.record = call(rig.Facade());
        if (!outcome.record.HasException && check) {
            outcome.mismatch = check(rig);
        }
        return outcome;
    };
}

/// A vector output that holds a sentinel entry before the call.
template <typename T>
std::function<Outcome(Rig&)> WithVector(std::function<ProtocolCommandResult(ProtocolFacade const&, std::vector<T>&)> call,
                                        std::function<std::string(Rig&, std::vector<T> const&)> check = {})
{
    return [call, check](Rig& rig) {
        Outcome outcome;
        outcome.hasOutputs = true;
        std::vector<T> output(1, Sentinel<T>());
        outcome.record = call(rig.Facade(), output);
        outcome.untouched = output.size() == 1 && IsSentinel(output[0]);
        if (!outcome.record.HasException && check) {
            outcome.mismatch = check(rig, output);
        }
        return outcome;
    };
}

/// A text read into a 64-byte buffer filled with a sentinel.
std::function<Outcome(Rig&)> WithText(std::function<ProtocolCommandResult(ProtocolFacade const&, char*, size_t)> call,
                                      std::function<std::string(Rig&)> expected)
{
    return [call, expected](Rig& rig) {
        Outcome outcome;
        outcome.hasOutputs = true;
        char buffer[64];
        std::memset(buffer, 0x5A, sizeof buffer);
        outcome.record = call(rig.Facade(), buffer, sizeof buffer);
        outcome.untouched = std::all_of(buffer, buffer + sizeof buffer, [](char c) { return c == 0x5A; });
        if (!outcome.record.HasException) {
            std::string const want = expected(rig);
            if (std::string(buffer, want.size()) != want || buffer[want.size()] != '\0') {
                outcome.mismatch = "text '" + std::string(buffer) + "' instead of '" + want + "'";
            } else if (buffer[want.size() + 1] != 0x5A) {
                outcome.mismatch = "bytes after the terminator were written";
            }
        }
        return outcome;
    };
}

std::string FirmwareFile()
{
    static VelTestSupport::TempDirectory directory;
    std::string const path = directory.File("firmware.hex");
    VelTestSupport::WriteFileBytes(path, ":0400000001020304F2\n:00000001FF\n");
    return path;
}

std::vector<OpRow> Rows()
{
    using namespace VelProtocol;
    std::vector<OpRow> rows = {
        // ---- configuration
        {"GetActiveConfiguration", "GetActiveConfigurationVisitor", FR | SB, {},
         WithOutput<ActiveConfigurationInformation>(
             [](ProtocolFacade const& f, ActiveConfigurationInformation& o) { return f.GetActiveConfiguration(o); })},
        {"SetActiveConfiguration", "SetActiveConfigurationVisitor", FR | SB, {},
         NoOutput([](ProtocolFacade const& f) { return f.SetActiveConfiguration(1); })},
        {"GetConfiguration", "SetActiveConfigurationVisitor", FR | SB, {},
         WithOutput<ReaderConfiguration>(
             [](ProtocolFacade const& f, ReaderConfiguration& o) { return f.GetConfiguration(0, o); })},
        {"GetConfigurationBlock1", "GetConfigurationBlock1Visitor", FR | SB, {},
         WithOutput<ReaderConfigurationBlock1>(
             [](ProtocolFacade const& f, ReaderConfigurationBlock1& o) { return f.GetConfigurationBlock1(o); })},
        {"GetConfigurationBlock2", "GetConfigurationBlock2Visitor", FR | SB, {},
         WithOutput<ReaderConfigurationBlock2>(
             [](ProtocolFacade const& f, ReaderConfigurationBlock2& o) { return f.GetConfigurationBlock2(o); })},
        {"GetConfigurationBlock3", "GetConfigurationBlock3Visitor", FR | SB, {},
         WithOutput<ReaderConfigurationBlock3>(
             [](ProtocolFacade const& f, ReaderConfigurationBlock3& o) { return f.GetConfigurationBlock3(o); })},
        {"GetConfigurationBlock4", "GetConfigurationBlock4Visitor", FR | SB, {},
         WithOutput<ReaderConfigurationBlock4>(
             [](ProtocolFacade const& f, ReaderConfigurationBlock4& o) { return f.GetConfigurationBlock4(o); })},
        {"GetConfigurationBlock5", "GetConfigurationBlock5Visitor", FR | SB, {},
         WithOutput<ReaderConfigurationBlock5>(
             [](ProtocolFacade const& f, ReaderConfigurationBlock5& o) { return f.GetConfigurationBlock5(o); })},
        {"SetConfiguration", "SetActiveConfigurationVisitor", FR | SB, {},
         NoOutput([](ProtocolFacade const& f) { return f.SetConfiguration(1, ReaderConfiguration{}); })},
        {"SetConfigurationBlock1", "SetActiveConfigurationVisitor", FR | SB, {},
         NoOutput([](ProtocolFacade const& f) { return f.SetConfigurationBlock1(1, ReaderConfigurationBlock1{}); })},
        {"SetConfigurationBlock2", "SetActiveConfigurationVisitor", FR | SB, {},
         NoOutput([](ProtocolFacade const& f) { return f.SetConfigurationBlock2(1, ReaderConfigurationBlock2{}); })},
        {"SetConfigurationBlock3", "SetActiveConfigurationVisitor", FR | SB, {},
         NoOutput([](ProtocolFacade const& f) { return f.SetConfigurationBlock3(1, ReaderConfigurationBlock3{}); })},
        {"SetConfigurationBlock4", "SetActiveConfigurationVisitor", FR | SB, {},
         NoOutput([](ProtocolFacade const& f) { return f.SetConfigurationBlock4(1, ReaderConfigurationBlock4{}); })},
        {"SetConfigurationBlock5", "SetActiveConfigurationVisitor", FR | SB, {},
         NoOutput([](ProtocolFacade const& f) { return f.SetConfigurationBlock5(1, ReaderConfigurationBlock5{}); })},
        {"WriteConfiguration", "WriteConfigurationVisitor", FR | SB, {},
         NoOutput([](ProtocolFacade const& f) { return f.WriteConfiguration(1); })},
        {"CopyConfiguration", "CopyConfigurationVisitor", ALL, {},
         NoOutput([](ProtocolFacade const& f) {
             return f.CopyConfiguration(ConfigurationLocation::Stored1, ConfigurationLocation::Working, 0, 0);
         })},
        {"LoadStoredDefaults", "LoadStoredDefaultsVisitor", FR | SB, {},
         NoOutput([](ProtocolFacade const& f) { return f.LoadStoredDefaults(); })},
        {"GetExtendedConfiguration", "GetExtendedConfigurationVisitor", FR | SB, {},
         WithOutput<VelCommon::ExtendedConfiguration>(
             [](ProtocolFacade const& f, VelCommon::ExtendedConfiguration& o) { return f.GetExtendedConfiguration(o); })},
        {"SetExtendedConfiguration", "SetExtendedConfigurationVisitor", FR | SB, {},
         [](Rig& rig) {
             // Writes back what the reader holds, so the record is valid.
             VelCommon::ExtendedConfiguration configuration{};
             Outcome outcome;
             // (Where the read is refused the write is tried all the same.)
             rig.Facade().GetExtendedConfiguration(configuration);
             outcome.record = rig.Facade().SetExtendedConfiguration(configuration, VelCommon::HashData{});
             return outcome;
         }},
        // ---- identity and versions
        {"GetDeviceId", "", ALL, {},
         WithOutput<VelCommon::DeviceId>([](ProtocolFacade const& f, VelCommon::DeviceId& o) { return f.GetDeviceId(o); },
                                         [](Rig& rig, VelCommon::DeviceId const& o) {
                                             std::string const want = rig.serial ? "" : (rig.feature ? "SER-FR" : "SER-K");
                                             if (Text(o.SerialNumber) != want) return std::string("serial number");
                                             if (!rig.serial && o.VendorId != FacadeTests::kVendorId) return std::string("vendor");
                                             if (static_cast<unsigned char>(o.SerialNumber[want.size() + 1]) != 0xA5)
                                                 return std::string("bytes after the serial number's terminator");
                                             return std::string();
                                         })},
        {"GetControlFirmwareVersion", "GetControlFirmwareVersionVisitor", FR | SB, {},
         WithOutput<MicrocontrollerFirmwareVersion>([](ProtocolFacade const& f, MicrocontrollerFirmwareVersion& o) {
             return f.GetControlFirmwareVersion(o, FirmwareVersionModuleType::Module0);
         })},
        {"GetRadioFirmwareVersion", "GetRadioFirmwareVersionVisitor", FR | SB, {},
         WithOutput<MicrocontrollerFirmwareVersion>([](ProtocolFacade const& f, MicrocontrollerFirmwareVersion& o) {
             return f.GetRadioFirmwareVersion(o, FirmwareVersionModuleType::Module0);
         })},
        {"GetBluetoothFirmwareVersion", "GetBluetoothFirmwareVersionVisitor", FR | K, {},
         WithOutput<BluetoothFirmwareVersion>([](ProtocolFacade const& f, BluetoothFirmwareVersion& o) {
             return f.GetBluetoothFirmwareVersion(o, FirmwareVersionModuleType::Module0);
         })},
        {"GetNxpAvxSamFirmwareVersion", "GetSamFirmwareVersionVisitor", FR, {},
         WithOutput<NxpSamFirmwareVersion>(
             [](ProtocolFacade const& f, NxpSamFirmwareVersion& o) { return f.GetNxpAvxSamFirmwareVersion(o); })},
        {"GetHidSeSamFirmwareVersion", "GetSamFirmwareVersionVisitor", FR, {},
         WithOutput<HidSeSamFirmwareVersion>(
             [](ProtocolFacade const& f, HidSeSamFirmwareVersion& o) { return f.GetHidSeSamFirmwareVersion(o); })},
        {"GetFelicaSamFirmwareVersion", "GetSamFirmwareVersionVisitor", FR, {},
         WithOutput<FelicaSamFirmwareVersion>(
             [](ProtocolFacade const& f, FelicaSamFirmwareVersion& o) { return f.GetFelicaSamFirmwareVersion(o); })},
        {"GetESN", "GetESNVisitor", FR | SB, {},
         WithText([](ProtocolFacade const& f, char* b, size_t n) { return f.GetESN(b, n); },
                  [](Rig& rig) {
                      if (!rig.feature) return rig.serial->Snapshot().esn;
                      // The FeatureReport ESN is all 32 reply bytes, the reader's zero padding included.
                      std::string esn = rig.feature->GetState().esn;
                      esn.resize(32, '\0');
                      return esn;
                  })},
        {"GetPartNumber", "GetPartNumberVisitor", ALL, {},
         WithText([](ProtocolFacade const& f, char* b, size_t n) { return f.GetPartNumber(b, n); },
                  [](Rig& rig) {
                      return rig.feature ? rig.feature->GetState().partNumber
                                         : rig.kly36 ? std::string("PN-K36-0003") : rig.serial->Snapshot().partNumber;
                  })},
        {"GetString", "GetStringVisitor", FR | SB, {},
         WithText([](ProtocolFacade const& f, char* b, size_t n) { return f.GetString(b, n, GetStringIndex::String3); },
                  [](Rig& rig) {
                      if (rig.feature) return rig.feature->GetState().strings[3];
                      auto const strings = rig.serial->Snapshot().strings;
                      auto const found = strings.find(3);
                      return found == strings.end() ? std::string() : found->second;
                  })},
        {"GetInstalledHardware", "GetInstalledHardwareVisitor", ALL, {},
         WithOutput<InstalledHardwareInformation>(
             [](ProtocolFacade const& f, InstalledHardwareInformation& o) { return f.GetInstalledHardware(o); })},
        {"GetSupportedCards", "GetSupportedCardsVisitor", ALL, {},
         WithVector<uint16_t>([](ProtocolFacade const& f, std::vector<uint16_t>& o) { return f.GetSupportedCards(o); },
                              [](Rig& rig, std::vector<uint16_t> const& o) {
                                  std::vector<uint16_t> const want =
                                      rig.feature ? rig.feature->GetState().supportedCards
                                      : rig.kly36 ? std::vector<uint16_t>{0x0001, 0x00A5}
                                                  : rig.serial->Snapshot().supportedCards;
                                  return Expect(o, want, "card list");
                              })},
        {"GetSystemUptime", "GetSystemUptimeVisitor", FR | SB, {},
         WithOutput<uint32_t>([](ProtocolFacade const& f, uint32_t& o) { return f.GetSystemUptime(o); },
                              [](Rig& rig, uint32_t const& o) {
                                  return Expect(o, rig.feature ? 0x01020304u : 0x0A0B0C0Du, "uptime");
                              })},
        // ---- reader settings
        {"Beep", "BeepVisitor", ALL, {},
         NoOutput([](ProtocolFacade const& f) { return f.Beep(2, BEEP_DURATION::Short); },
                  [](Rig& rig) {
                      if (rig.feature) return Expect(rig.feature->GetState().beeps, std::vector<uint8_t>{2}, "beeps");
                      if (rig.kly36) return Expect(rig.kly36->Beeps().size(), size_t{1}, "beeps");
                      return std::string();
                  })},
        {"GetBeeperVolume", "GetBeeperVolumeVisitor", FR | SB, {},
         WithOutput<BeepVolume>([](ProtocolFacade const& f, BeepVolume& o) { return f.GetBeeperVolume(o); },
                                [](Rig& rig, BeepVolume const& o) {
                                    return Expect(o, rig.feature ? BeepVolume::Level3 : BeepVolume::Level2, "volume");
                                })},
        {"SetBeeperVolume", "SetBeeperVolumeVisitor", ALL, {},
         NoOutput([](ProtocolFacade const& f) { return f.SetBeeperVolume(BeepVolume::Level1); },
                  [](Rig& rig) {
                      if (rig.feature) return Expect(rig.feature->GetState().beeperVolume, uint8_t{1}, "volume");
                      if (rig.kly36) return Expect(rig.kly36->Volume(), 1, "volume");
                      return Expect(rig.serial->Snapshot().beeperVolume, uint8_t{1}, "volume");
                  })},
        {"GetLuid", "GetLuidVisitor", FR | SB, {},
         WithOutput<LuidResponseInformation>(
             [](ProtocolFacade const& f, LuidResponseInformation& o) { return f.GetLuid(o); })},
        {"SetLuid", "SetLuidVisitor", FR | SB, {}, NoOutput([](ProtocolFacade const& f) { return f.SetLuid(0x1234); })},
        {"ConfigureModuleState", "ConfigureModuleStateVisitor", FR, {},
         [](Rig& rig) {
             Outcome outcome;
             outcome.hasOutputs = true;
             ReaderModuleState state = static_cast<ReaderModuleState>(0xA5);
             outcome.record = rig.Facade().ConfigureModuleState(ReaderModuleAction::Read,
                                                                static_cast<ReaderModuleId>(1), state);
             outcome.untouched = state == static_cast<ReaderModuleState>(0xA5);
             if (!outcome.record.HasException && state != static_cast<ReaderModuleState>(2)) {
                 outcome.mismatch = "state";
             }
             return outcome;
         }},
        {"GetBaudRate", "GetBaudRateVisitor", SB, {},
         WithOutput<SerialReaderBaudRate>([](ProtocolFacade const& f, SerialReaderBaudRate& o) { return f.GetBaudRate(o); },
                                          [](Rig&, SerialReaderBaudRate const& o) {
                                              return Expect(o, SerialReaderBaudRate::Code3, "rate");
                                          })},
        {"SetBaudRate", "SetBaudRateVisitor", SB, {},
         NoOutput([](ProtocolFacade const& f) { return f.SetBaudRate(SerialReaderBaudRate::Code1); })},
        {"GetBleConfiguration", "GetBleConfigurationVisitor", FR, {},
         WithOutput<BleConfiguration>([](ProtocolFacade const& f, BleConfiguration& o) { return f.GetBleConfiguration(o); })},
        {"SetBleConfiguration", "SetBleConfigurationVisitor", FR, {},
         NoOutput([](ProtocolFacade const& f) {
             BleConfiguration configuration;
             configuration.TapInRssi = -40;
             configuration.TxPower = 0;
             return f.SetBleConfiguration(configuration);
         })},
        {"GetTransparentModeStatus", "GetTransparentModeStatusVisitor", FR, {},
         WithOutput<TransparentModeStatusInformation>(
             [](ProtocolFacade const& f, TransparentModeStatusInformation& o) { return f.GetTransparentModeStatus(o); })},
        {"EnableTransparentMode", "EnableTransparentModeVisitor", FR, {},
         NoOutput([](ProtocolFacade const& f) { return f.EnableTransparentMode(true); })},
        // ---- cards
        {"GetCardData", "GetCardDataVisitor", FR | SB, {},
         [](Rig& rig) {
             Outcome outcome;
             outcome.hasOutputs = true;
             uint8_t buffer[40];
             std::memset(buffer, 0xA5, sizeof buffer);
             outcome.record = rig.Facade().GetCardData(GetCardDataSizeParameters::ThirtyTwoBytes, buffer, sizeof buffer);
             outcome.untouched = std::all_of(buffer, buffer + sizeof buffer, [](uint8_t b) { return b == 0xA5; });
             if (!outcome.record.HasException) {
                 uint8_t const first = rig.feature ? 0x40 : 0x80;
                 for (size_t i = 0; i < 32; ++i) {
                     if (buffer[i] != first + i) outcome.mismatch = "card byte " + std::to_string(i);
                 }
                 if (buffer[32] != 0xA5) outcome.mismatch = "bytes after the card data were written";
             }
             return outcome;
         }},
        {"GetCardBitCount", "GetCardBitCountVisitor", FR | SB, {},
         WithOutput<uint8_t>([](ProtocolFacade const& f, uint8_t& o) { return f.GetCardBitCount(o); },
                             [](Rig& rig, uint8_t const& o) { return Expect<int>(o, rig.feature ? 26 : 35, "bit count"); })},
        {"GetCardReadPayload", "GetCardReadPayloadVisitor", FR | SB, {},
         WithOutput<CardReadPayload>(
             [](ProtocolFacade const& f, CardReadPayload& o) {
                 return f.GetCardReadPayload(GetCardDataSizeParameters::ThirtyTwoBytes, o);
             },
             [](Rig& rig, CardReadPayload const& o) {
                 uint8_t const first = rig.feature ? 0x40 : 0x80;
                 if (o.BitCount != (rig.feature ? 26 : 35)) return std::string("bit count");
                 for (size_t i = 0; i < 32; ++i) {
                     if (o.Data[i] != first + i) return "card byte " + std::to_string(i);
                 }
                 return std::string();
             })},
        {"GetQueuedId", "GetQueuedIdVisitor", FR | SB, {},
         WithOutput<QueuedIdInformation>([](ProtocolFacade const& f, QueuedIdInformation& o) {
             return f.GetQueuedId(QueuedIdFlagParameters::None, o);
         })},
        // ---- card analyzer and MIFARE writer
        {"GetCardAnalyzerStatus", "GetCardAnalyzerStatusVisitor", FR | SB, {},
         WithOutput<CardAnalyzerStatus>(
             [](ProtocolFacade const& f, CardAnalyzerStatus& o) { return f.GetCardAnalyzerStatus(o); })},
        {"SetCardAnalyzerControl", "SetCardAnalyzerControlVisitor", FR | SB, {},
         NoOutput([](ProtocolFacade const& f) { return f.SetCardAnalyzerControl(CardAnalyzerControlParameter::Value1); })},
        {"GetCardAnalyzerData", "GetCardAnalyzerDataVisitor", FR | SB, {},
         WithVector<CardAnalyzerData>(
             [](ProtocolFacade const& f, std::vector<CardAnalyzerData>& o) { return f.GetCardAnalyzerData(o, 1); },
             [](Rig&, std::vector<CardAnalyzerData> const& o) { return Expect(o.size(), size_t{1}, "record count"); })},
        {"GetMifareWriterStatus", "GetMifareWriterStatusVisitor", FR, {},
         WithOutput<MifareWriterStatus>([](ProtocolFacade const& f, MifareWriterStatus& o) { return f.GetMifareWriterStatus(o); })},
        {"MifareWriterCreateAid", "MifareWriterCreateAidVisitor", FR, {},
         NoOutput([](ProtocolFacade const& f) {
             MifareWriterAidInformation aid;
             aid.AID = 0x123456;
             aid.KeyType = 4;
             return f.MifareWriterCreateAid(aid);
         })},
        {"MifareWriterFormatCard", "MifareWriterFormatCardVisitor", FR, {},
         NoOutput([](ProtocolFacade const& f) { return f.MifareWriterFormatCard(); })},
        {"MifareWriterChangeKey", "MifareWriterChangeKeyVisitor", FR, {},
         NoOutput([](ProtocolFacade const& f) { return f.MifareWriterChangeKey(MifareWriterKeyInformation{}); })},
        {"MifareWriterCreateFile", "MifareWriterCreateFileVisitor", FR, {},
         NoOutput([](ProtocolFacade const& f) {
             MifareWriterFileInformation file;
             file.FileLength = 16;
             return f.MifareWriterCreateFile(file);
         })},
        // ---- data transfer
        {"GetBlob", "GetBlobVisitor", FR, {},
         WithVector<uint8_t>(
             [](ProtocolFacade const& f, std::vector<uint8_t>& o) {
                 VelCommon::BlobHeader header{};
                 header.BlobType = 15;
                 header.DataLength = 5;
                 return f.GetBlob(header, o);
             },
             [](Rig&, std::vector<uint8_t> const& o) { return Expect(o.size(), size_t{5}, "blob length"); })},
        {"SetBlob", "SetBlobVisitor", FR, {},
         NoOutput([](ProtocolFacade const& f) {
             VelCommon::BlobHeader header{};
             header.BlobType = 15;
             header.DataLength = 5;
             return f.SetBlob(header, {1, 2, 3, 4, 5});
         })},
        {"GetBleBlob", "GetBleBlobVisitor", FR, {},
         WithVector<uint8_t>(
             [](ProtocolFacade const& f, std::vector<uint8_t>& o) { return f.GetBleBlob(VelCommon::BleDataType::Data, o); })},
        {"SetBleBlob", "SetBleBlobVisitor", FR, {},
         NoOutput([](ProtocolFacade const& f) {
             return f.SetBleBlob(VelCommon::BleDataType::Data, std::vector<uint8_t>(384, 0x42));
         })},
        // ---- firmware
        {"EnableBootloaderMode", "EnableBootloaderModeVisitor", FR, {},
         NoOutput([](ProtocolFacade const& f) { return f.EnableBootloaderMode(BootloaderModule::Module0); })},
        {"UpgradeFirmware", "UpgradeFirmwareVisitor", FR, {},
         [](Rig& rig) {
             // The upgrade talks to a module already in its bootloader.
             if (rig.feature) {
                 rig.feature->WithState([](VelTestSupport::SimulatedReaderState& s) { s.bootloaderActive = true; });
             }
             Outcome outcome;
             outcome.record = rig.Facade().UpgradeFirmware(FirmwareFile().c_str());
             if (!outcome.record.HasException && rig.feature && !rig.feature->GetState().bootloaderEndRecordSeen) {
                 outcome.mismatch = "the end record never reached the bootloader";
             }
             return outcome;
         }},
        // ---- raw exchange
        {"Transmit", "", ALL, {},
         NoOutput([](ProtocolFacade const& f) {
             VelTransport::TransportPayload payload{{0x8C, 0x06, 0, 0, 0, 0, 0, 0}, 8, 3, false};
             return f.Transmit(payload);
         })},
        {"Receive", "", ALL, {},
         [](Rig& rig) {
             Outcome outcome;
             outcome.hasOutputs = true;
             std::vector<uint8_t> const sentinel{0xA5, 0xA5, 0xA5};
             VelTransport::TransportPayload payload{sentinel, static_cast<uint16_t>(rig.kly36 ? 24 : 8), 3, false};
             outcome.record = rig.Facade().Receive(payload);
             outcome.untouched = payload.data == sentinel;
             if (!outcome.record.HasException && !rig.serial &&
                 payload.data.size() != (rig.kly36 ? 24u : 8u)) {
                 outcome.mismatch = "received " + std::to_string(payload.data.size()) + " bytes";
             }
             if (!outcome.record.HasException && rig.serial) {
                 outcome.untouched = false; // an idle serial line answers nothing: replaced by no bytes
                 if (!payload.data.empty()) outcome.mismatch = "bytes from an idle line";
             }
             return outcome;
         }},
    };

    // Refusal texts: each protocol's standard one, then the visitors' own.
    char const* const standard[3] = {"This command is not yet supported with the Feature Report Protocol",
                                     "This command is not yet supported with the KLY36 Protocol",
                                     "This command is not yet supported with the Serial Binary Protocol"};
    struct Own {
        char const* visitor;
        char const* kly36;
        char const* serialBinary;
    };
    Own const own[] = {
        {"EnableBootloaderModeVisitor", "EnableBootloaderMode is not supported for the KLY36 protocol.",
         "EnableBootloaderMode is not supported for the Serial Binary protocol."},
        {"GetActiveConfigurationVisitor", "GetActiveConfiguration is not supported by the KLY36 protocol.", nullptr},
        {"GetBleBlobVisitor", "GetBleBlob command is not supported with the KLY36 Protocol",
         "GetBleBlob command is not supported with the Serial Binary Protocol"},
        {"GetBleConfigurationVisitor", "GetBleConfiguration command is not yet supported with the KLY36 Protocol",
         "GetBleConfiguration command is not yet supported with the Serial Binary Protocol"},
        {"SetActiveConfigurationVisitor", "SetActiveConfiguration is not supported by KLY36.", nullptr},
        {"SetBleConfigurationVisitor", "SetBleConfiguration is not supported for KLY36 protocol",
         "SetBleConfiguration is not supported for SerialBinary protocol"},
        {"UpgradeFirmwareVisitor", "UpgradeFirmware is not supported for the KLY36 protocol.",
         "UpgradeFirmware is not supported for the Serial Binary protocol."},
    };
    for (auto& row : rows) {
        for (int p = 0; p < 3; ++p) {
            if ((row.offered & (1u << p)) == 0) {
                row.refusal[p] = standard[p];
            }
        }
        for (auto const& o : own) {
            if (row.visitor == o.visitor) {
                if (o.kly36 != nullptr && row.refusal[1]) row.refusal[1] = o.kly36;
                if (o.serialBinary != nullptr && row.refusal[2]) row.refusal[2] = o.serialBinary;
            }
        }
    }
    return rows;
}

struct OpCase {
    OpRow row;
    Proto proto;
};

void PrintTo(OpCase const& c, std::ostream* os)
{
    *os << c.row.name << " on " << kProtoNames[static_cast<int>(c.proto)];
}

std::vector<OpCase> Cases()
{
    std::vector<OpCase> cases;
    for (auto const& row : Rows()) {
        for (Proto p : {Proto::FeatureReport, Proto::Kly36, Proto::SerialBinary}) {
            cases.push_back({row, p});
        }
    }
    return cases;
}

/// Offered pairs that talk to the reader: the ones a broken reader can fail.
std::vector<OpCase> FailableCases()
{
    std::vector<OpCase> cases;
    for (auto const& c : Cases()) {
        if (!c.row.refusal[static_cast<int>(c.proto)] && c.row.name != "GetDeviceId") {
            cases.push_back(c);
        }
    }
    return cases;
}

std::string CaseName(::testing::TestParamInfo<OpCase> const& info)
{
    return info.param.row.name + "_" + kProtoNames[static_cast<int>(info.param.proto)];
}

class FacadeOperationTable : public ::testing::TestWithParam<OpCase> {
protected:
    void SetUp() override
    {
        ProtocolFacade::SetTimeDelayFactory([this] { return VelTestSupport::MakeRecordingDelay(delays_); });
    }
    void TearDown() override { ProtocolFacade::SetTimeDelayFactory({}); }
    std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> delays_;
};

TEST_P(FacadeOperationTable, OfferedCopiesItsResultRefusedReportsTheRefusal)
{
    OpCase const& c = GetParam();
    Rig rig(c.proto);
    ASSERT_NE(rig.handle, 0u);
    Outcome const outcome = c.row.run(rig);
    auto const& refusal = c.row.refusal[static_cast<int>(c.proto)];
    if (!refusal) {
        EXPECT_TRUE(FacadeTests::IsCleared(outcome.record)) << Describe(outcome.record);
        EXPECT_EQ(outcome.mismatch, "");
        if (outcome.hasOutputs) {
            EXPECT_FALSE(outcome.untouched) << "nothing was copied out";
        }
    } else {
        EXPECT_TRUE(outcome.record.HasException);
        EXPECT_EQ(Text(outcome.record.ExceptionType), "OrvantaException");
        EXPECT_EQ(Text(outcome.record.Message), *refusal);
        EXPECT_EQ(Text(outcome.record.File), c.row.visitor);
        EXPECT_EQ(Text(outcome.record.Function), "Visit");
        EXPECT_TRUE(outcome.untouched) << "an output was written although the operation was refused";
    }
    if (c.row.name == "LoadStoredDefaults" && !refusal) {
        ASSERT_TRUE(delays_);
        EXPECT_EQ(delays_->Waits(),
                  c.proto == Proto::SerialBinary ? std::vector<int>{1200} : std::vector<int>{});
    }
}

class FacadeFailureTable : public FacadeOperationTable {};

TEST_P(FacadeFailureTable, FailureLeavesEveryOutputAsTheCallerFilledIt)
{
    OpCase const& c = GetParam();
    Rig rig(c.proto);
    ASSERT_NE(rig.handle, 0u);
    rig.Break();
    Outcome const outcome = c.row.run(rig);
    if (c.proto == Proto::SerialBinary && (c.row.name == "Transmit" || c.row.name == "Receive")) {
        // Raw exchange checks nothing: an unanswered line is no failure.
        EXPECT_FALSE(outcome.record.HasException) << Describe(outcome.record);
        return;
    }
    EXPECT_TRUE(outcome.record.HasException);
    if (c.proto != Proto::SerialBinary && outcome.hasOutputs) {
        EXPECT_NE(Text(outcome.record.Message).find("Input/output error"), std::string::npos)
            << Describe(outcome.record);
    }
    EXPECT_TRUE(outcome.untouched) << "an output was written although the operation failed";
}

INSTANTIATE_TEST_SUITE_P(AllOperations, FacadeOperationTable, ::testing::ValuesIn(Cases()), CaseName);
INSTANTIATE_TEST_SUITE_P(OfferedOperations, FacadeFailureTable, ::testing::ValuesIn(FailableCases()), CaseName);

TEST(FacadeOperationTableTest, CoversEveryInstanceOperation)
{
    EXPECT_EQ(Rows().size(), 64u);
}

} // namespace
