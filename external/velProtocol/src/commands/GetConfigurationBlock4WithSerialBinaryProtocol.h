#pragma once

#include <cstdint>
#include <vector>

#include "commands/ReaderConfigurationBlock4.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads configuration block 4: FA 01 03 00 08, answered 01, 8 block bytes, 90 00.
class GetConfigurationBlock4WithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetConfigurationBlock4WithSerialBinaryProtocol();
    ~GetConfigurationBlock4WithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;
    /// The block decoded from reply bytes 1 to 8.
    ReaderConfigurationBlock4 GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
