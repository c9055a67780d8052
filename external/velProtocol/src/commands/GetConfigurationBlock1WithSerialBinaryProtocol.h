#pragma once

#include <cstdint>
#include <vector>

#include "commands/ReaderConfigurationBlock1.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads configuration block 1: FA 01 00 00 08, answered 01, 8 block bytes, 90 00.
class GetConfigurationBlock1WithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetConfigurationBlock1WithSerialBinaryProtocol();
    ~GetConfigurationBlock1WithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;
    /// The block decoded from reply bytes 1 to 8.
    ReaderConfigurationBlock1 GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
