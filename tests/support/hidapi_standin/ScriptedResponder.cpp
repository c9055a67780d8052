/*
 * Plays back scripted replies and records what the host sends, for one simulated device. Feature
 * and output reports go into one list in arrival order, told apart by a flag. Reads log the
 * requested ID, then take the oldest queued reply or fall back to the default. One mutex guards
 * all of this state and the getters return copies, so a test can queue or inspect while another
 * thread is reading.
 */
#include "hidapi_standin/ScriptedResponder.h"

#include <utility>

namespace HidApiStandIn {

void ScriptedResponder::OnFeatureReport(uint8_t reportId, std::vector<uint8_t> const& data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(Report{false, reportId, data});
}

void ScriptedResponder::OnOutputReport(uint8_t reportId, std::vector<uint8_t> const& data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(Report{true, reportId, data});
}

std::optional<std::vector<uint8_t>> ScriptedResponder::NextFeatureReport(uint8_t reportId, size_t /*maxLength*/)
{
    std::lock_guard<std::mutex> lock(mutex_);
    requestedReportIds_.push_back(reportId);
    // The default is copied out rather than used up, so it keeps answering once the queue has run
    // dry.
    if (replies_.empty()) {
        return defaultReply_;
    }
    std::vector<uint8_t> reply = std::move(replies_.front());
    replies_.pop_front();
    return reply;
}

void ScriptedResponder::QueueReply(std::vector<uint8_t> reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.push_back(std::move(reply));
}

void ScriptedResponder::SetDefaultReply(std::vector<uint8_t> reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    defaultReply_ = std::move(reply);
}

std::vector<ScriptedResponder::Report> ScriptedResponder::Received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::vector<uint8_t> ScriptedResponder::RequestedReportIds() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requestedReportIds_;
}

} // namespace HidApiStandIn
