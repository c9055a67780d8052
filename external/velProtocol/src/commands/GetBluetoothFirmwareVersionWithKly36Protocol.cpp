/*
 * Gets the Bluetooth firmware version with one text command and one fixed-size reply.
 * AddResponsePhrase stores the reply unchecked; ValidateResponse tests its size, prefix and
 * terminator, and GetResult calls it before decoding, so callers need not do so themselves.
 */
#include "commands/GetBluetoothFirmwareVersionWithKly36Protocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

GetBluetoothFirmwareVersionWithKly36Protocol::GetBluetoothFirmwareVersionWithKly36Protocol(
    FirmwareVersionModuleType moduleType)
    : moduleType_(moduleType)
{
}

GetBluetoothFirmwareVersionWithKly36Protocol::~GetBluetoothFirmwareVersionWithKly36Protocol() = default;

bool GetBluetoothFirmwareVersionWithKly36Protocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ == 0;
}

std::vector<uint8_t> GetBluetoothFirmwareVersionWithKly36Protocol::NextCommandPhrase()
{
    ++commandPhrasesHandedOut_;
    return MakePhrase("QSX05");
}

void GetBluetoothFirmwareVersionWithKly36Protocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetBluetoothFirmwareVersionWithKly36Protocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ == 0;
}

void GetBluetoothFirmwareVersionWithKly36Protocol::ValidateResponse() const
{
    // The exact size has to be settled first, because the test of the last byte further down
    // indexes at PhraseSize - 1.
    if (responsePhrases_.empty() || responsePhrases_.front().size() != PhraseSize) {
        throw ProtocolException("Command response is incorrect size", "GetBluetoothFirmwareVersionWithKly36Protocol",
                                37, "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    // A valid reply repeats the command text with its leading Q changed to R and ends in a
    // carriage return; both must hold.
    if (!HasTextAt(reply, 0, "RSX05") || reply[PhraseSize - 1u] != CarriageReturn) {
        throw ProtocolException("Command response is invalid.", "GetBluetoothFirmwareVersionWithKly36Protocol", 44,
                                "ValidateResponse");
    }
}

BluetoothFirmwareVersion GetBluetoothFirmwareVersionWithKly36Protocol::GetResult() const
{
    ValidateResponse();
    // The module type comes from the constructor because the request does not carry it.
    return BluetoothFirmwareVersion::FromKly36Response(responsePhrases_.front(), moduleType_,
                                                       "GetBluetoothFirmwareVersionWithKly36Protocol");
}

} // namespace VelProtocol
