#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"

namespace VelProtocol {

/// Formats the card through the MIFARE writer: 88 87.
class MifareWriterFormatCardWithFeatureReportProtocol : public Command {
public:
    MifareWriterFormatCardWithFeatureReportProtocol();
    ~MifareWriterFormatCardWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the reader acknowledged with error code 0.
    void ValidateResponse() const;
};

} // namespace VelProtocol
