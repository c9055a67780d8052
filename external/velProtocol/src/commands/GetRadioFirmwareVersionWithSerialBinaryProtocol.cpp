/*
 * Requests the firmware version of one module, checks the framing of the reply and hands it to
 * MicrocontrollerFirmwareVersion for decoding. GetResult takes the first stored reply unchecked,
 * so ValidateResponse must pass first.
 */
#include "commands/GetRadioFirmwareVersionWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetRadioFirmwareVersionWithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

GetRadioFirmwareVersionWithSerialBinaryProtocol::GetRadioFirmwareVersionWithSerialBinaryProtocol(
    FirmwareVersionModuleType moduleType)
    : moduleType_(moduleType)
{
}

GetRadioFirmwareVersionWithSerialBinaryProtocol::~GetRadioFirmwareVersionWithSerialBinaryProtocol() = default;

bool GetRadioFirmwareVersionWithSerialBinaryProtocol::ExpectsResponsePhrase() const
{
    // A reply is expected only while both the counter and the list show none, whether or not the
    // phrase has gone out.
    return responsePhrasesAdded_ == 0 && responsePhrases_.empty();
}

std::vector<uint8_t> GetRadioFirmwareVersionWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x09, 0x03, 0x01, static_cast<uint8_t>(moduleType_)};
}

void GetRadioFirmwareVersionWithSerialBinaryProtocol::ValidateResponse() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    // The null test must precede the emptiness test, which dereferences the pointer.
    if (reply == nullptr) {
        Fail("Attempted to get result of GetRadioFirmwareVersion before all responses were received", 33);
    }
    if (reply->empty()) {
        Fail("Response phrase is empty", 36);
    }

    // With the echo at 0 and the trailer at 8, bytes 2 to 7 lie between them.
    if (!Matches(*reply, 0, {0x09, 0x03}) || !Matches(*reply, 8, {0x90, 0x00})) {
        Fail("Invalid response phrase", 40);
    }
}

MicrocontrollerFirmwareVersion GetRadioFirmwareVersionWithSerialBinaryProtocol::GetResult() const
{
    // The whole reply is passed on, echo and trailer included.
    return MicrocontrollerFirmwareVersion::FromVector(responsePhrases_.front());
}

} // namespace VelProtocol
