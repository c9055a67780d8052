#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/Kly36Command.h"

namespace VelProtocol {

/// Reads the reader's part number: "QRZ01". The reply echoes "RZ" and carries
/// the part number from byte 3, padded with blanks.
class GetPartNumberWithKly36Protocol : public Kly36Command {
public:
    GetPartNumberWithKly36Protocol();
    ~GetPartNumberWithKly36Protocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws ProtocolException on a missing, cut or foreign reply.
    void ValidateResponse() const;
    /// Bytes 3 to 22 of the reply without trailing blanks; checks the reply
    /// first (as ValidateResponse).
    std::string GetResult() const;
};

} // namespace VelProtocol
