#pragma once

namespace VelCommon {

/// Waits on the calling thread. Commands that pause between or after their
/// phrases hold one; the waits are virtual so a caller may hand in another
/// implementation (tests record the waits instead of sleeping).
class TimeDelay {
public:
    virtual ~TimeDelay();
    /// Sleeps for ms milliseconds; 0 or less returns at once.
    virtual void DelayMilliseconds(int milliseconds);
    /// Sleeps for s seconds; 0 or less returns at once.
    virtual void DelaySeconds(int seconds);
};

} // namespace VelCommon
