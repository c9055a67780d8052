// Child program: runs facade operations with the log levels the parent test
// chose, so the parent can check the lines written to standard output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "SimulatedFeatureReportReader.h"
#include "facade/ProtocolFacade.h"
#include "hidapi_standin/HidApiStandIn.h"

namespace {

VelCommon::ReaderDefinition Definition(VelCommon::ProtocolType type)
{
    VelCommon::ReaderDefinition definition;
    // Clearing comes before the assignments, which fill just a few fields; the rest then hold zero
    // instead of whatever was on the stack.
    std::memset(&definition, 0, sizeof definition);
    definition.DeviceId.VendorId = 0x1A2B;
    definition.DeviceId.ProductId = 0x0101;
    std::strcpy(definition.DeviceId.SerialNumber, "FR1");
    definition.ProtocolType = type;
    return definition;
}

} // namespace

int main(int argc, char** argv)
{
    using VelProtocol::ProtocolFacade;
    // Without an argument the scenario is an empty string, which matches no branch and ends in
    // exit code 2.
    std::string const scenario = argc > 1 ? argv[1] : "";
    if (scenario == "runner") {
        ProtocolFacade::RunCheckedFacadeFunction([] {});
        // The return below is reached only if the runner keeps this exception from leaving it;
        // otherwise the process would terminate.
        ProtocolFacade::RunCheckedFacadeFunction([] { throw std::runtime_error("boom"); });
        int value = 0;
        ProtocolFacade::RunCheckedFacadeFunction<int>([] { return 1; }, value);
        return 0;
    }
    if (scenario == "operations") {
        HidApiStandIn::Scope scope;
        auto reader = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
        // The local shared pointer is kept after the device is added, so that a fault can be put
        // into the same reader later.
        HidApiStandIn::AddDevice({"/dev/hidraw0", 0x1A2B, 0x0101, L"FR1", L"Reader", std::nullopt, reader});
        std::puts("-- create");
        // Output to a pipe is block-buffered, so without the flush a marker could land behind
        // lines that reach the stream by another route.
        std::fflush(stdout);
        VelProtocol::ProtocolHandle const handle =
            ProtocolFacade::CreateInstance(Definition(VelCommon::ProtocolType::FeatureReport), 1, nullptr);
        ProtocolFacade const* facade = ProtocolFacade::GetInstance(handle);
        // Exit code 3 tells a failed creation apart from an unknown scenario, which gives 2.
        if (facade == nullptr) {
            return 3;
        }
        std::puts("-- sam");
        std::fflush(stdout);
        VelProtocol::HidSeSamFirmwareVersion version{};
        facade->GetHidSeSamFirmwareVersion(version);
        std::puts("-- active configuration fails");
        std::fflush(stdout);
        // Added after the SAM query, so that step still gets its answers and the fault meets the
        // active configuration query.
        reader->AddFault(VelTestSupport::SimulatedFault::NoReply({}));
        VelProtocol::ActiveConfigurationInformation active{};
        facade->GetActiveConfiguration(active);
        std::puts("-- class level");
        std::fflush(stdout);
        std::vector<VelCommon::ReaderDefinition> readers;
        ProtocolFacade::DiscoverUsbReaders(readers);
        VelProtocol::LibraryInfo info{};
        ProtocolFacade::GetLibraryInfo(info);
        std::vector<uint8_t> protocols;
        ProtocolFacade::GetSupportedProtocols(protocols);
        std::puts("-- refused type");
        std::fflush(stdout);
        ProtocolFacade::CreateInstance(Definition(VelCommon::ProtocolType::Dummy), 1, nullptr);
        ProtocolFacade::DestroyInstance(handle);
        return 0;
    }
    if (scenario == "open-at-exit") {
        // A reader left open at exit: the process must still end cleanly.
        HidApiStandIn::AddDevice({"/dev/hidraw0", 0x1A2B, 0x0101, L"FR1", L"Reader", std::nullopt,
                                  std::make_shared<VelTestSupport::SimulatedFeatureReportReader>()});
        ProtocolFacade::CreateInstance(Definition(VelCommon::ProtocolType::FeatureReport), 1, nullptr);
        // Exit handlers and static destructors run in reverse order of registration, so this count
        // is printed before statics that were completed earlier are destroyed.
        std::atexit([] { std::printf("open handles at exit: %d\n", HidApiStandIn::OpenHandleCount()); });
        return 0;
    }
    std::fprintf(stderr, "unknown scenario\n");
    return 2;
}
