#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VelTestSupport {

/// One write of the device: it waits `delay` (counted from the end of the
/// previous chunk, or from the frame for the first one), then writes `bytes`
/// in one go.
struct PtyChunk {
    std::chrono::milliseconds delay{0};
    std::vector<uint8_t> bytes;
};

/// The device's answer to one frame; no chunks means the device stays silent.
using PtyReply = std::vector<PtyChunk>;

/// The bytes at once.
PtyReply ReplyNow(std::vector<uint8_t> bytes);
/// The bytes in one write after a pause.
PtyReply ReplyAfter(std::chrono::milliseconds delay, std::vector<uint8_t> bytes);
/// The bytes cut into writes of at most chunkSize bytes, the first after
/// firstDelay, each further one after gap.
PtyReply ReplySplit(std::vector<uint8_t> const& bytes, size_t chunkSize, std::chrono::milliseconds gap,
                    std::chrono::milliseconds firstDelay = std::chrono::milliseconds(0));

/// One step of a scripted device: the frame it expects (empty accepts any
/// frame) and its answer.
struct PtyScriptStep {
    std::vector<uint8_t> expected;
    PtyReply reply;
};

/// A serial device on a pseudo-terminal pair.
///
/// The code under test opens SlavePath() (a /dev/pts/N path) as its serial
/// port; a device thread on the master side cuts what it receives into frames
/// and answers each frame, in order, from a script or from a responder
/// function, with the reply's delays and split writes. Both sides are in raw
/// mode. The rig keeps a descriptor of its own on the slave side open, so the
/// line stays up while the code under test closes and reopens the port, and
/// so tests can read back the line settings the port applied.
///
/// Frames: by default a frame is what arrives before the line has been quiet
/// for the frame gap (5 ms); a framer function can cut frames by content
/// instead. Until a responder or script is set, the device records frames and
/// answers none.
///
/// All members may be called from the test thread while the device thread
/// runs. A responder runs on the device thread, one frame at a time.
class PtyDevice {
public:
    using Responder = std::function<PtyReply(std::vector<uint8_t> const& frame)>;
    /// Returns the length of the complete frame at the front of the pending
    /// bytes, or 0 while the frame is incomplete.
    using Framer = std::function<size_t(std::vector<uint8_t> const& pending)>;

    PtyDevice();
    explicit PtyDevice(Responder responder);
    explicit PtyDevice(std::vector<PtyScriptStep> script);
    ~PtyDevice();
    PtyDevice(PtyDevice const&) = delete;
    PtyDevice& operator=(PtyDevice const&) = delete;

    /// The path the code under test opens.
    std::string const& SlavePath() const { return slavePath_; }
    /// The rig's own descriptor on the slave side, for reading the line
    /// settings (tcgetattr, TCGETS2). Owned by the rig.
    int SlaveDescriptor() const { return slaveFd_; }

    /// Answers every later frame through the function (replaces a script).
    void SetResponder(Responder responder);
    /// Answers the next frames from the steps, in order (replaces a responder).
    /// A frame that differs from its step's expectation, or that comes after
    /// the last step, is recorded in ScriptErrors() and not answered.
    void SetScript(std::vector<PtyScriptStep> script);
    /// Cuts frames by content instead of by quiet time.
    void SetFramer(Framer framer);
    /// Quiet time that ends a frame when no framer is set.
    void SetFrameGap(std::chrono::milliseconds gap);

    /// Writes bytes to the line at once from the calling thread, outside any
    /// exchange (stale input, unsolicited data).
    void Write(std::vector<uint8_t> const& bytes);

    /// Every frame received so far.
    std::vector<std::vector<uint8_t>> Frames() const;
    /// Waits until at least count frames were received; false on timeout.
    bool WaitForFrames(size_t count, std::chrono::milliseconds timeout) const;
    /// Number of frames whose reply has been written in full (a silent reply
    /// counts once it is decided).
    size_t FramesAnswered() const;
    /// Waits until at least count frames were answered; false on timeout.
    bool WaitForFramesAnswered(size_t count, std::chrono::milliseconds timeout) const;

    /// Script mismatches and frames beyond the script, in order.
    std::vector<std::string> ScriptErrors() const;
    /// Script steps not reached yet.
    size_t ScriptStepsLeft() const;

    /// Stops the device and closes the master side: the line goes away, as
    /// when a reader is unplugged. Idempotent.
    void Hangup();

private:
    void Start();
    void Stop();
    void Run();
    void HandleFrame(std::vector<uint8_t> frame);
    PtyReply DecideReply(std::vector<uint8_t> const& frame);
    void WriteAll(std::vector<uint8_t> const& bytes);
    bool SleepUnlessStopped(std::chrono::milliseconds delay);

    int masterFd_ = -1;
    int slaveFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::string slavePath_;
    std::thread thread_;

    // Guards the device's behaviour (responder, script, framer, gap); held
    // while a responder runs.
    mutable std::mutex behaviourMutex_;
    Responder responder_;
    std::vector<PtyScriptStep> script_;
    size_t scriptNext_ = 0;
    bool scripted_ = false;
    Framer framer_;
    std::chrono::milliseconds frameGap_{5};
    std::vector<std::string> scriptErrors_;

    // Guards what tests observe and the stop flag.
    mutable std::mutex stateMutex_;
    mutable std::condition_variable stateChanged_;
    std::vector<std::vector<uint8_t>> frames_;
    size_t framesAnswered_ = 0;
    bool stopping_ = false;

    // Serialises writes to the master side (device thread and Write()).
    std::mutex writeMutex_;
};

} // namespace VelTestSupport
