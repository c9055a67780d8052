#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BlobHeader.h"
#include "commands/FeatureReportCommand.h"

namespace VelProtocol {

/// Writes one smart-card configuration blob: the header, one 4-byte word per
/// phrase, then the store request. The acknowledgements are judged after all
/// phrases were sent. Blob data travels in payloads that transports do not log.
class SetBlobWithFeatureReportProtocol : public FeatureReportCommand {
public:
    /// The data is padded with zero bytes to whole words. Throws when the
    /// header's data length exceeds the 1016 bytes a blob holds.
    SetBlobWithFeatureReportProtocol(VelCommon::BlobHeader const& header, std::vector<uint8_t> const& data);
    ~SetBlobWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    void ValidateResponse() const;

protected:
    bool IsCommandPhraseSecret() const override;

private:
    VelCommon::BlobHeader header_;
    std::vector<uint8_t> data_;
    size_t readPosition_ = 0;
    uint32_t wordCount_;
};

} // namespace VelProtocol
