#pragma once

#include <cstdint>
#include <vector>

#include <memory>
#include "commands/ProtocolRecords.h"
#include "common/TimeDelay.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Copies one configuration location to another: FA 09 82 s d a b; the reply is read 50 ms after the frame.
class CopyConfigurationWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    CopyConfigurationWithSerialBinaryProtocol(ConfigurationLocation source, ConfigurationLocation destination,
        uint8_t third, uint8_t fourth, std::unique_ptr<VelCommon::TimeDelay> timeDelay);
    ~CopyConfigurationWithSerialBinaryProtocol() override;
    /// Waits 50 ms, then true while no reply was added.
    bool ExpectsResponsePhrase() const override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    ConfigurationLocation source_;
    ConfigurationLocation destination_;
    uint8_t third_;
    uint8_t fourth_;
    std::unique_ptr<VelCommon::TimeDelay> timeDelay_;
};

} // namespace VelProtocol
