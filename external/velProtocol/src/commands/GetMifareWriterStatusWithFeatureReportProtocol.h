#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads the MIFARE writer status: 88 88; the status is reply bytes 4, 3, 2 and 5.
class GetMifareWriterStatusWithFeatureReportProtocol : public Command {
public:
    GetMifareWriterStatusWithFeatureReportProtocol();
    ~GetMifareWriterStatusWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the reply starts 88 88 and ends with two zero bytes.
    void ValidateResponse() const;
    /// Reply bytes 4, 3, 2, 5.
    MifareWriterStatus GetResult() const;
};

} // namespace VelProtocol
