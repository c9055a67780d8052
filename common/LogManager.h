#pragma once

#include <map>
#include <memory>
#include <string>

namespace spdlog {
class logger;
}

/// The process-wide logging manager: four channels ("READER", "PROTOCOL",
/// "TRANSPORT", "COMMON") whose levels come from the environment when the
/// library loads, a console logger on standard output and, when VEL_LOG_FILE is
/// set, a file logger. Log calls may come from any thread; the manager is only
/// read after construction and its loggers serialise their own writes.
class LogManager {
public:
    LogManager(bool fileOutput, bool consoleOutput);
    ~LogManager();
    LogManager(LogManager const&) = delete;
    LogManager& operator=(LogManager const&) = delete;

    /// Writes "[channel] message" when the channel accepts the level (0 trace
    /// .. 5 critical). The message is written verbatim, never used as a format.
    void Log(std::string const& channel, std::string const& message, int level);
    /// True when a line of that level on that channel would be written.
    bool IsLevelEnabled(std::string const& channel, int level) const;

private:
    std::shared_ptr<spdlog::logger> consoleLogger_;
    std::shared_ptr<spdlog::logger> fileLogger_;
    std::map<std::string, std::string> channelLevels_;
};

/// The process-wide manager. The first call builds it with its arguments;
/// later calls return the same pointer and ignore theirs. Every logging source
/// file takes this reference from its first static initialiser, so the manager
/// is built before, and destroyed after, every other static of the library.
std::unique_ptr<LogManager>& GetLogManager(bool fileOutput, bool consoleOutput);

void LogTrace(std::unique_ptr<LogManager>& manager, std::string const& channel, std::string const& message);
void LogDebug(std::unique_ptr<LogManager>& manager, std::string const& channel, std::string const& message);
void LogInfo(std::unique_ptr<LogManager>& manager, std::string const& channel, std::string const& message);
void LogWarn(std::unique_ptr<LogManager>& manager, std::string const& channel, std::string const& message);
void LogError(std::unique_ptr<LogManager>& manager, std::string const& channel, std::string const& message);
void LogCritical(std::unique_ptr<LogManager>& manager, std::string const& channel, std::string const& message);
