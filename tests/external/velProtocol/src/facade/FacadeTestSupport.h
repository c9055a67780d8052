#pragma once

// Shared pieces of the facade tests: reader definitions for the simulated
// readers, record helpers, a handle that destroys its facade, and a responder
// wrapper that can hold a USB exchange open while a test acts.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ProtocolCommandResult.h"
#include "ReaderDefinition.h"
#include "SerialDefinition.h"
#include "UsbDefinition.h"
#include "facade/ProtocolFacade.h"
#include "hidapi_standin/HidApiStandIn.h"

namespace FacadeTests {

constexpr uint16_t kVendorId = 0x1A2B;
constexpr uint16_t kProductId = 0x0101;

inline VelCommon::ReaderDefinition UsbDefinition(VelCommon::ProtocolType type, std::string const& serialNumber,
                                                 uint16_t vendorId = kVendorId, uint16_t productId = kProductId)
{
    return VelTestSupport::UsbDefinition(type, vendorId, productId, serialNumber);
}

using VelTestSupport::SerialDefinition;

template <size_t N>
std::string Text(char const (&field)[N])
{
    return VelCommon::BoundedText(field);
}

inline bool IsCleared(ProtocolCommandResult const& record)
{
    static unsigned char const zeros[sizeof(ProtocolCommandResult)] = {};
    return std::memcmp(&record, zeros, sizeof zeros) == 0;
}

inline std::string Describe(ProtocolCommandResult const& record)
{
    if (!record.HasException) {
        return IsCleared(record) ? "success" : "success with stray bytes";
    }
    return Text(record.ExceptionType) + ": " + Text(record.Message) + " (" + Text(record.File) + ":" +
           std::to_string(record.Line) + " " + Text(record.Function) + ")";
}

/// Owns a facade handle; destroys the facade when it goes.
class ScopedFacade {
public:
    explicit ScopedFacade(VelProtocol::ProtocolHandle handle = 0)
        : handle_(handle)
    {
    }
    ~ScopedFacade() { VelProtocol::ProtocolFacade::DestroyInstance(handle_); }
    ScopedFacade(ScopedFacade const&) = delete;
    ScopedFacade& operator=(ScopedFacade const&) = delete;

    VelProtocol::ProtocolHandle Handle() const { return handle_; }
    VelProtocol::ProtocolFacade& Facade() const { return *VelProtocol::ProtocolFacade::GetInstance(handle_); }

private:
    VelProtocol::ProtocolHandle handle_;
};

/// Forwards to a simulated reader; while armed, the next feature report sent
/// stops until Release (the exchange is "inside" the facade meanwhile).
class GatedResponder : public HidApiStandIn::Responder {
public:
    explicit GatedResponder(std::shared_ptr<HidApiStandIn::Responder> inner)
        : inner_(std::move(inner))
    {
    }

    void Arm()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = true;
        entered_ = false;
    }
    /// Waits until an armed exchange has arrived; false on timeout.
    bool WaitEntered(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return entered_; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
        changed_.notify_all();
    }

    void OnFeatureReport(uint8_t reportId, std::vector<uint8_t> const& data) override
    {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (armed_) {
                entered_ = true;
                changed_.notify_all();
                changed_.wait_for(lock, std::chrono::seconds(20), [&] { return !armed_; });
            }
        }
        inner_->OnFeatureReport(reportId, data);
    }
    std::optional<std::vector<uint8_t>> NextFeatureReport(uint8_t reportId, size_t maxLength) override
    {
        return inner_->NextFeatureReport(reportId, maxLength);
    }

private:
    std::shared_ptr<HidApiStandIn::Responder> inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool entered_ = false;
};

} // namespace FacadeTests
