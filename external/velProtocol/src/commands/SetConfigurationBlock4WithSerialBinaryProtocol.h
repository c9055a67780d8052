#pragma once

#include <cstdint>
#include <vector>

#include "commands/ReaderConfigurationBlock4.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Writes configuration block 4: FA 81 03 00 08 and the 8 block bytes, answered 81 90 00.
class SetConfigurationBlock4WithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit SetConfigurationBlock4WithSerialBinaryProtocol(ReaderConfigurationBlock4 const& block);
    ~SetConfigurationBlock4WithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    ReaderConfigurationBlock4 block_;
};

} // namespace VelProtocol
