#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads the active configuration: FA 09 01 00 00.
class GetActiveConfigurationWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetActiveConfigurationWithSerialBinaryProtocol();
    ~GetActiveConfigurationWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;
    /// The reply's fields; the 16-bit value travels high byte first on this protocol.
    ActiveConfigurationInformation GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
