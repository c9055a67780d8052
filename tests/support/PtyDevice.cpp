/*
 * Emulates a serial device on a pseudo-terminal: Start opens both sides and launches a thread
 * whose Run loop collects bytes, cuts them into frames and passes each to HandleFrame, which
 * records it, asks DecideReply for an answer and writes that answer chunk by chunk. Behaviour,
 * observed state and writes to the master each have their own mutex, so tests can reconfigure and
 * inspect the device while it works. Shutdown stops and joins the thread before any descriptor is
 * closed.
 */
#include "PtyDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace VelTestSupport {

namespace {

// Separates bytes with spaces for the script error texts, so {0x01, 0xAB} becomes "01 ab". Four
// chars hold the two digits and the terminator.
std::string Hex(std::vector<uint8_t> const& bytes)
{
    std::string text;
    char digits[4];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(byte));
        if (!text.empty()) {
            text += ' ';
        }
        text += digits;
    }
    return text;
}

// Reads errno, so a caller that cleans up first must save and restore it around its close calls.
[[noreturn]] void Fail(char const* what)
{
    throw std::runtime_error(std::string("PtyDevice: ") + what + ": " + std::strerror(errno));
}

// Raw mode keeps the terminal layer from echoing or translating bytes. VMIN 1 with VTIME 0 makes a
// blocking read return as soon as one byte is there.
void MakeRaw(int fd, char const* what)
{
    termios attributes{};
    if (tcgetattr(fd, &attributes) != 0) {
        Fail(what);
    }
    cfmakeraw(&attributes);
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &attributes) != 0) {
        Fail(what);
    }
}

} // namespace

PtyReply ReplyNow(std::vector<uint8_t> bytes)
{
    return PtyReply{PtyChunk{std::chrono::milliseconds(0), std::move(bytes)}};
}

PtyReply ReplyAfter(std::chrono::milliseconds delay, std::vector<uint8_t> bytes)
{
    return PtyReply{PtyChunk{delay, std::move(bytes)}};
}

// Ten bytes with chunkSize 4 give chunks of 4, 4 and 2 bytes, delayed by firstDelay, gap and gap.
// Empty input gives no chunks, hence a silent device. A chunkSize of 0 is raised to 1, since the
// offset would otherwise not advance.
PtyReply ReplySplit(std::vector<uint8_t> const& bytes, size_t chunkSize, std::chrono::milliseconds gap,
                    std::chrono::milliseconds firstDelay)
{
    PtyReply reply;
    chunkSize = std::max<size_t>(chunkSize, 1);
    for (size_t offset = 0; offset < bytes.size(); offset += chunkSize) {
        size_t const end = std::min(bytes.size(), offset + chunkSize);
        reply.push_back(PtyChunk{offset == 0 ? firstDelay : gap,
                                 std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                                      bytes.begin() + static_cast<std::ptrdiff_t>(end))});
    }
    return reply;
}

PtyDevice::PtyDevice()
{
    Start();
}

PtyDevice::PtyDevice(Responder responder)
    : responder_(std::move(responder))
{
    Start();
}

PtyDevice::PtyDevice(std::vector<PtyScriptStep> script)
    : script_(std::move(script))
    , scripted_(true)
{
    Start();
}

PtyDevice::~PtyDevice()
{
    Hangup();
    if (slaveFd_ >= 0) {
        close(slaveFd_);
    }
    if (wakeRead_ >= 0) {
        close(wakeRead_);
    }
    if (wakeWrite_ >= 0) {
        close(wakeWrite_);
    }
}

// The thread starts last, when the descriptors are open and both sides are raw, because Run uses
// masterFd_ and wakeRead_ without a lock.
void PtyDevice::Start()
{
    masterFd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (masterFd_ < 0) {
        Fail("posix_openpt");
    }
    char name[128];
    if (grantpt(masterFd_) != 0 || unlockpt(masterFd_) != 0 || ptsname_r(masterFd_, name, sizeof name) != 0) {
        int const error = errno;
        close(masterFd_);
        errno = error;
        Fail("unlocking the pseudo-terminal");
    }
    slavePath_ = name;
    slaveFd_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    int pipeFds[2];
    if (slaveFd_ < 0 || pipe2(pipeFds, O_CLOEXEC) != 0) {
        int const error = errno;
        close(masterFd_);
        if (slaveFd_ >= 0) {
            close(slaveFd_);
        }
        errno = error;
        Fail("opening the slave side");
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    MakeRaw(masterFd_, "raw mode on the master side");
    MakeRaw(slaveFd_, "raw mode on the slave side");
    thread_ = std::thread([this] { Run(); });
}

// Takes effect with the next DecideReply call. Leaving script mode also makes ScriptStepsLeft
// return 0, though the old steps stay stored.
void PtyDevice::SetResponder(Responder responder)
{
    std::lock_guard<std::mutex> lock(behaviourMutex_);
    responder_ = std::move(responder);
    scripted_ = false;
}

// Starts again at step 0 but keeps the script errors recorded so far.
void PtyDevice::SetScript(std::vector<PtyScriptStep> script)
{
    std::lock_guard<std::mutex> lock(behaviourMutex_);
    script_ = std::move(script);
    scriptNext_ = 0;
    scripted_ = true;
}

void PtyDevice::SetFramer(Framer framer)
{
    std::lock_guard<std::mutex> lock(behaviourMutex_);
    framer_ = std::move(framer);
}

// At least 1 ms, because a poll timeout of 0 would end a frame the moment no further byte was
// waiting.
void PtyDevice::SetFrameGap(std::chrono::milliseconds gap)
{
    std::lock_guard<std::mutex> lock(behaviourMutex_);
    frameGap_ = std::max(gap, std::chrono::milliseconds(1));
}

// The check has its own scope because WriteAll locks writeMutex_ again, and that mutex is not
// recursive.
void PtyDevice::Write(std::vector<uint8_t> const& bytes)
{
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (masterFd_ < 0) {
            throw std::runtime_error("PtyDevice: write after hang-up");
        }
    }
    WriteAll(bytes);
}

std::vector<std::vector<uint8_t>> PtyDevice::Frames() const
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    return frames_;
}

// The count runs from construction, not from the previous call: after two frames, waiting for the
// next one means passing 3.
bool PtyDevice::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(stateMutex_);
    return stateChanged_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

size_t PtyDevice::FramesAnswered() const
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    return framesAnswered_;
}

bool PtyDevice::WaitForFramesAnswered(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(stateMutex_);
    return stateChanged_.wait_for(lock, timeout, [&] { return framesAnswered_ >= count; });
}

std::vector<std::string> PtyDevice::ScriptErrors() const
{
    std::lock_guard<std::mutex> lock(behaviourMutex_);
    return scriptErrors_;
}

size_t PtyDevice::ScriptStepsLeft() const
{
    std::lock_guard<std::mutex> lock(behaviourMutex_);
    return scripted_ ? script_.size() - scriptNext_ : 0;
}

// Stop joins the thread before the master closes, so Run cannot poll or read a closed descriptor.
// Must not be called from a responder, as the device thread would then join itself.
void PtyDevice::Hangup()
{
    Stop();
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (masterFd_ >= 0) {
        close(masterFd_);
        masterFd_ = -1;
    }
}

// The thread may be blocked in either of two places, so both are woken: the condition variable
// ends a reply delay, and the byte in the pipe ends poll. Setting the flag under stateMutex_ keeps
// a thread about to wait from missing it.
void PtyDevice::Stop()
{
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        stopping_ = true;
    }
    stateChanged_.notify_all();
    if (wakeWrite_ >= 0) {
        char const wake = 'x';
        ssize_t written;
        do {
            written = write(wakeWrite_, &wake, 1);
        } while (written < 0 && errno == EINTR);
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

// Returns false once a stop was requested, even for a zero delay, so callers can use it as a plain
// stop check.
bool PtyDevice::SleepUnlessStopped(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lock(stateMutex_);
    if (delay.count() > 0) {
        stateChanged_.wait_for(lock, delay, [&] { return stopping_; });
    }
    return !stopping_;
}

void PtyDevice::Run()
{
    std::vector<uint8_t> pending;
    uint8_t buffer[4096];
    for (;;) {
        Framer framer;
        std::chrono::milliseconds gap;
        {
            std::lock_guard<std::mutex> lock(behaviourMutex_);
            framer = framer_;
            gap = frameGap_;
        }
        // Only quiet-time framing with bytes pending needs a timeout. Otherwise poll blocks until
        // data or the wake byte arrives.
        int const timeout = (!framer && !pending.empty()) ? static_cast<int>(gap.count()) : -1;
        pollfd fds[2] = {{masterFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        int const ready = poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Stopping takes precedence over input, so bytes still pending are dropped without
        // becoming a frame.
        if (fds[1].revents != 0) {
            return;
        }
        if (ready == 0) {
            // The line has been quiet for the frame gap: what came is one frame.
            HandleFrame(std::move(pending));
            pending.clear();
            continue;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            // Hang-up or error without data: do not spin on it.
            if (!SleepUnlessStopped(std::chrono::milliseconds(1))) {
                return;
            }
            continue;
        }
        ssize_t const count = read(masterFd_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            if (!SleepUnlessStopped(std::chrono::milliseconds(1))) {
                return;
            }
            continue;
        }
        pending.insert(pending.end(), buffer, buffer + count);
        // A framer set while poll() was blocked must cut these bytes too.
        {
            std::lock_guard<std::mutex> lock(behaviourMutex_);
            framer = framer_;
        }
        // One read may hold several frames, or part of one. With 10 bytes pending and a framer
        // that returns 4, the first 4 become a frame and the other 6 are offered again; a result
        // of 0 leaves them for the next read. A length beyond the pending bytes is cut to what is
        // there.
        if (framer) {
            while (!pending.empty()) {
                size_t const length = std::min(framer(pending), pending.size());
                if (length == 0) {
                    break;
                }
                std::vector<uint8_t> frame(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
                HandleFrame(std::move(frame));
            }
        }
    }
}

// Runs on the device thread, which reads nothing meanwhile: input arriving during a reply waits in
// the terminal and, without a framer, may be joined into one frame. The frame is visible to
// WaitForFrames before its reply starts. A stop during the reply leaves it uncounted in
// framesAnswered_.
void PtyDevice::HandleFrame(std::vector<uint8_t> frame)
{
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        frames_.push_back(frame);
    }
    stateChanged_.notify_all();
    PtyReply const reply = DecideReply(frame);
    for (PtyChunk const& chunk : reply) {
        if (!SleepUnlessStopped(chunk.delay)) {
            return;
        }
        WriteAll(chunk.bytes);
    }
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        ++framesAnswered_;
    }
    stateChanged_.notify_all();
}

// The responder is called with behaviourMutex_ held, so it must not call members that lock it,
// such as SetScript or ScriptErrors.
PtyReply PtyDevice::DecideReply(std::vector<uint8_t> const& frame)
{
    std::lock_guard<std::mutex> lock(behaviourMutex_);
    if (!scripted_) {
        return responder_ ? responder_(frame) : PtyReply{};
    }
    if (scriptNext_ >= script_.size()) {
        scriptErrors_.push_back("frame beyond the script: " + Hex(frame));
        return {};
    }
    PtyScriptStep const& step = script_[scriptNext_];
    // The step is used up even on a mismatch: if the first frame is wrong, the error names step 0
    // and the next frame is compared with step 1.
    size_t const index = scriptNext_++;
    if (!step.expected.empty() && step.expected != frame) {
        scriptErrors_.push_back("step " + std::to_string(index) + ": expected " + Hex(step.expected) + ", got " +
                                Hex(frame));
        return {};
    }
    return step.reply;
}

// Holds writeMutex_ for the whole buffer, so a chunk and a concurrent Write cannot interleave.
// Partial writes continue from offset; an error other than EINTR drops the rest silently.
void PtyDevice::WriteAll(std::vector<uint8_t> const& bytes)
{
    std::lock_guard<std::mutex> lock(writeMutex_);
    size_t offset = 0;
    while (masterFd_ >= 0 && offset < bytes.size()) {
        ssize_t const written = write(masterFd_, bytes.data() + offset, bytes.size() - offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        offset += static_cast<size_t>(written);
    }
}

} // namespace VelTestSupport
