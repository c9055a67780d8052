#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads one of the reader's strings page by page: FA 0C 04 x i, x the string
/// index and i the page, until a reply holds a zero byte. Each reply is 0C
/// followed by text; 67 00 and 6B 00 report a bad index or an unknown string.
class GetStringWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    /// The most pages asked for before the read is given up.
    static constexpr int kMaxPages = 256;

    explicit GetStringWithSerialBinaryProtocol(GetStringIndex index);
    ~GetStringWithSerialBinaryProtocol() override;

    /// True until the last reply holds a zero byte; throws on an empty reply and
    /// when a reader has sent kMaxPages pages without one.
    bool HasCommandPhrase() const override;
    bool ExpectsResponsePhrase() const override;

    void ValidateResponse() const;
    /// The bytes of all replies without any 0x0C byte, up to the first zero byte.
    std::string GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    /// True when the reply holds a zero byte, scanning from its end; throws for
    /// an empty reply.
    static bool ReverseSeekNullTerminator(std::vector<uint8_t> const& reply);

    GetStringIndex index_;
};

} // namespace VelProtocol
