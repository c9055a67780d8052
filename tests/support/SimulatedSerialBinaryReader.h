#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "PtyDevice.h"
#include <vector>

namespace VelTestSupport {

/// How the simulated reader delivers one reply.
struct SerialReplyShaping {
    /// Send nothing at all.
    bool silent = false;
    /// Answer with these two status bytes alone in place of the reply (when set).
    bool bareStatus = false;
    uint8_t sw1 = 0x90;
    uint8_t sw2 = 0x00;
    /// Wait this long after the frame is complete before answering.
    int delayMs = 0;
    /// Split the reply after this many bytes (0: no split) and pause between the parts.
    size_t splitAt = 0;
    int splitGapMs = 0;
    /// Send only the first truncateTo bytes of the reply and drop the rest
    /// (when truncate is set): a reply cut short for good. halve keeps the
    /// first half (at least one byte less than the whole).
    bool truncate = false;
    size_t truncateTo = 0;
    bool halve = false;
    /// Answer nothing and hang the line up, as a reader unplugged while it
    /// handles the frame. The line goes down from a helper thread, since the
    /// device thread cannot stop itself.
    bool hangUp = false;
};

/// One card the card analyzer reports.
struct SimulatedAnalyzedCard {
    uint16_t cardType = 0;
    uint8_t bitCount = 0;
    /// The card's bytes in the order the reader sends them (at most 32 are used).
    std::vector<uint8_t> data;
};

/// Everything the simulated reader answers from; tests set it through Update
/// and read it back through Snapshot.
struct SimulatedSerialBinaryState {
    // Card data read.
    bool cardPresent = true;
    uint8_t cardBitCount = 26;
    std::array<uint8_t, 32> cardData{};

    // Configuration blocks 1 to 5 of the working configuration.
    std::array<std::array<uint8_t, 8>, 5> blocks{};
    // Active configuration reply fields.
    uint8_t activeConfiguration = 0;
    uint8_t configurationCount = 4;
    uint16_t activeConfigurationValue = 0;
    uint8_t activeConfigurationLast = 0;

    // Extended configuration image (128 bytes) and the last hash parts written.
    std::vector<uint8_t> extendedImage;
    std::vector<uint8_t> firstHashPart;
    std::vector<uint8_t> secondHashPart;
    /// The status word after the 128 image bytes of the extended configuration
    /// read (the header reply keeps 90 00): a reader that reports a failed
    /// read of its storage.
    std::array<uint8_t, 2> extendedImageStatus{0x90, 0x00};

    // LUID: the 8 data bytes of the read reply; a write puts the new value into
    // the first two, low byte first.
    std::array<uint8_t, 8> luidData{};
    uint16_t luid = 0;
    int luidWrites = 0;
    /// How long the reader waits for the LUID data after the LUID header; bytes
    /// that come later start a new frame.
    int luidFollowUpMs = 100;

    // Device group.
    std::string esn = "ESN00000000000000001";
    std::string partNumber = "PN-0000-000-0001";
    std::map<uint8_t, std::string> strings{{1, "Simulated reader"}};
    std::vector<uint8_t> queuedCardData = std::vector<uint8_t>(32, 0);
    uint16_t queuedValue = 0;
    uint8_t queuedA = 0, queuedB = 0, queuedC = 0;
    uint8_t beeperVolume = 2;
    std::vector<uint8_t> beeps; // count bytes of the beeps received
    uint16_t cardAnalyzerStatus = 0;
    uint8_t cardAnalyzerControl = 0;
    bool cardAnalyzerSupported = true;
    std::vector<SimulatedAnalyzedCard> analyzedCards;

    // System group.
    std::array<uint8_t, 4> firmwareVersion{1, 2, 3, 4};
    std::vector<uint16_t> supportedCards{0x0001, 0x0002, 0x0011};
    /// Bytes 2, 6 and 7 of the installed-hardware reply.
    uint8_t installedFlags = 0, supportedFlagsLow = 0, supportedFlagsHigh = 0;
    uint32_t uptime = 0;
    /// A supported-cards reader that never marks the end of its list.
    bool supportedCardsNeverEnd = false;

    // Serial settings and storage.
    uint8_t baudRateCode = 0;
    int writeConfigurationCount = 0;
    uint8_t lastWriteConfigurationFlag = 0;
    int loadDefaultsCount = 0;
    std::vector<std::array<uint8_t, 4>> copies; // source, destination, two bytes
};

/// A SerialBinary reader at the far end of a pseudo-terminal (PtyDevice).
///
/// It cuts the byte stream into frames by instruction (the block write carries
/// 8 data bytes, the extended configuration write P3 bytes, the copy two
/// argument bytes more, the beeper volume write one padding byte, and after the
/// LUID write header the next two bytes are the bare LUID data phrase), answers
/// each frame from its state as the device does, and can be told to stay
/// silent, answer late, split a reply or answer with a bare status word.
///
/// The line delivers bytes after a quiet time of 5 ms (one write of the
/// transport); the reader then cuts them into frames itself.
///
/// The code under test opens PortPath() as its serial port. State and shaping
/// may be changed from the test thread while the device runs; every member
/// locks.
class SimulatedSerialBinaryReader {
public:
    SimulatedSerialBinaryReader();
    ~SimulatedSerialBinaryReader();
    SimulatedSerialBinaryReader(SimulatedSerialBinaryReader const&) = delete;
    SimulatedSerialBinaryReader& operator=(SimulatedSerialBinaryReader const&) = delete;

    /// The serial port path of the reader (a /dev/pts/N path).
    std::string const& PortPath() const;
    /// The line itself, for waiting on frames, writing stale bytes or hanging up.
    PtyDevice& Line();

    void Update(std::function<void(SimulatedSerialBinaryState&)> const& change);
    SimulatedSerialBinaryState Snapshot() const;

    /// Shapes every reply from now on (and drops per-instruction shaping).
    void SetShaping(SerialReplyShaping const& shaping);
    /// Shapes the replies to one instruction; overrides the general shaping.
    /// The LUID data phrase counts as instruction 0x06.
    void SetShapingFor(uint8_t instruction, SerialReplyShaping const& shaping);
    /// Shapes the reply to one frame only: the frame that becomes number
    /// frameNumber (from 1) in Frames(); overrides every other shaping, once.
    void ShapeFrame(size_t frameNumber, SerialReplyShaping const& shaping);
    /// Drops the shaping of frames not yet received.
    void ClearFrameShaping();
    /// True once a hangUp shaping has taken the line down.
    bool HungUp() const;

    /// Every frame received so far (LUID data phrases included).
    std::vector<std::vector<uint8_t>> Frames() const;

    /// The reply to one complete frame, as the device forms it. Usable without
    /// a line.
    std::vector<uint8_t> Answer(std::vector<uint8_t> const& frame);
    /// The reply to the LUID data phrase; stores the LUID.
    std::vector<uint8_t> AnswerLuidData(std::vector<uint8_t> const& data);

    /// What the reader sends back for these bytes as if they had arrived on
    /// the line in one delivery: frames are cut and shaped as on the line,
    /// every chunk of the reply joined, delays not waited. For the scripted
    /// transport adapter; do not mix with traffic on the line itself.
    std::vector<uint8_t> RespondDirectly(std::vector<uint8_t> const& bytes);

    /// Total frame length for a frame that starts with these (at least 5) bytes.
    static size_t FrameLength(std::vector<uint8_t> const& header);

private:
    /// Takes what the line delivered after a quiet time, cuts it into frames
    /// (keeping an incomplete one for the next delivery) and answers each.
    PtyReply Respond(std::vector<uint8_t> const& bytes);
    PtyReply Shape(uint8_t instruction, std::vector<uint8_t> const& reply);

    mutable std::mutex mutex_;
    SimulatedSerialBinaryState state_;
    SerialReplyShaping shaping_;
    std::map<uint8_t, SerialReplyShaping> shapingByInstruction_;
    std::map<size_t, SerialReplyShaping> shapingByFrame_;
    std::vector<std::vector<uint8_t>> frames_;
    bool hungUp_ = false;
    std::thread hangUpThread_;
    // Framing state, touched only on the device thread.
    std::vector<uint8_t> pending_;
    bool awaitingLuidData_ = false;
    std::chrono::steady_clock::time_point luidHeaderTime_;
    // Declared last: destroyed first, so its thread stops before the state goes.
    PtyDevice line_;
};

} // namespace VelTestSupport
