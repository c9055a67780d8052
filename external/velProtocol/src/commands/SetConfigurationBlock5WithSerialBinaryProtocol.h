#pragma once

#include <cstdint>
#include <vector>

#include "commands/ReaderConfigurationBlock5.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Writes configuration block 5: FA 81 04 00 08 and the 8 block bytes, answered 81 90 00.
class SetConfigurationBlock5WithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit SetConfigurationBlock5WithSerialBinaryProtocol(ReaderConfigurationBlock5 const& block);
    ~SetConfigurationBlock5WithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    ReaderConfigurationBlock5 block_;
};

} // namespace VelProtocol
