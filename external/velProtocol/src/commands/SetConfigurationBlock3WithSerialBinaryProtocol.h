#pragma once

#include <cstdint>
#include <vector>

#include "commands/ReaderConfigurationBlock3.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Writes configuration block 3: FA 81 02 00 08 and the 8 block bytes, answered 81 90 00.
class SetConfigurationBlock3WithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit SetConfigurationBlock3WithSerialBinaryProtocol(ReaderConfigurationBlock3 const& block);
    ~SetConfigurationBlock3WithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    ReaderConfigurationBlock3 block_;
};

} // namespace VelProtocol
