/*
 * Reads the reader's BLE settings with one request and one reply, and unpacks three bytes of that
 * reply into a BleConfiguration. AddResponsePhrase refuses a reply of the wrong size or header
 * before storing it, ValidateResponse reports a missing one, and GetResult decodes without
 * throwing for a missing reply. Call ValidateResponse before GetResult to tell real zeros from no
 * answer.
 */
#include "commands/GetBleConfigurationWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetBleConfigurationWithFeatureReportProtocol::GetBleConfigurationWithFeatureReportProtocol() { }

GetBleConfigurationWithFeatureReportProtocol::~GetBleConfigurationWithFeatureReportProtocol() = default;

bool GetBleConfigurationWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ == 0;
}

std::vector<uint8_t> GetBleConfigurationWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x8C, 0x07});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetBleConfigurationWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    // The size test must stay ahead of the header test, which indexes the phrase. A refused phrase
    // is never stored.
    if (phrase.size() != kFeatureReportPhraseSize) {
        throw ProtocolException("Invalid response phrase size for GetBleConfiguration command",
                                "GetBleConfigurationWithFeatureReportProtocol", 30, "AddResponsePhrase");
    }
    if (phrase[0] != 0x8C || phrase[1] != 0x07) {
        throw ProtocolException("Invalid response header for GetBleConfiguration command",
                                "GetBleConfigurationWithFeatureReportProtocol", 35, "AddResponsePhrase");
    }
    StoreResponsePhrase(phrase);
}

bool GetBleConfigurationWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ == 0;
}

void GetBleConfigurationWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("Attempted to get result of GetBleConfiguration before all responses were received",
                                "GetBleConfigurationWithFeatureReportProtocol", 44, "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_[0];
    if (reply.empty()) {
        throw ProtocolException("Response phrase is empty", "GetBleConfigurationWithFeatureReportProtocol", 47,
                                "ValidateResponse");
    }
    // The size comparison comes first so that bytes 0 and 1 exist when they are read.
    if (reply.size() < 2 || reply[0] != 0x8C || reply[1] != 0x07) {
        throw ProtocolException("Invalid response phrase", "GetBleConfigurationWithFeatureReportProtocol", 50,
                                "ValidateResponse");
    }
}

BleConfiguration GetBleConfigurationWithFeatureReportProtocol::GetResult() const
{
    BleConfiguration result;
    // A missing or short reply gives the default configuration instead of an exception.
    if (responsePhrases_.empty() || responsePhrases_[0].size() < kFeatureReportPhraseSize) {
        return result;
    }
    std::vector<uint8_t> const& reply = responsePhrases_[0];
    result.Settings = reply[2];
    // Both this value and the next are signed bytes: 0xC4, 196 unsigned, becomes -60.
    result.TapInRssi = static_cast<int8_t>(reply[3]);
    result.TxPower = static_cast<int8_t>(reply[4]);
    return result;
}

} // namespace VelProtocol
