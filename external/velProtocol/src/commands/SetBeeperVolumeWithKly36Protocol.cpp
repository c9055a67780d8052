/*
 * Sends the beeper volume as a short text phrase and checks that the reader repeats it.
 * VolumeDigit serves both the request and the check, so the two cannot disagree about how the
 * volume is written.
 */
#include "commands/SetBeeperVolumeWithKly36Protocol.h"

#include <string>

#include "commands/ProtocolException.h"

namespace VelProtocol {

SetBeeperVolumeWithKly36Protocol::SetBeeperVolumeWithKly36Protocol(BeepVolume volume) : volume_(volume) {}

SetBeeperVolumeWithKly36Protocol::~SetBeeperVolumeWithKly36Protocol() = default;

bool SetBeeperVolumeWithKly36Protocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ == 0;
}

std::vector<uint8_t> SetBeeperVolumeWithKly36Protocol::NextCommandPhrase()
{
    std::string const text{'B', 'V', static_cast<char>(VolumeDigit())};
    ++commandPhrasesHandedOut_;
    return MakePhrase(text);
}

void SetBeeperVolumeWithKly36Protocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool SetBeeperVolumeWithKly36Protocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ == 0;
}

void SetBeeperVolumeWithKly36Protocol::ValidateResponse() const
{
    // The size test guards the fixed indexes below; a reply of the wrong length gets the same
    // message as a missing one.
    if (responsePhrases_.empty() || responsePhrases_.front().size() != PhraseSize) {
        throw ProtocolException("SetBeeperVolume command response was empty.", "SetBeeperVolumeWithKly36Protocol", 39,
                                "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    // Only the first three bytes and the last are compared, so a reply naming another volume
    // throws.
    if (reply[0] != 'R' || reply[1] != 'V' || reply[2] != VolumeDigit() || reply[PhraseSize - 1u] != CarriageReturn) {
        throw ProtocolException("Invalid response received", "SetBeeperVolumeWithKly36Protocol", 48,
                                "ValidateResponse");
    }
}

// Adds the enum value to the character '0', so 2 becomes '2' (0x32); the result is a digit only
// for values 0 to 9.
uint8_t SetBeeperVolumeWithKly36Protocol::VolumeDigit() const
{
    return static_cast<uint8_t>('0' + static_cast<uint8_t>(volume_));
}

} // namespace VelProtocol
