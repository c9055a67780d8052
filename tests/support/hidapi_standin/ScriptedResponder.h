#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "hidapi_standin/HidApiStandIn.h"

namespace HidApiStandIn {

/// A responder that records what it receives and answers with queued replies,
/// then with a default reply (eight zero bytes unless changed). Enough for
/// transport tests; simulated readers implement Responder themselves.
class ScriptedResponder : public Responder {
public:
    struct Report {
        bool output = false; // true for hid_write
        uint8_t reportId = 0;
        std::vector<uint8_t> data;
    };

    void OnFeatureReport(uint8_t reportId, std::vector<uint8_t> const& data) override;
    void OnOutputReport(uint8_t reportId, std::vector<uint8_t> const& data) override;
    std::optional<std::vector<uint8_t>> NextFeatureReport(uint8_t reportId, size_t maxLength) override;

    void QueueReply(std::vector<uint8_t> reply);
    void SetDefaultReply(std::vector<uint8_t> reply);
    /// Every report received so far, in order.
    std::vector<Report> Received() const;
    /// The report IDs the host asked for in its reads, in order.
    std::vector<uint8_t> RequestedReportIds() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::vector<uint8_t>> replies_;
    std::vector<uint8_t> defaultReply_ = std::vector<uint8_t>(8, 0);
    std::vector<Report> received_;
    std::vector<uint8_t> requestedReportIds_;
};

} // namespace HidApiStandIn
