#pragma once

#include <cstdint>
#include <vector>

#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Loads the stored defaults into the working configuration: FA 03 00 00 00, answered 90 00.
class LoadStoredDefaultsWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    LoadStoredDefaultsWithSerialBinaryProtocol();
    ~LoadStoredDefaultsWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
