#pragma once

#include <cstdint>
#include <vector>

#include "commands/Kly36Command.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Copies one stored configuration onto another: "F" and a direction letter.
/// The reader knows three directions only: 2 to 0 ("D"), 1 to 0 ("R") and
/// 0 to 1 ("W"); building the phrase for any other pair throws
/// std::invalid_argument, so nothing is sent.
class CopyConfigurationWithKly36Protocol : public Kly36Command {
public:
    CopyConfigurationWithKly36Protocol(ConfigurationLocation source, ConfigurationLocation destination);
    ~CopyConfigurationWithKly36Protocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws ProtocolException unless the reader confirmed this copy.
    void ValidateResponse() const;

private:
    uint8_t DirectionLetter() const;

    ConfigurationLocation source_;
    ConfigurationLocation destination_;
};

} // namespace VelProtocol
