/*
 * Filters log lines by level and sends them to stderr and to the innermost live capture. logPrint
 * formats its arguments and hands the finished text to logWrite, the one place where lines are
 * delivered. A single mutex guards the capture chain and the captured lines, while the level and
 * the stderr switch are atomics that can change without it.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {

std::mutex g_logMutex;
LogCapture* g_capture = nullptr;
std::atomic<int> g_minLevel{int(LogLevel::Debug)};
std::atomic<bool> g_toStderr{true};

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Verbose:
            return "V";
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warn:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}

void logWrite(LogLevel level, const char* tag, const char* text) {
    if (int(level) < g_minLevel.load()) {
        return;
    }
    const char* safeTag = tag ? tag : "";
    // Null becomes an empty text, since neither std::string nor %s accepts a null pointer.
    const char* safeText = text ? text : "";
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_capture) {
        g_capture->m_lines.push_back({level, safeTag, safeText});
    }
    if (g_toStderr.load()) {
        std::fprintf(stderr, "%s/%s: %s\n", logLevelName(level), safeTag, safeText);
    }
}

void logPrint(LogLevel level, const char* tag, const char* fmt, ...) {
    if (int(level) < g_minLevel.load()) {
        return;
    }
    char stackBuf[1024];
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass over a long text needs its own copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(stackBuf, sizeof stackBuf, fmt, args);
    va_end(args);
    // n excludes the closing zero: 1023 characters fit the buffer, while 1024 need a second pass
    // into 1025 bytes, cut back to 1024 afterwards.
    if (n >= int(sizeof stackBuf)) {
        std::string big(size_t(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), fmt, copy);
        big.resize(size_t(n));
        logWrite(level, tag, big.c_str());
    } else {
        // A negative n means formatting failed, and the raw format string is logged instead.
        logWrite(level, tag, n < 0 ? fmt : stackBuf);
    }
    va_end(copy);
}

void setLogLevel(LogLevel level) { g_minLevel.store(int(level)); }
void setLogToStderr(bool on) { g_toStderr.store(on); }

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    m_previous = g_capture;
    g_capture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    // Captures must end in the reverse order of their creation, because this puts back the one
    // that was active when this capture began.
    g_capture = m_previous;
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(g_logMutex);
    return m_lines;
}

bool LogCapture::contains(const std::string& piece, LogLevel atLeast) const {
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (const LogLine& l : m_lines) {
        // Only the text is searched, not the tag. An empty piece matches any line at the level or
        // above.
        if (int(l.level) >= int(atLeast) && l.text.find(piece) != std::string::npos) {
            return true;
        }
    }
    return false;
}

size_t LogCapture::count(const std::string& piece) const {
    std::lock_guard<std::mutex> lock(g_logMutex);
    size_t n = 0;
    for (const LogLine& l : m_lines) {
        // Counts lines, not occurrences: a line holding the piece twice adds one.
        if (l.text.find(piece) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    m_lines.clear();
}

}  // namespace eng
