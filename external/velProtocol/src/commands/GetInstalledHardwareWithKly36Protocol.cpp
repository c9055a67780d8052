/*
 * Asks for the module flags in a text protocol and decodes them from hexadecimal digits at fixed
 * positions in the reply. GetResult runs ValidateResponse itself, so a missing, wrongly sized,
 * error or unexpected reply throws before a digit is read. The digits are then turned into bytes,
 * whose bits become the supported and installed flags.
 */
#include "commands/GetInstalledHardwareWithKly36Protocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {

// Accepts both letter cases. Other characters count as 0 and raise no error, so a malformed digit
// reads as flags that are off.
uint8_t DigitValue(uint8_t c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<uint8_t>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<uint8_t>(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<uint8_t>(c - 'a' + 10);
    }
    return 0;
}

// Joins two digits, the high one first: '3' and 'F' give 3 << 4 | 15 = 63. There is no bounds
// check, so highDigit + 1 must be a valid index.
uint8_t ByteAt(std::vector<uint8_t> const& reply, size_t highDigit)
{
    return static_cast<uint8_t>(DigitValue(reply[highDigit]) << 4 | DigitValue(reply[highDigit + 1]));
}

} // namespace

GetInstalledHardwareWithKly36Protocol::GetInstalledHardwareWithKly36Protocol() = default;

GetInstalledHardwareWithKly36Protocol::~GetInstalledHardwareWithKly36Protocol() = default;

bool GetInstalledHardwareWithKly36Protocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ == 0;
}

std::vector<uint8_t> GetInstalledHardwareWithKly36Protocol::NextCommandPhrase()
{
    ++commandPhrasesHandedOut_;
    return MakePhrase("QSX07");
}

void GetInstalledHardwareWithKly36Protocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetInstalledHardwareWithKly36Protocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ == 0;
}

void GetInstalledHardwareWithKly36Protocol::ValidateResponse() const
{
    if (responsePhrases_.empty() || responsePhrases_.front().size() != PhraseSize) {
        throw ProtocolException("ValidateResponse called before all response phrases were added",
                                "GetInstalledHardwareWithKly36Protocol", 37, "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    // Tested before the prefix so that an error packet gets its own message; it would fail the
    // RSX07 test as well. The size check above makes reading byte 0 valid.
    if (reply[0] == 'E') {
        throw ProtocolException("Received an error packet or the reader does not support this command.",
                                "GetInstalledHardwareWithKly36Protocol", 46, "ValidateResponse");
    }
    if (!HasTextAt(reply, 0, "RSX07") || reply[PhraseSize - 1u] != CarriageReturn) {
        throw ProtocolException("Invalid response received", "GetInstalledHardwareWithKly36Protocol", 48,
                                "ValidateResponse");
    }
}

InstalledHardwareInformation GetInstalledHardwareWithKly36Protocol::GetResult() const
{
    ValidateResponse();
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    uint8_t const a = ByteAt(reply, 11);
    // Position 18 holds a single digit, and the two after it form c. The text "105" there gives b
    // = 1 and c = 5, so Supported[0], Supported[2] and Supported[8] are set.
    uint8_t const b = DigitValue(reply[18]);
    uint8_t const c = ByteAt(reply, 19);

    InstalledHardwareInformation information;
    for (int bit = 0; bit < 8; ++bit) {
        information.Supported[bit] = (c >> bit & 1) != 0;
        information.Installed[bit] = (a >> bit & 1) != 0;
    }
    information.Supported[8] = (b & 0x01) != 0;
    information.Supported[9] = (b & 0x02) != 0;
    return information;
}

} // namespace VelProtocol
