// Child program of the reader thread tests: opens a simulated serial reader,
// lets the credential poller deliver one card, then uses the exported Close
// and keeps polling for a while before closing the handle, so the log shows
// what the later poll reads report.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "reader/ReaderTestRig.h"

int main()
{
    VelTestSupport::SimulatedSerialBinaryReader simulated;
    void* const handle =
        Vel::AbstractReader::CreateReaderInstance(ReaderTestRig::SerialDefinition(simulated.PortPath()), 1);
    std::mutex mutex;
    std::condition_variable delivered;
    bool any = false;
    Vel::AbstractReaderTestAccess::Handler(handle).Subscribe([&](Vel::CardData&) {
        std::lock_guard<std::mutex> lock(mutex);
        any = true;
        delivered.notify_all();
    });
    Vel::AbstractReader::GetInstance(handle)->Init();
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!delivered.wait_for(lock, std::chrono::seconds(10), [&] { return any; })) {
            std::fprintf(stderr, "no card delivered\n");
            return 1;
        }
    }
    Vel::AbstractReader::GetInstance(handle)->Close();
    // Two or three poll periods.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Vel::AbstractReader::DestroyInstance(handle);
    std::fflush(stdout);
    return 0;
}
