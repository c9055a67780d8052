#pragma once

// A USB reader whose line fails once, at a chosen phrase: it sits between the
// hidapi stand-in and a simulated reader (any HidApiStandIn::Responder),
// counts the phrases the host sends and spoils the exchange of one of them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hidapi_standin/HidApiStandIn.h"

namespace VelTestSupport {

enum class UsbFault {
    /// The reader takes the phrase and never answers it: the read fails.
    NoReply,
    /// The answer arrives cut to half its length.
    ShortReply,
    /// The reader answers with its refusal: an error packet on a Kly36
    /// reader (24 bytes, "E" and the request's two letters), zeros on a
    /// FeatureReport reader (its answer to a request it does not take).
    ErrorReply,
    /// The reader is unplugged just before the phrase: its send fails with
    /// "Device disconnected". Call HidApiStandIn::Unplug afterwards to keep
    /// it gone.
    Disconnect,
};

char const* UsbFaultName(UsbFault fault);

class UsbFaultInjector : public HidApiStandIn::Responder {
public:
    /// `path` is the stand-in path the injector is added under;
    /// `replySize` the reader's reply size (8 FeatureReport, 24 Kly36).
    UsbFaultInjector(std::shared_ptr<HidApiStandIn::Responder> reader, std::string path, size_t replySize);

    /// Spoils phrase `phrase` (from 1) counted from now.
    void Arm(UsbFault fault, size_t phrase);
    /// No fault from now on.
    void Disarm();
    /// Phrases the host sent since the last Arm or ResetCount.
    size_t Phrases() const;
    void ResetCount();
    /// Whether the armed fault reached the host: the spoilt reply was read,
    /// or the send failed. A reply the host never reads spoils nothing.
    bool Delivered() const;

    void OnFeatureReport(uint8_t reportId, std::vector<uint8_t> const& data) override;
    void OnOutputReport(uint8_t reportId, std::vector<uint8_t> const& data) override;
    std::optional<std::vector<uint8_t>> NextFeatureReport(uint8_t reportId, size_t maxLength) override;

private:
    void Phrase(uint8_t reportId, std::vector<uint8_t> const& data, bool output);
    std::vector<uint8_t> ErrorReplyTo(std::vector<uint8_t> const& request) const;

    std::shared_ptr<HidApiStandIn::Responder> reader_;
    std::string path_;
    size_t replySize_;
    mutable std::mutex mutex_;
    std::optional<UsbFault> fault_;
    size_t faultPhrase_ = 0;
    size_t phrases_ = 0;
    bool delivered_ = false;
    /// The reply to the current phrase is the one to spoil.
    bool spoilNextRead_ = false;
    std::vector<uint8_t> lastRequest_;
};

} // namespace VelTestSupport
