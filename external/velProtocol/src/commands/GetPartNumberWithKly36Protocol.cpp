/*
 * Asks for the part number with one text command and extracts it from a reply of fixed length.
 * GetResult calls ValidateResponse itself, so the two need no set order, and a bad reply surfaces
 * as an exception from either.
 */
#include "commands/GetPartNumberWithKly36Protocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

GetPartNumberWithKly36Protocol::GetPartNumberWithKly36Protocol() = default;

GetPartNumberWithKly36Protocol::~GetPartNumberWithKly36Protocol() = default;

bool GetPartNumberWithKly36Protocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ == 0;
}

std::vector<uint8_t> GetPartNumberWithKly36Protocol::NextCommandPhrase()
{
    ++commandPhrasesHandedOut_;
    return MakePhrase("QRZ01");
}

void GetPartNumberWithKly36Protocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetPartNumberWithKly36Protocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ == 0;
}

void GetPartNumberWithKly36Protocol::ValidateResponse() const
{
    // The length must match exactly, neither shorter nor longer, which makes PhraseSize - 1 the
    // last byte in the test below.
    if (responsePhrases_.empty() || responsePhrases_.front().size() != PhraseSize) {
        throw ProtocolException("ValidateResponse called before all response phrases were added",
                                "GetPartNumberWithKly36Protocol", 39, "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    if (!HasTextAt(reply, 0, "RRZ") || reply[PhraseSize - 1u] != CarriageReturn) {
        throw ProtocolException("Invalid response received", "GetPartNumberWithKly36Protocol", 45,
                                "ValidateResponse");
    }
}

std::string GetPartNumberWithKly36Protocol::GetResult() const
{
    // This has to come first: front() needs a stored reply, and the iterator offsets below need
    // its fixed length.
    ValidateResponse();
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    // Everything between the echo and the carriage return; zeros are part of
    // the number, only the blank padding goes.
    std::string partNumber(reply.begin() + 3, reply.end() - 1);
    // Only blanks at the end go, so "AB C  " becomes "AB C". The empty test ends the loop for a
    // field of nothing but blanks, which gives an empty string.
    while (!partNumber.empty() && partNumber.back() == ' ') {
        partNumber.pop_back();
    }
    return partNumber;
}

} // namespace VelProtocol
