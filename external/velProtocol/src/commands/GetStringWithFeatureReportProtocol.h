#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/Command.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads one of the reader's strings: 8C 04 x i for pages i = 0, 1, ... until a reply holds a zero byte. At most
/// 256 pages are read (the page index is one byte), so a reader that never ends the string cannot hold the
/// caller.
class GetStringWithFeatureReportProtocol : public Command {
public:
    explicit GetStringWithFeatureReportProtocol(GetStringIndex index);
    ~GetStringWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the last reply holds the string's zero byte.
    void ValidateResponse() const;
    /// The bytes of all replies in order up to the first zero byte.
    std::string GetResult() const;
    /// True when `bytes` holds a zero byte (scanning from its end); throws for
    /// an empty vector.
    bool ReverseSeekNullTerminator(std::vector<uint8_t> const& bytes) const;

    /// The page index is one byte.
    static constexpr int32_t kMaxPages = 256;

private:
    GetStringIndex index_;
};

} // namespace VelProtocol
