/*
 * Asks once for the reader's module flags and unpacks the reply into two sets of booleans. The raw
 * reply is what gets stored; GetResult does the unpacking on demand and does not read bytes 1 to
 * 3.
 */
#include "commands/GetInstalledHardwareWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

GetInstalledHardwareWithFeatureReportProtocol::GetInstalledHardwareWithFeatureReportProtocol() { }

GetInstalledHardwareWithFeatureReportProtocol::~GetInstalledHardwareWithFeatureReportProtocol() = default;

bool GetInstalledHardwareWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetInstalledHardwareWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x89, 0x05});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetInstalledHardwareWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

// Compares the two counts, so it is false before the request is handed out (0 and 0), true while
// the reply is outstanding (1 and 0) and false once that is counted.
bool GetInstalledHardwareWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return commandPhrasesHandedOut_ != responsePhrasesAdded_;
}

InstalledHardwareInformation GetInstalledHardwareWithFeatureReportProtocol::GetResult() const
{
    // The size is 6 because byte 5 is the highest one read below.
    std::vector<uint8_t> const& reply = RequireFeatureReportReply(
        responsePhrases_, 6, "GetInstalledHardwareWithFeatureReportProtocol", 36, "GetResult");
    InstalledHardwareInformation result;
    // Bit n maps to index n: a byte 4 of 05 sets Supported[0] and Supported[2] and clears the
    // others up to index 7.
    for (int bit = 0; bit < 8; ++bit) {
        result.Supported[bit] = ((reply[4] >> bit) & 0x01) != 0;
        result.Installed[bit] = ((reply[0] >> bit) & 0x01) != 0;
    }
    result.Supported[8] = (reply[5] & 0x01) != 0;
    result.Supported[9] = (reply[5] & 0x02) != 0;
    return result;
}

} // namespace VelProtocol
