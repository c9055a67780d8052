#pragma once

#include <cstdint>
#include <vector>

#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Writes the working configuration to storage: FA 02 w 00 00, answered with exactly 90 00.
class WriteConfigurationWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit WriteConfigurationWithSerialBinaryProtocol(bool writeLuidToFlash);
    ~WriteConfigurationWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    bool writeLuidToFlash_;
};

} // namespace VelProtocol
