#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "common/TimeDelay.h"

namespace VelTestSupport {

/// A time delay that records every wait instead of sleeping. Waits are kept
/// in milliseconds (a DelaySeconds(3) records 3000) in the order they were
/// asked for. The record is shared, so a test keeps a handle to it after
/// handing the delay itself to a command that owns it.
class RecordingTimeDelay : public VelCommon::TimeDelay {
public:
    struct Record {
        std::vector<int> Waits() const
        {
            std::lock_guard<std::mutex> lock(mutex);
            return waits;
        }
        int TotalMilliseconds() const
        {
            std::lock_guard<std::mutex> lock(mutex);
            int total = 0;
            for (int const w : waits) {
                total += w;
            }
            return total;
        }
        mutable std::mutex mutex;
        std::vector<int> waits;
    };

    RecordingTimeDelay()
        : record_(std::make_shared<Record>())
    {
    }

    void DelayMilliseconds(int milliseconds) override { Add(milliseconds); }
    void DelaySeconds(int seconds) override { Add(seconds * 1000); }

    /// The shared record of this delay's waits.
    std::shared_ptr<Record> GetRecord() const { return record_; }

private:
    void Add(int milliseconds)
    {
        std::lock_guard<std::mutex> lock(record_->mutex);
        record_->waits.push_back(milliseconds);
    }

    std::shared_ptr<Record> record_;
};

/// Makes a recording delay for a command and returns its record.
inline std::unique_ptr<VelCommon::TimeDelay> MakeRecordingDelay(std::shared_ptr<RecordingTimeDelay::Record>& record)
{
    auto delay = std::make_unique<RecordingTimeDelay>();
    record = delay->GetRecord();
    return delay;
}

} // namespace VelTestSupport
