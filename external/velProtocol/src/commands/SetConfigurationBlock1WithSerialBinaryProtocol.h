#pragma once

#include <cstdint>
#include <vector>

#include "commands/ReaderConfigurationBlock1.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Writes configuration block 1: FA 81 00 00 08 and the 8 block bytes, answered 81 90 00.
class SetConfigurationBlock1WithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit SetConfigurationBlock1WithSerialBinaryProtocol(ReaderConfigurationBlock1 const& block);
    ~SetConfigurationBlock1WithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    ReaderConfigurationBlock1 block_;
};

} // namespace VelProtocol
