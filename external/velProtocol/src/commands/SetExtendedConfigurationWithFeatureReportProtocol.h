#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ExtendedConfiguration.h"
#include "HashData.h"
#include "commands/FeatureReportCommand.h"

namespace VelProtocol {

/// Writes the extended configuration: for each 8-byte chunk of the 128-byte image the header phrase 85 k 00 10
/// and the chunk, then, for each hash part to be sent, 85 j 01 (first part) or 85 j 11 (second part) with its two
/// chunks. Nothing is read back.
class SetExtendedConfigurationWithFeatureReportProtocol : public FeatureReportCommand {
public:
    SetExtendedConfigurationWithFeatureReportProtocol(VelCommon::ExtendedConfiguration const& configuration,
                                                      VelCommon::HashData const& hashData);
    ~SetExtendedConfigurationWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

private:
    bool IsCommandPhraseSecret() const override;

    /// A hash part's header phrase (85 j kind) or, advancing `cursor`, its data
    /// phrase; the data is key material.
    std::vector<uint8_t> HashPhrase(bool headerPhrase, uint8_t kind, std::array<uint8_t, 16> const& part,
                                    uint8_t& cursor);
    std::vector<uint8_t> image_;
    std::array<uint8_t, 16> firstHashPart_{};
    std::array<uint8_t, 16> secondHashPart_{};
    bool sendFirstHashPart_ = false;
    bool sendSecondHashPart_ = false;
    uint8_t imageChunks_ = 0;
    uint8_t nextImageChunk_ = 0;
    uint8_t nextFirstHashChunk_ = 0;
    uint8_t nextSecondHashChunk_ = 0;
    bool lastPhraseSecret_ = false;
};

} // namespace VelProtocol
