#pragma once

#include <cstdint>
#include <vector>

#include "ProtocolTypes.h"
#include "commands/Command.h"

namespace VelProtocol {

/// Reads the LUID: 8A. The result keeps the first four reply bytes and the last four in reverse order.
class GetLuidWithFeatureReportProtocol : public Command {
public:
    GetLuidWithFeatureReportProtocol();
    ~GetLuidWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws when no reply is stored.
    void ValidateResponse() const;
    /// Reply bytes 0, 1, 2, 3, 7, 6, 5, 4.
    LuidResponseInformation GetResult() const;
};

} // namespace VelProtocol
