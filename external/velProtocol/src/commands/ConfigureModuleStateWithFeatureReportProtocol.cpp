/*
 * Sends one request to read or write a module's state and interprets the single reply. Execute
 * fills the stored replies, ValidateResponse then checks that the reply belongs to this request,
 * and GetResult takes the state from it. Both work on the first stored reply and change nothing,
 * so they can be called repeatedly.
 */
#include "commands/ConfigureModuleStateWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

ConfigureModuleStateWithFeatureReportProtocol::ConfigureModuleStateWithFeatureReportProtocol(ReaderModuleAction action,
                                                                                             ReaderModuleId moduleId,
                                                                                             ReaderModuleState state)
    : action_(action), moduleId_(moduleId), state_(state)
{
}

ConfigureModuleStateWithFeatureReportProtocol::~ConfigureModuleStateWithFeatureReportProtocol() = default;

bool ConfigureModuleStateWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> ConfigureModuleStateWithFeatureReportProtocol::NextCommandPhrase()
{
    // For any action but Write the state given to the constructor is ignored and 0x00 is sent in
    // its place.
    uint8_t const state = action_ == ReaderModuleAction::Write ? static_cast<uint8_t>(state_) : uint8_t{0x00};
    std::vector<uint8_t> phrase =
        MakeFeatureReportPhrase({0x8C, 0x0B, static_cast<uint8_t>(action_), static_cast<uint8_t>(moduleId_), state});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void ConfigureModuleStateWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool ConfigureModuleStateWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    // Counts replies taken, so even an empty reply ends the waiting; ValidateResponse is where it
    // is rejected.
    return responsePhrasesAdded_ < 1;
}

void ConfigureModuleStateWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty() || responsePhrases_[0].empty()) {
        throw ProtocolException("No response has been received", "ConfigureModuleStateWithFeatureReportProtocol", 50,
                                "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_[0];
    // The length check must come before the header comparison, which indexes up to byte 3.
    if (reply.size() < kFeatureReportPhraseSize) {
        throw ProtocolException("Response packet is too short", "ConfigureModuleStateWithFeatureReportProtocol", 55,
                                "ValidateResponse");
    }
    // Byte 2 must be 0xFF and does not repeat the action, so this check cannot tell a read reply
    // from a write reply. The module byte must match, which rejects an answer about another
    // module.
    if (reply[0] != 0x8C || reply[1] != 0x0B || reply[2] != 0xFF || reply[3] != static_cast<uint8_t>(moduleId_)) {
        throw ProtocolException("Invalid response packet received from reader after ConfigureModuleState command. "
                                "(Does the reader support this command?)",
                                "ConfigureModuleStateWithFeatureReportProtocol", 65, "ValidateResponse");
    }
}

ReaderModuleState ConfigureModuleStateWithFeatureReportProtocol::GetResult() const
{
    // The 5 covers index 4, the highest one read. The header is not compared here, so call
    // ValidateResponse first; otherwise byte 4 of an unrelated reply could be taken for a state.
    std::vector<uint8_t> const& reply = RequireFeatureReportReply(
        responsePhrases_, 5, "ConfigureModuleStateWithFeatureReportProtocol", 62, "GetResult");
    return static_cast<ReaderModuleState>(reply[4]);
}

} // namespace VelProtocol
