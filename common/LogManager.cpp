/*
 * Filters log lines by channel and passes the accepted ones to a console logger, a file logger or
 * both. The constructor builds the loggers and fills the level map; after that a line travels from
 * a LogTrace to LogCritical helper through Log and IsLevelEnabled to whichever loggers exist. The
 * channel level is the only filter, so both spdlog loggers are opened up to trace. Exceptions from
 * spdlog are caught here, so building, writing and closing a log do not throw them into the host.
 */
#include "common/LogManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

#include <fmt/format.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "common/EnvironmentVariables.h"

namespace {
// Both names are keys in spdlog's process-wide registry, whose factories throw when a name is
// already taken.
constexpr char const* kConsoleLoggerName = "VEL";
constexpr char const* kFileLoggerName = "FileLogger";
// A relative path, so the file lands under the working directory of the host process.
constexpr char const* kDefaultLogPath = "logs/vel.log";

// Ties a channel to the variable holding its level. The channel text must match what callers pass
// to Log, including case, because it becomes the map key.
struct ChannelVariable {
    char const* channel;
    char const* variable;
};

// The order matters only in that a later entry would overwrite an earlier one.
constexpr ChannelVariable kChannels[] = {
    {"TRANSPORT", "VEL_TRANSPORT_LOG_LEVEL"},
    {"PROTOCOL", "VEL_PROTOCOL_LOG_LEVEL"},
    {"COMMON", "VEL_COMMON_LOG_LEVEL"},
    {"READER", "VEL_LOG_LEVEL"},
};

// Minimum level that each level name enables; any other name enables nothing.
int MinimumLevel(std::string const& name)
{
    // The index is the level number, and the order must stay that of spdlog's level_enum because
    // Log casts the same number to it. Names are lower case to match the constructor's folding.
    static constexpr char const* kNames[] = {"trace", "debug", "info", "warn", "error", "critical"};
    for (int level = 0; level < 6; ++level) {
        if (name == kNames[level]) {
            return level;
        }
    }
    return -1;
}

// Loading the library must never take the host down: a logger that cannot be
// built is left out and the reason is reported once on standard error.
void ReportLoggerFailure(char const* what, char const* reason)
{
    std::fprintf(stderr, "Velmora: %s could not be created, continuing without it: %s\n", what, reason);
}
} // namespace

LogManager::LogManager(bool fileOutput, bool consoleOutput)
{
    if (consoleOutput) {
        try {
            consoleLogger_ = spdlog::stdout_color_mt(kConsoleLoggerName, spdlog::color_mode::automatic);
            // A new spdlog logger starts at info, which would drop trace and debug lines that the
            // channel filter had accepted.
            consoleLogger_->set_level(spdlog::level::trace);
        } catch (std::exception const& e) {
            // Null is how Log and the destructor recognise a logger that does not exist.
            consoleLogger_.reset();
            ReportLoggerFailure("console logger", e.what());
        }
    }

    bool const wantFile = fileOutput || IsEnvironmentVariableSet("VEL_LOG_FILE");
    if (wantFile) {
        try {
            std::string const path =
                IsEnvironmentVariableSet("VEL_LOG_PATH") ? GetEnvironmentVariable("VEL_LOG_PATH") : kDefaultLogPath;
            // The last argument turns truncation off, so each run appends to the existing file.
            fileLogger_ = spdlog::basic_logger_mt(kFileLoggerName, path, false);
            fileLogger_->set_level(spdlog::level::trace);
        } catch (std::exception const& e) {
            fileLogger_.reset();
            ReportLoggerFailure("log file", e.what());
        }
    }

    for (auto const& entry : kChannels) {
        // A channel without its variable gets no map entry and therefore stays silent; there is no
        // default level.
        if (IsEnvironmentVariableSet(entry.variable)) {
            std::string level = GetEnvironmentVariable(entry.variable);
            // "WARN" and "warn" are equivalent after this. The lambda takes unsigned char because
            // tolower is undefined for negative char values.
            std::transform(level.begin(), level.end(), level.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            channelLevels_[entry.channel] = level;
        }
    }
}

LogManager::~LogManager()
{
    try {
        if (consoleLogger_) {
            consoleLogger_->flush();
        }
        if (fileLogger_) {
            fileLogger_->flush();
        }
        // The flushes come first, while this object still holds its loggers; the registry is
        // emptied and spdlog shut down only afterwards.
        spdlog::drop_all();
        spdlog::shutdown();
    } catch (...) {
        // Process exit must not fail because a log could not be flushed.
    }
}

bool LogManager::IsLevelEnabled(std::string const& channel, int level) const
{
    if (level < 0 || level > 5) {
        return false;
    }
    auto const found = channelLevels_.find(channel);
    if (found == channelLevels_.end()) {
        return false;
    }
    // With "warn" stored, the minimum is 3, so levels 3 to 5 pass and 2 is refused. An unknown
    // name gives -1, which must be tested separately since any level would exceed it.
    int const minimum = MinimumLevel(found->second);
    return minimum >= 0 && level >= minimum;
}

void LogManager::Log(std::string const& channel, std::string const& message, int level)
{
    if (!IsLevelEnabled(channel, level)) {
        return;
    }
    try {
        std::string const text = fmt::format("[{}] {}", channel, message);
        // The cast stays within spdlog's levels because IsLevelEnabled has already refused
        // anything outside 0 to 5.
        auto const spdLevel = static_cast<spdlog::level::level_enum>(level);
        if (consoleLogger_) {
            // The text is passed as an argument, so braces in a message are not parsed as
            // placeholders.
            consoleLogger_->log(spdLevel, "{}", text);
        }
        if (fileLogger_) {
            fileLogger_->log(spdLevel, "{}", text);
        }
    } catch (...) {
        // A log line is never worth failing the caller's operation for.
    }
}

std::unique_ptr<LogManager>& GetLogManager(bool fileOutput, bool consoleOutput)
{
    // Initialisation of a local static runs once even when several threads make the first call
    // together.
    static std::unique_ptr<LogManager> manager = std::make_unique<LogManager>(fileOutput, consoleOutput);
    return manager;
}

void LogTrace(std::unique_ptr<LogManager>& manager, std::string const& channel, std::string const& message)
{
    // A null manager drops the line silently, here and in the helpers below, which differ only in
    // the level number.
    if (manager) {
        manager->Log(channel, message, 0);
    }
}

void LogDebug(std::unique_ptr<LogManager>& manager, std::string const& channel, std::string const& message)
{
    if (manager) {
        manager->Log(channel, message, 1);
    }
}

void LogInfo(std::unique_ptr<LogManager>& manager, std::string const& channel, std::string const& message)
{
    if (manager) {
        manager->Log(channel, message, 2);
    }
}

void LogWarn(std::unique_ptr<LogManager>& manager, std::string const& channel, std::string const& message)
{
    if (manager) {
        manager->Log(channel, message, 3);
    }
}

void LogError(std::unique_ptr<LogManager>& manager, std::string const& channel, std::string const& message)
{
    if (manager) {
        manager->Log(channel, message, 4);
    }
}

void LogCritical(std::unique_ptr<LogManager>& manager, std::string const& channel, std::string const& message)
{
    if (manager) {
        manager->Log(channel, message, 5);
    }
}
