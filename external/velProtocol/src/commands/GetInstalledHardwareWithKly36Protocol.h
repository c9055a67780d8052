#pragma once

#include <cstdint>
#include <vector>

#include "commands/Kly36Command.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads which hardware modules the reader supports and has installed:
/// "QSX07". The reply echoes "SX07" and carries the flags as hexadecimal
/// digits at bytes 11-12, 18 and 19-20.
class GetInstalledHardwareWithKly36Protocol : public Kly36Command {
public:
    GetInstalledHardwareWithKly36Protocol();
    ~GetInstalledHardwareWithKly36Protocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws ProtocolException on a missing, cut or error reply.
    void ValidateResponse() const;
    /// The flags from the reply; checks the reply first (as ValidateResponse).
    /// A digit position holding no hexadecimal digit counts as 0.
    InstalledHardwareInformation GetResult() const;
};

} // namespace VelProtocol
