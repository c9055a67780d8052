#pragma once

#include <cstdint>
#include <vector>

#include "commands/ReaderConfigurationBlock2.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Writes configuration block 2: FA 81 01 00 08 and the 8 block bytes, answered 81 90 00.
class SetConfigurationBlock2WithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit SetConfigurationBlock2WithSerialBinaryProtocol(ReaderConfigurationBlock2 const& block);
    ~SetConfigurationBlock2WithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    ReaderConfigurationBlock2 block_;
};

} // namespace VelProtocol
