#pragma once

#include <cstdint>
#include <vector>

#include "BlobHeader.h"
#include "commands/FeatureReportCommand.h"

namespace VelProtocol {

/// Reads one smart-card configuration blob in 4-byte words: the header
/// request (whose echo must match it exactly), then one request per word.
/// Blob data travels in payloads that transports do not log.
class GetBlobWithFeatureReportProtocol : public FeatureReportCommand {
public:
    /// Throws when the header's data length exceeds the 1016 bytes a blob holds.
    explicit GetBlobWithFeatureReportProtocol(VelCommon::BlobHeader const& header);
    ~GetBlobWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    /// The first reply is the header echo: checked, counted, not stored.
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    void ValidateResponse() const;
    /// Bytes 4 to 7 of every word reply: 4 * word count bytes.
    std::vector<uint8_t> GetResult() const;
    /// Throws unless the reply is exactly the header request.
    void verifyHeader(std::vector<uint8_t> const& reply) const;

protected:
    bool IsCommandPhraseSecret() const override;

private:
    std::vector<uint8_t> HeaderPhrase() const;

    VelCommon::BlobHeader header_;
    uint32_t wordCount_;
};

} // namespace VelProtocol
