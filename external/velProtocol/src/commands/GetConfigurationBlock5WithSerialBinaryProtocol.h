#pragma once

#include <cstdint>
#include <vector>

#include "commands/ReaderConfigurationBlock5.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads configuration block 5: FA 01 04 00 08, answered 01, 8 block bytes, 90 00.
class GetConfigurationBlock5WithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetConfigurationBlock5WithSerialBinaryProtocol();
    ~GetConfigurationBlock5WithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;
    /// The block decoded from reply bytes 1 to 8.
    ReaderConfigurationBlock5 GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
