// The log sink that stands in for the device log: one line per call, from any
// thread, to stderr and/or a capture buffer that tests read back.
#pragma once

#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Verbose = 0, Debug, Info, Warn, Error };

struct LogLine {
    LogLevel level;
    std::string tag;
    std::string text;
};

// Writes a text as it stands (no formatting: server texts may hold '%').
void logWrite(LogLevel level, const char* tag, const char* text);
// printf-style.
void logPrint(LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Lines below this level are dropped (default: Debug).
void setLogLevel(LogLevel level);
// Whether lines go to stderr (default: true).
void setLogToStderr(bool on);

// While a LogCapture lives, every line is also kept in memory.
// Captures nest; the innermost one sees the lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // True if some line's text contains the given piece (at the level or above).
    bool contains(const std::string& piece, LogLevel atLeast = LogLevel::Verbose) const;
    size_t count(const std::string& piece) const;
    void clear();

private:
    friend void logWrite(LogLevel, const char*, const char*);
    LogCapture* m_previous = nullptr;
    std::vector<LogLine> m_lines;
};

const char* logLevelName(LogLevel level);

}  // namespace eng

#define ENG_LOGV(tag, ...) ::eng::logPrint(::eng::LogLevel::Verbose, tag, __VA_ARGS__)
#define ENG_LOGD(tag, ...) ::eng::logPrint(::eng::LogLevel::Debug, tag, __VA_ARGS__)
#define ENG_LOGI(tag, ...) ::eng::logPrint(::eng::LogLevel::Info, tag, __VA_ARGS__)
#define ENG_LOGW(tag, ...) ::eng::logPrint(::eng::LogLevel::Warn, tag, __VA_ARGS__)
#define ENG_LOGE(tag, ...) ::eng::logPrint(::eng::LogLevel::Error, tag, __VA_ARGS__)

// Logs a failed condition at error level with file, line and function, and
// carries on: a failed check never stops the program by itself.
#define ENG_ASSERT(cond, msg)                                                                     \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            ::eng::logPrint(::eng::LogLevel::Error, "assert", "assertion failed: %s (%s:%d %s) %s", \
                            #cond, __FILE__, __LINE__, __func__, (msg));                          \
        }                                                                                         \
    } while (0)
