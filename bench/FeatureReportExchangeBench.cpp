// Figure: what the command layer and the USB transport add to one
// FeatureReport exchange, against the same bytes sent straight through
// hidapi to the same simulated reader.

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "FigureTable.h"
#include "PairedMeasurement.h"
#include "UsbBenchRig.h"
#include "commands/GetCardBitCountWithFeatureReportProtocol.h"
#include "transport/UsbHidTransport.h"

namespace VelBench {
namespace {

void FeatureReportExchangeOverhead(benchmark::State& state)
{
    UsbBenchRig rig;
    rig.Reader().WithState([](VelTestSupport::SimulatedReaderState& s) {
        s.cardPresent = true;
        s.cardBitCount = 26;
    });
    VelTransport::UsbHidTransport transport(rig.Definition());
    transport.init(1);

    auto libraryExchange = [&] {
        VelProtocol::GetCardBitCountWithFeatureReportProtocol command;
        command.Execute(transport);
        benchmark::DoNotOptimize(command.GetResult());
    };
    // The raw exchange sends exactly what the command sent and reads the
    // size it read.
    libraryExchange();
    auto const sent = UsbBenchRig::SentReports();
    auto const reads = UsbBenchRig::ReadLengths();
    if (sent.size() != 1 || reads.size() != 1 || reads.front() == 0) {
        state.SkipWithError("the command did not make exactly one exchange");
        return;
    }
    std::vector<uint8_t> const request = sent.front();
    size_t const replyLength = reads.front() - 1;
    auto rawExchange = [&] { rig.RawExchange(request, replyLength); };

    PairedMeasurement const pairs(200, 60);
    PairedMeasurement::Result result;
    for (auto _ : state) {
        result = pairs.Run(libraryExchange, rawExchange);
    }
    FigureTable::Instance().Add(state, PairedFigure("1.exchange_overhead",
                                                    "1 FeatureReport exchange: command layer minus raw hidapi", "us",
                                                    1e6, result, PairedResult::Difference));
}

BENCHMARK(FeatureReportExchangeOverhead)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace VelBench
