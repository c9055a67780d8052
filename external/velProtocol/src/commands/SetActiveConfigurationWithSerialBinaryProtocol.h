#pragma once

#include <cstdint>
#include <vector>

#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Selects the active configuration: FA 09 81 n 00.
class SetActiveConfigurationWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit SetActiveConfigurationWithSerialBinaryProtocol(uint8_t configuration);
    ~SetActiveConfigurationWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    uint8_t configuration_;
};

} // namespace VelProtocol
