#pragma once

#include <cstdint>
#include <vector>

#include "commands/ReaderConfigurationBlock3.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads configuration block 3: FA 01 02 00 08, answered 01, 8 block bytes, 90 00.
class GetConfigurationBlock3WithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetConfigurationBlock3WithSerialBinaryProtocol();
    ~GetConfigurationBlock3WithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;
    /// The block decoded from reply bytes 1 to 8.
    ReaderConfigurationBlock3 GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
