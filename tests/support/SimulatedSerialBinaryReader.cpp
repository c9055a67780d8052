/*
 * Plays a binary-protocol reader at the far end of a pseudo terminal. The line hands arriving
 * bytes to Respond, which collects them in pending_, cuts them into frames, logs each one and gets
 * its reply from Answer; Shape then delays, splits, shortens or drops that reply. Writing the LUID
 * takes two steps, a header and then two bare data bytes that must follow in time, so Respond
 * remembers between calls that it is waiting for them. The device state, the frame log and the
 * shaping rules are guarded by mutex_, which Respond must not hold while it calls the helpers, as
 * they lock it themselves.
 */
#include "SimulatedSerialBinaryReader.h"

#include <algorithm>

namespace VelTestSupport {

namespace {

using Clock = std::chrono::steady_clock;

// A reply of the two status bytes alone, without the leading instruction byte that data replies
// carry.
std::vector<uint8_t> Status(uint8_t sw1, uint8_t sw2) { return {sw1, sw2}; }

void AppendStatusOk(std::vector<uint8_t>& reply)
{
    reply.push_back(0x90);
    reply.push_back(0x00);
}

/// Eight bytes of a text starting at offset, zero-padded.
void AppendChunk(std::vector<uint8_t>& reply, std::string const& text, size_t offset, size_t size = 8)
{
    for (size_t i = 0; i < size; ++i) {
        size_t const at = offset + i;
        reply.push_back(at < text.size() ? static_cast<uint8_t>(text[at]) : 0x00);
    }
}

} // namespace

SimulatedSerialBinaryReader::SimulatedSerialBinaryReader()
{
    // The 128 bytes match the full read of instruction 0x0A (P3 = 0x80), and its short read copies
    // the first four, so the image must not become smaller.
    state_.extendedImage.assign(128, 0xFF);
    // An empty extended configuration: version 1, header size 4, entry sizes 4
    // and 2, no entries, storage of 16 units, no application data.
    state_.extendedImage[0] = 0x14;
    state_.extendedImage[1] = 0x40;
    state_.extendedImage[2] = 0x20;
    state_.extendedImage[3] = 0x10;
    state_.extendedImage[126] = 0x00;
    state_.extendedImage[127] = 0x00;
    for (size_t i = 0; i < state_.cardData.size(); ++i) {
        state_.cardData[i] = static_cast<uint8_t>(0xA0 + i);
    }
    // Set last, so that the state is filled before the first frame can be answered. The lambda
    // keeps a pointer to this object, which must therefore stay where it is while the line is in
    // use.
    line_.SetResponder([this](std::vector<uint8_t> const& frame) { return Respond(frame); });
}

SimulatedSerialBinaryReader::~SimulatedSerialBinaryReader()
{
    // Joined first because the thread works on line_, and because destroying a std::thread that is
    // still joinable ends the program.
    if (hangUpThread_.joinable()) {
        hangUpThread_.join();
    }
    line_.Hangup();
}

std::string const& SimulatedSerialBinaryReader::PortPath() const { return line_.SlavePath(); }

PtyDevice& SimulatedSerialBinaryReader::Line() { return line_; }

// The change runs with mutex_ held, so it must not call methods of this object that lock it, such
// as Snapshot or SetShaping.
void SimulatedSerialBinaryReader::Update(std::function<void(SimulatedSerialBinaryState&)> const& change)
{
    std::lock_guard<std::mutex> lock(mutex_);
    change(state_);
}

SimulatedSerialBinaryState SimulatedSerialBinaryReader::Snapshot() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

void SimulatedSerialBinaryReader::SetShaping(SerialReplyShaping const& shaping)
{
    std::lock_guard<std::mutex> lock(mutex_);
    shaping_ = shaping;
    // A new general shaping also drops the ones set per instruction, so call SetShapingFor after
    // SetShaping. Shapings tied to a frame number stay.
    shapingByInstruction_.clear();
}

void SimulatedSerialBinaryReader::SetShapingFor(uint8_t instruction, SerialReplyShaping const& shaping)
{
    std::lock_guard<std::mutex> lock(mutex_);
    shapingByInstruction_[instruction] = shaping;
}

void SimulatedSerialBinaryReader::ShapeFrame(size_t frameNumber, SerialReplyShaping const& shaping)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Frame numbers start at 1, because Shape compares them with the size of the log after the
    // frame was added. Junk and the two LUID data bytes count as frames of their own. The entry is
    // used once.
    shapingByFrame_[frameNumber] = shaping;
}

void SimulatedSerialBinaryReader::ClearFrameShaping()
{
    std::lock_guard<std::mutex> lock(mutex_);
    shapingByFrame_.clear();
}

bool SimulatedSerialBinaryReader::HungUp() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return hungUp_;
}

std::vector<std::vector<uint8_t>> SimulatedSerialBinaryReader::Frames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

// Tells how many bytes make up the frame that starts with this header. With fewer than five bytes
// the length can't be known yet, so the result is the five that Respond has to wait for.
size_t SimulatedSerialBinaryReader::FrameLength(std::vector<uint8_t> const& header)
{
    if (header.size() < 5) {
        return 5;
    }
    uint8_t const ins = header[1];
    uint8_t const p1 = header[2];
    switch (ins) {
    case 0x81:
        return 13; // block write: header and the 8 block bytes
    case 0x8A:
        // P3 = 0x80 makes a frame of 133 bytes, P3 = 0x10 one of 21.
        return 5u + header[4]; // extended write: P3 data bytes follow
    case 0x09:
        return p1 == 0x82 ? 7 : 5; // copy carries its two extra argument bytes
    case 0x0C:
        return p1 == 0x86 ? 6 : 5; // beeper volume write: one padding byte
    default:
        return 5;
    }
}

std::vector<uint8_t> SimulatedSerialBinaryReader::Answer(std::vector<uint8_t> const& frame)
{
    // Checked before the length, so that junk of any size gets this status and not the one for a
    // wrong length.
    if (frame.empty() || frame[0] != 0xFA) {
        return Status(0x6E, 0x00);
    }
    // This is what makes the fixed positions below valid: frame[5] and frame[6] of a copy and the
    // eight bytes from frame[5] of a block write.
    if (frame.size() < 5 || frame.size() < FrameLength(frame)) {
        return Status(0x67, 0x00);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    SimulatedSerialBinaryState& s = state_;
    uint8_t const ins = frame[1];
    uint8_t const p1 = frame[2];
    uint8_t const p2 = frame[3];
    uint8_t const p3 = frame[4];
    std::vector<uint8_t> reply;

    switch (ins) {
    case 0x00: { // card data
        // P3 counts the four bytes after the instruction echo plus the card bytes: 4 + 8 = 0x0C
        // and 4 + 32 = 0x24. Any other length is refused.
        size_t const size = p3 == 0x0C ? 8 : p3 == 0x24 ? 32 : 0;
        if (size == 0) {
            return Status(0x67, 0x00);
        }
        reply = {0x00, 0x00, static_cast<uint8_t>(s.cardPresent ? s.cardBitCount : 0), 0x00, 0x00};
        for (size_t i = 0; i < size; ++i) {
            // Without a card the reply keeps its full length, filled with zeros; the bit count of
            // 0 and the status 6A 82 tell the difference.
            reply.push_back(s.cardPresent ? s.cardData[i] : 0x00);
        }
        if (s.cardPresent) {
            AppendStatusOk(reply);
        } else {
            reply.push_back(0x6A);
            reply.push_back(0x82);
        }
        return reply;
    }
    case 0x01: // block read
        if (p1 > 4) {
            return Status(0x6B, 0x00);
        }
        if (p3 != 8) {
            return Status(0x67, 0x00);
        }
        reply = {0x01};
        reply.insert(reply.end(), s.blocks[p1].begin(), s.blocks[p1].end());
        AppendStatusOk(reply);
        return reply;
    case 0x81: // block write
        if (p1 > 4) {
            return Status(0x6B, 0x00);
        }
        if (p3 != 8) {
            return Status(0x67, 0x00);
        }
        std::copy(frame.begin() + 5, frame.begin() + 13, s.blocks[p1].begin());
        return {0x81, 0x90, 0x00};
    case 0x02:
        // Only counted, together with its flag; no other state changes.
        ++s.writeConfigurationCount;
        s.lastWriteConfigurationFlag = p1;
        return Status(0x90, 0x00);
    case 0x03:
        ++s.loadDefaultsCount;
        return Status(0x90, 0x00);
    case 0x05:
        reply = {0x05};
        reply.insert(reply.end(), s.luidData.begin(), s.luidData.end());
        AppendStatusOk(reply);
        return reply;
    case 0x06:
        if (p3 != 2) {
            return Status(0x67, 0x00);
        }
        // Respond takes an answer of exactly one byte as the sign that the header was accepted and
        // the data may come. Adding a status here would break the second step.
        return {0x06}; // the data follows as a bare phrase
    case 0x08: // ESN, 8 characters per phrase
        if (p1 > 4) {
            return Status(0x6B, 0x00);
        }
        reply = {0x08};
        AppendChunk(reply, s.esn, p1 * 8u);
        // Sent without status bytes. For a text of 10 characters, page 1 holds the last two and
        // six zeros.
        return reply;
    case 0x09: {
        // Reads the state when it is called, so after a switch (0x81) the reply shows the new
        // configuration. The value goes out high byte first, unlike the card codes below: 0x1234
        // is sent as 12 34.
        auto activeReply = [&](uint8_t echo) {
            return std::vector<uint8_t>{0x09, echo, s.activeConfiguration, s.configurationCount, 0x00,
                static_cast<uint8_t>(s.activeConfigurationValue >> 8),
                static_cast<uint8_t>(s.activeConfigurationValue & 0xFF), s.activeConfigurationLast, 0x90, 0x00};
        };
        switch (p1) {
        case 0x01:
            return activeReply(0x01);
        case 0x81:
            // Configurations count from 0: with two of them, 0 and 1 are accepted.
            if (p2 >= s.configurationCount) {
                return Status(0x6B, 0x00);
            }
            s.activeConfiguration = p2;
            return activeReply(0x81);
        case 0x82:
            // The four arguments are logged and echoed; the blocks themselves are not copied.
            s.copies.push_back({frame[3], frame[4], frame[5], frame[6]});
            return {0x09, 0x00, frame[3], frame[4], frame[5], frame[6], 0x90, 0x00};
        case 0x03:
            reply = {0x09, 0x03, p2, p3};
            reply.insert(reply.end(), s.firmwareVersion.begin(), s.firmwareVersion.end());
            AppendStatusOk(reply);
            return reply;
        case 0x04: { // supported cards, four codes per page
            reply = {0x09, 0x04, p2};
            for (size_t i = 0; i < 4; ++i) {
                // Page 1 holds codes 4 to 7. Places past the end of the list are sent as 0, and
                // each code goes low byte first, so 0x1234 becomes 34 12.
                size_t const at = p2 * 4u + i;
                uint16_t code = 0;
                if (s.supportedCardsNeverEnd) {
                    code = 0x1111;
                } else if (at < s.supportedCards.size()) {
                    code = s.supportedCards[at];
                }
                reply.push_back(static_cast<uint8_t>(code & 0xFF));
                reply.push_back(static_cast<uint8_t>(code >> 8));
            }
            AppendStatusOk(reply);
            return reply;
        }
        case 0x05:
            return {0x09, 0x05, s.installedFlags, 0x00, 0x00, 0x00, s.supportedFlagsLow, s.supportedFlagsHigh, 0x00,
                0x00, 0x90, 0x00};
        case 0x06:
            // Low byte first: 0x01020304 is sent as 04 03 02 01.
            return {0x09, 0x06, static_cast<uint8_t>(s.uptime & 0xFF), static_cast<uint8_t>((s.uptime >> 8) & 0xFF),
                static_cast<uint8_t>((s.uptime >> 16) & 0xFF), static_cast<uint8_t>(s.uptime >> 24), 0x90, 0x00};
        default:
            return Status(0x6B, 0x00);
        }
    }
    case 0x0A: // extended configuration read: the header, then the image
        if (p3 == 0x08) {
            reply = {0x0A};
            reply.insert(reply.end(), s.extendedImage.begin(), s.extendedImage.begin() + 4);
            // Four image bytes and four zeros make up the 8 bytes asked for.
            reply.insert(reply.end(), 4, 0x00);
            AppendStatusOk(reply);
            return reply;
        }
        if (p3 == 0x80) {
            reply = {0x0A};
            reply.insert(reply.end(), s.extendedImage.begin(), s.extendedImage.end());
            // The status comes from the state, so a test can pair a complete image with a status
            // of its choice through Update.
            reply.push_back(s.extendedImageStatus[0]);
            reply.push_back(s.extendedImageStatus[1]);
            return reply;
        }
        return Status(0x67, 0x00);
    case 0x8A: // extended configuration write
        if (p2 == 0x00 && p3 == 0x80) {
            // Respond cuts the frame to 5 + P3 bytes, so this stores exactly 128 bytes and the
            // image keeps the size that the reads need. The two hash parts get 16 bytes each; they
            // are stored as they come and not compared with the image.
            s.extendedImage.assign(frame.begin() + 5, frame.end());
        } else if (p2 == 0x01 && p3 == 0x10) {
            s.firstHashPart.assign(frame.begin() + 5, frame.end());
        } else if (p2 == 0x11 && p3 == 0x10) {
            s.secondHashPart.assign(frame.begin() + 5, frame.end());
        } else {
            return Status(0x6B, 0x00);
        }
        return {0x8A, 0x90, 0x00};
    case 0x0C:
        switch (p1) {
        case 0x01: // part number, 8 characters per phrase
            if (p2 > 2) {
                return Status(0x6B, 0x00);
            }
            reply = {0x0C};
            AppendChunk(reply, s.partNumber, p2 * 8u);
            return reply;
        case 0x02: // queued ID
            // Pages 0 to 3 cover 32 bytes of card data, with zeros where the stored data is
            // shorter; page 4 carries the separate values.
            if (p2 < 4) {
                reply = {0x0C};
                for (size_t i = 0; i < 8; ++i) {
                    size_t const at = p2 * 8u + i;
                    reply.push_back(at < s.queuedCardData.size() ? s.queuedCardData[at] : 0x00);
                }
                AppendStatusOk(reply);
                return reply;
            }
            if (p2 == 4) {
                return {0x0C, static_cast<uint8_t>(s.queuedValue & 0xFF), static_cast<uint8_t>(s.queuedValue >> 8),
                    s.queuedA, s.queuedB, p3, 0x00, 0x00, s.queuedC, 0x90, 0x00};
            }
            return Status(0x6B, 0x00);
        case 0x03:
            s.beeps.push_back(p2);
            return Status(0x90, 0x00);
        case 0x04: { // strings, 8 bytes per page, the last one holding the terminator
            if (p2 < 1 || p2 > 8) {
                return Status(0x67, 0x00);
            }
            auto const found = s.strings.find(p2);
            if (found == s.strings.end()) {
                return Status(0x6B, 0x00);
            }
            // With the terminator counted in, a text of 8 characters fills page 0 and leaves page
            // 1 with the single zero byte; a text of 10 ends with three bytes on page 1. Later
            // pages also return one zero. No status bytes follow.
            std::string const text = found->second + std::string(1, '\0');
            size_t const offset = p3 * 8u;
            reply = {0x0C};
            if (offset < text.size()) {
                size_t const n = std::min<size_t>(8, text.size() - offset);
                reply.insert(reply.end(), text.begin() + static_cast<std::ptrdiff_t>(offset),
                    text.begin() + static_cast<std::ptrdiff_t>(offset + n));
            } else {
                reply.push_back(0x00);
            }
            return reply;
        }
        case 0x06:
            // Reading gives the value without a status, while writing (0x86) gives a status
            // without the value.
            return {0x0C, s.beeperVolume};
        case 0x86:
            s.beeperVolume = p2;
            return {0x0C, 0x90, 0x00};
        case 0x08:
            return {0x0C, static_cast<uint8_t>(s.cardAnalyzerStatus & 0xFF),
                static_cast<uint8_t>(s.cardAnalyzerStatus >> 8), 0x90, 0x00};
        case 0x88:
            s.cardAnalyzerControl = p2;
            return {0x0C, 0x90, 0x00};
        case 0x09: { // card analyzer data: card p2, phrase p3 (0 the header)
            if (!s.cardAnalyzerSupported) {
                return Status(0x6D, 0x00);
            }
            SimulatedAnalyzedCard card;
            // A position past the list is no error: the default-constructed card supplies the
            // values.
            if (p2 < s.analyzedCards.size()) {
                card = s.analyzedCards[p2];
            }
            if (p3 == 0) {
                return {0x0C, static_cast<uint8_t>(card.cardType & 0xFF), static_cast<uint8_t>(card.cardType >> 8),
                    card.bitCount, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00};
            }
            reply = {0x0C};
            for (size_t i = 0; i < 8; ++i) {
                // Phrase 1 holds bytes 0 to 7 and phrase 4 bytes 24 to 31; higher phrases are all
                // zeros. The header case has returned already, so p3 - 1 can't wrap around.
                size_t const at = (p3 - 1u) * 8u + i;
                reply.push_back(at < card.data.size() && at < 32 ? card.data[at] : 0x00);
            }
            AppendStatusOk(reply);
            return reply;
        }
        default:
            return Status(0x6B, 0x00);
        }
    case 0x0D:
        if (p1 == 0x01) {
            return {0x0D, s.baudRateCode};
        }
        if (p1 == 0x81) {
            if (p2 > 4) {
                return {0x0D, 0x6B, 0x00};
            }
            // Only the code is stored; nothing here changes the speed of the line.
            s.baudRateCode = p2;
            return {0x0D, 0x90, 0x00};
        }
        return Status(0x6B, 0x00);
    default:
        return Status(0x6D, 0x00);
    }
}

std::vector<uint8_t> SimulatedSerialBinaryReader::AnswerLuidData(std::vector<uint8_t> const& data)
{
    if (data.size() < 2) {
        return Status(0x67, 0x00);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Low byte first: the bytes 34 12 make 0x1234. The first two bytes of luidData change under
    // the same lock, so a later read (0x05) returns the new value.
    state_.luid = static_cast<uint16_t>(data[0] | (data[1] << 8));
    state_.luidData[0] = data[0];
    state_.luidData[1] = data[1];
    ++state_.luidWrites;
    return Status(0x90, 0x00);
}

// Bytes can arrive in pieces or several frames at once. The loop answers every complete frame and
// leaves an incomplete one in pending_ for the next call; all replies go back together as one list
// of chunks.
PtyReply SimulatedSerialBinaryReader::Respond(std::vector<uint8_t> const& bytes)
{
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    int followUp = 100;
    {
        // Copied under a short lock, because record, Answer and Shape below each lock mutex_
        // again.
        std::lock_guard<std::mutex> lock(mutex_);
        followUp = state_.luidFollowUpMs;
    }
    auto record = [this](std::vector<uint8_t> const& frame) {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(frame);
    };
    // Removes the bytes from the front of pending_. The caller has to make sure that at least this
    // many are there.
    auto take = [this](size_t length) {
        std::vector<uint8_t> frame(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
        return frame;
    };

    PtyReply reply;
    auto append = [&reply](PtyReply const& more) { reply.insert(reply.end(), more.begin(), more.end()); };
    while (!pending_.empty()) {
        if (awaitingLuidData_) {
            // Data that comes after the follow-up time starts a new frame.
            if (Clock::now() - luidHeaderTime_ <= std::chrono::milliseconds(followUp)) {
                // A single data byte waits for its partner, and the time is checked again when
                // that arrives. Within the time both bytes are data whatever their value, so even
                // 0xFA does not start a frame here.
                if (pending_.size() < 2) {
                    break;
                }
                awaitingLuidData_ = false;
                std::vector<uint8_t> const data = take(2);
                record(data);
                // Shaped as instruction 0x06 like the header, so SetShapingFor affects both steps.
                // ShapeFrame can tell them apart, as they have different frame numbers.
                append(Shape(0x06, AnswerLuidData(data)));
                continue;
            }
            // Too late: the bytes stay in pending_ and go through the normal frame check below.
            awaitingLuidData_ = false;
        }
        if (pending_[0] != 0xFA) {
            // There is no search for a later 0xFA: everything pending is taken as one junk frame
            // and gets one reply, shaped as instruction 0x00.
            std::vector<uint8_t> const junk = take(pending_.size());
            record(junk);
            append(Shape(0x00, Answer(junk)));
            break;
        }
        size_t const length = FrameLength(pending_);
        if (pending_.size() < 5 || pending_.size() < length) {
            break; // the rest of the frame is still on its way
        }
        std::vector<uint8_t> const frame = take(length);
        // Has to come before Shape, which finds the frame's number from the size of the log.
        record(frame);
        std::vector<uint8_t> const answer = Answer(frame);
        append(Shape(frame[1], answer));
        // A refused header has two status bytes and opens no data step. The test uses the unshaped
        // answer, so the data is awaited even when shaping silenced the header's reply.
        if (frame[1] == 0x06 && answer.size() == 1) {
            awaitingLuidData_ = true;
            luidHeaderTime_ = Clock::now();
        }
    }
    return reply;
}

// Feeds the same parser without the line and joins the chunks, so delays and splits are lost while
// silenced or shortened replies still show. Bytes left in pending_ carry over as well.
std::vector<uint8_t> SimulatedSerialBinaryReader::RespondDirectly(std::vector<uint8_t> const& bytes)
{
    std::vector<uint8_t> joined;
    for (PtyChunk const& chunk : Respond(bytes)) {
        joined.insert(joined.end(), chunk.bytes.begin(), chunk.bytes.end());
    }
    return joined;
}

PtyReply SimulatedSerialBinaryReader::Shape(uint8_t instruction, std::vector<uint8_t> const& reply)
{
    SerialReplyShaping shaping;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto const byFrame = shapingByFrame_.find(frames_.size());
        auto const found = shapingByInstruction_.find(instruction);
        // A shaping for this frame number wins over one for the instruction, which wins over the
        // general one. It is erased once used, while the other two stay.
        if (byFrame != shapingByFrame_.end()) {
            shaping = byFrame->second;
            shapingByFrame_.erase(byFrame);
        } else {
            shaping = found != shapingByInstruction_.end() ? found->second : shaping_;
        }
        // Shape runs inside a call from line_, so the hang-up gets its own thread, which the
        // destructor joins. hungUp_ lets it start only once; assigning to a thread that is still
        // joinable would end the program.
        if (shaping.hangUp && !hungUp_) {
            hungUp_ = true;
            hangUpThread_ = std::thread([this] { line_.Hangup(); });
        }
    }
    if (shaping.silent || shaping.hangUp) {
        // The command has been carried out by now; only its reply is missing.
        return {};
    }
    // The steps build on each other: bare status, then truncation, halving and the split. A reply
    // of 10 bytes with truncateTo 8 and halve leaves 4, and splitAt 2 sends them as 2 and 2.
    std::vector<uint8_t> bytes = shaping.bareStatus ? Status(shaping.sw1, shaping.sw2) : reply;
    if (shaping.truncate && shaping.truncateTo < bytes.size()) {
        bytes.resize(shaping.truncateTo);
    }
    if (shaping.halve) {
        bytes.resize(bytes.size() / 2);
    }
    auto const delay = std::chrono::milliseconds(shaping.delayMs);
    // A split at 0 or at or past the end is ignored, so neither chunk is ever empty.
    if (shaping.splitAt > 0 && shaping.splitAt < bytes.size()) {
        auto const cut = bytes.begin() + static_cast<std::ptrdiff_t>(shaping.splitAt);
        return {PtyChunk{delay, std::vector<uint8_t>(bytes.begin(), cut)},
            PtyChunk{std::chrono::milliseconds(shaping.splitGapMs), std::vector<uint8_t>(cut, bytes.end())}};
    }
    return {PtyChunk{delay, bytes}};
}

} // namespace VelTestSupport
