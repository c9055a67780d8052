/*
 * Answers 24-byte request phrases the way the reader's firmware would, so library code can run
 * without the device. Both entry points, OnFeatureReport and OnTransmit, pass the request to
 * Answer, which logs it, lets AnswerLocked parse it and carry out its effect, and may then swap in
 * a queued raw reply. The result is kept in featureReport_, where NextFeatureReport and OnReceive
 * pick it up. One mutex guards all of this state; the private helpers that touch it rely on Answer
 * already holding the lock.
 */
#include "SimulatedKly36Reader.h"


namespace VelTestSupport {

namespace {

constexpr uint8_t CarriageReturn = 0x0D;
constexpr std::size_t CardGroupsPerPage = 5;

// Only the low four bits count, so callers can pass a whole byte or a shifted code: 0x3A gives 'A'
// and 0x3A >> 4 gives '3'.
char HexDigit(unsigned value)
{
    return "0123456789ABCDEF"[value & 0x0F];
}

int HexValue(uint8_t c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1; // the reader sends and accepts upper-case digits only
}

// Stops at the end of the bytes, so a count that is too large gives a shorter text.
std::string Text(std::vector<uint8_t> const& bytes, std::size_t from, std::size_t count)
{
    std::string text;
    for (std::size_t i = from; i < from + count && i < bytes.size(); ++i) {
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

/// True when positions from..22 all hold the padding character "0".
bool PaddedFrom(std::vector<uint8_t> const& request, std::size_t from)
{
    // The last position is left out because it holds the carriage return. There is no size check
    // here: AnswerLocked has already refused any request that is not 24 bytes long.
    for (std::size_t i = from; i < SimulatedKly36Reader::PhraseSize - 1; ++i) {
        if (request[i] != '0') {
            return false;
        }
    }
    return true;
}

} // namespace

SimulatedKly36Reader::SimulatedKly36Reader() = default;

std::vector<uint8_t> SimulatedKly36Reader::Phrase(std::string const& text)
{
    // Text beyond 23 characters is dropped, which keeps the last position free for the carriage
    // return. "RV2" becomes those three characters, twenty "0" and 0x0D.
    std::vector<uint8_t> phrase(PhraseSize, '0');
    for (std::size_t i = 0; i < text.size() && i < PhraseSize - 1; ++i) {
        phrase[i] = static_cast<uint8_t>(text[i]);
    }
    phrase[PhraseSize - 1] = CarriageReturn;
    return phrase;
}

// Call with mutex_ held, since it changes the counter. An empty echo leaves "E" followed by
// padding alone.
std::vector<uint8_t> SimulatedKly36Reader::ErrorPacket(std::string const& echo)
{
    ++errorPackets_;
    return Phrase("E" + echo);
}

std::vector<uint8_t> SimulatedKly36Reader::Answer(std::vector<uint8_t> const& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    // The request is carried out even when a raw reply is queued. Beeps, volume, copies and the
    // error count therefore change as usual, and only the returned bytes are replaced, oldest
    // queued reply first.
    std::vector<uint8_t> reply = AnswerLocked(request);
    if (!rawReplies_.empty()) {
        reply = rawReplies_.front();
        rawReplies_.erase(rawReplies_.begin());
    }
    return reply;
}

// Needs mutex_ held by the caller. The mutex is not recursive, so calling one of the public
// getters from here would deadlock.
std::vector<uint8_t> SimulatedKly36Reader::AnswerLocked(std::vector<uint8_t> const& request)
{
    // The size is tested first so that the index is valid; after this line positions 0 to 23 can
    // be read freely.
    if (request.size() != PhraseSize || request[PhraseSize - 1] != CarriageReturn) {
        return ErrorPacket("");
    }
    std::string const head = Text(request, 0, 5);
    for (auto const& prefix : refused_) {
        // Runs before any command is carried out, so a refused request leaves no beep, copy or
        // volume change. Only five characters are compared, so a longer prefix never matches,
        // while "BS" refuses every short beep.
        if (head.compare(0, prefix.size(), prefix) == 0) {
            // The reader echoes as many letters as its normal answer would.
            std::size_t const echo = head[0] == 'Q' ? (head[1] == 'S' ? 4 : 2) : 1;
            // "QSX05" gives "ESX05", "QRZ01" gives "ERZ" and "BS3" gives "ES".
            return ErrorPacket(Text(request, 1, echo));
        }
    }

    switch (request[0]) {
    case 'B': {
        uint8_t const kind = request[1];
        uint8_t const digit = request[2];
        if ((kind == 'S' || kind == 'L') && digit >= '1' && digit <= '9' && PaddedFrom(request, 3)) {
            beeps_.push_back(Beep{digit - '0', kind == 'L'});
            return Phrase(std::string{'R', static_cast<char>(kind), static_cast<char>(digit)});
        }
        if (kind == 'V' && digit >= '0' && digit <= '3' && PaddedFrom(request, 3)) {
            volume_ = digit - '0';
            return Phrase(std::string{'R', 'V', static_cast<char>(digit)});
        }
        return ErrorPacket(Text(request, 1, 1));
    }
    case 'F': {
        uint8_t const letter = request[1];
        if ((letter == 'D' || letter == 'R' || letter == 'W') && PaddedFrom(request, 2)) {
            copies_.push_back(static_cast<char>(letter));
            return Phrase(std::string{'R', static_cast<char>(letter), '0'});
        }
        return ErrorPacket(Text(request, 1, 1));
    }
    case 'Q':
        // Queries go on to the comparisons below the switch; every other first letter has returned
        // by then.
        break;
    default:
        return ErrorPacket("");
    }

    if (head == "QSX05" && PaddedFrom(request, 5)) {
        std::vector<uint8_t> reply = Phrase("RSX05");
        for (std::size_t i = 0; i < bluetoothVersion_.size(); ++i) {
            // The raw bytes replace the padding at positions 5 to 12, leaving "0" at 13 to 22 and
            // the carriage return untouched.
            reply[5 + i] = bluetoothVersion_[i];
        }
        return reply;
    }
    if (head == "QSX07" && PaddedFrom(request, 5)) {
        std::vector<uint8_t> reply = Phrase("RSX07");
        // A byte takes two digits, high one first: 0x3C puts '3' at 11 and 'C' at 12.
        reply[11] = static_cast<uint8_t>(HexDigit(hardwareA_ >> 4));
        reply[12] = static_cast<uint8_t>(HexDigit(hardwareA_));
        reply[18] = static_cast<uint8_t>(HexDigit(hardwareB_));
        reply[19] = static_cast<uint8_t>(HexDigit(hardwareC_ >> 4));
        reply[20] = static_cast<uint8_t>(HexDigit(hardwareC_));
        return reply;
    }
    if (head == "QRZ01" && PaddedFrom(request, 5)) {
        std::vector<uint8_t> reply = Phrase("RRZ");
        for (std::size_t i = 0; i < 20; ++i) {
            // The last character lands at 3 + 19 = 22, just before the carriage return. Unused
            // places get blanks, not the "0" that Phrase filled in.
            reply[3 + i] = i < partNumber_.size() ? static_cast<uint8_t>(partNumber_[i]) : ' ';
        }
        return reply;
    }
    if (request[1] == 'C' && request[2] == 'T' && PaddedFrom(request, 5)) {
        int const high = HexValue(request[3]);
        int const low = HexValue(request[4]);
        if (high >= 0 && low >= 0) {
            // "QCT1A" asks for page 1 * 16 + 10 = 26.
            return SupportedCardsPage(high * 16 + low);
        }
        return ErrorPacket("CT");
    }
    return ErrorPacket(Text(request, 1, 4));
}

std::vector<uint8_t> SimulatedKly36Reader::SupportedCardsPage(int page) const
{
    std::vector<uint8_t> reply = Phrase("RCT");
    for (std::size_t group = 0; group < CardGroupsPerPage; ++group) {
        // Page 2, group 1 is entry 2 * 5 + 1 = 11 of the list. Past its end the code stays 0,
        // which marks the end.
        std::size_t const index = static_cast<std::size_t>(page) * CardGroupsPerPage + group;
        unsigned code = 0;
        if (endlessCards_) {
            // Adding 1 keeps the code from ever being zero; page 0 carries 1 to 5.
            code = static_cast<unsigned>(index % 0xFFFF) + 1;
        } else if (index < cards_.size()) {
            code = cards_[index];
        }
        for (std::size_t digit = 0; digit < 4; ++digit) {
            // The highest digit goes first: 0x1A2F is shifted by 12, 8, 4 and 0 to give "1A2F".
            // The fifth group ends at position 22.
            reply[3 + group * 4 + digit] = static_cast<uint8_t>(HexDigit(code >> (12 - 4 * digit)));
        }
    }
    return reply;
}

// Answer locks and releases mutex_ itself, so the lock for storing the reply is taken only
// afterwards. A report with another ID is logged as an empty request and counts as an error
// packet.
void SimulatedKly36Reader::OnFeatureReport(uint8_t reportId, std::vector<uint8_t> const& data)
{
    // The reader has one report, ID 0; anything else is refused like a bad phrase.
    std::vector<uint8_t> reply = reportId == 0 ? Answer(data) : Answer({});
    std::lock_guard<std::mutex> lock(mutex_);
    featureReport_ = std::move(reply);
}

std::optional<std::vector<uint8_t>> SimulatedKly36Reader::NextFeatureReport(uint8_t /*reportId*/,
                                                                            size_t /*maxLength*/)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The reply is copied and not used up, so reading again gives the same bytes until the next
    // request.
    return featureReport_;
}

void SimulatedKly36Reader::OnTransmit(VelTransport::TransportPayload const& payload)
{
    std::vector<uint8_t> reply = Answer(payload.data);
    std::lock_guard<std::mutex> lock(mutex_);
    featureReport_ = std::move(reply);
}

std::vector<uint8_t> SimulatedKly36Reader::OnReceive(uint16_t /*length*/)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return featureReport_;
}

void SimulatedKly36Reader::SetPartNumber(std::string const& partNumber)
{
    std::lock_guard<std::mutex> lock(mutex_);
    partNumber_ = partNumber.substr(0, 20);
}

void SimulatedKly36Reader::SetInstalledHardware(uint8_t a, uint8_t b, uint8_t c)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hardwareA_ = a;
    hardwareB_ = static_cast<uint8_t>(b & 0x0F);
    hardwareC_ = c;
}

void SimulatedKly36Reader::SetSupportedCards(std::vector<uint16_t> const& cards)
{
    std::lock_guard<std::mutex> lock(mutex_);
    cards_ = cards;
}

void SimulatedKly36Reader::SetEndlessCardList(bool endless)
{
    std::lock_guard<std::mutex> lock(mutex_);
    endlessCards_ = endless;
}

void SimulatedKly36Reader::SetBluetoothVersionBytes(std::array<uint8_t, 8> const& bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    bluetoothVersion_ = bytes;
}

void SimulatedKly36Reader::RefuseCommand(std::string const& prefix)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Refusals add up and stay in force; nothing here removes one.
    refused_.insert(prefix);
}

void SimulatedKly36Reader::QueueRawReply(std::vector<uint8_t> const& reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    rawReplies_.push_back(reply);
}

std::vector<std::vector<uint8_t>> SimulatedKly36Reader::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<SimulatedKly36Reader::Beep> SimulatedKly36Reader::Beeps() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return beeps_;
}

int SimulatedKly36Reader::Volume() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return volume_;
}

std::string SimulatedKly36Reader::Copies() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return copies_;
}

int SimulatedKly36Reader::ErrorPackets() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return errorPackets_;
}

} // namespace VelTestSupport
