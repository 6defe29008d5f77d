/*
 * Turns a command file into faults on a running server. Each poll first ends a split or merge
 * whose time has passed, then reads the whole file, removes it and applies the lines that parse,
 * in file order. Write faults stay on until a later poll finds their deadline passed, so polling
 * must go on for them to end; a stall hands its whole duration to the server at once, and reset
 * and close act immediately.
 */
#include "servers/common/FaultFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace loopback {

namespace {

struct FaultWord {
    const char* word;
    FaultCommand::Kind kind;
    bool timed;
};

constexpr FaultWord kFaultWords[] = {
    {"split", FaultCommand::Kind::Split, true},  {"merge", FaultCommand::Kind::Merge, true},
    {"stall", FaultCommand::Kind::Stall, true},  {"reset", FaultCommand::Kind::Reset, false},
    {"close", FaultCommand::Kind::Close, false},
};

}  // namespace

bool ParseFaultCommand(const std::string& line, FaultCommand* command) {
    std::istringstream in(line);
    std::string word;
    std::string time;
    std::string extra;
    in >> word >> time >> extra;
    // A third word makes the line invalid, so "stall 5 now" is refused as a whole and not taken as
    // a 5 second stall.
    if (!extra.empty()) {
        return false;
    }
    for (const FaultWord& known : kFaultWords) {
        if (word != known.word) {
            continue;
        }
        if (!known.timed) {
            if (!time.empty()) {
                return false;
            }
            *command = FaultCommand{known.kind, 0};
            return true;
        }
        char* end = nullptr;
        const long seconds = std::strtol(time.c_str(), &end, 10);
        // The end pointer must reach the end of the word: "30" gives 30, while "30s" stops at the
        // s and is refused. A number too big for long comes back as LONG_MAX and fails the upper
        // limit.
        if (time.empty() || *end != '\0' || seconds < 1 || seconds > kMaxFaultSeconds) {
            return false;
        }
        *command = FaultCommand{known.kind, static_cast<int>(seconds)};
        return true;
    }
    return false;
}

FaultFile::FaultFile(std::string path, Server& server, std::string label)
    : m_path(std::move(path)), m_server(server), m_label(std::move(label)) {}

void FaultFile::apply(const FaultCommand& command, Clock::time_point now) {
    switch (command.kind) {
        case FaultCommand::Kind::Split:
        case FaultCommand::Kind::Merge:
            m_server.setWriteFault(command.kind == FaultCommand::Kind::Split ? Server::WriteFault::Split
                                                                             : Server::WriteFault::Merge);
            // One flag and one deadline serve both write faults, so a merge taken during a split
            // replaces it and starts its own time from now.
            m_writeFaultOn = true;
            m_writeFaultEnds = now + std::chrono::seconds(command.seconds);
            std::printf("%s: fault: %s frames for %d s\n", m_label.c_str(),
                        command.kind == FaultCommand::Kind::Split ? "split" : "merged", command.seconds);
            break;
        case FaultCommand::Kind::Stall:
            m_server.stallFor(command.seconds * 1000);
            std::printf("%s: fault: replies stalled for %d s\n", m_label.c_str(), command.seconds);
            break;
        case FaultCommand::Kind::Reset:
            std::printf("%s: fault: %zu links reset\n", m_label.c_str(), m_server.resetAll());
            break;
        case FaultCommand::Kind::Close:
            std::printf("%s: fault: %zu links closed\n", m_label.c_str(), m_server.closeAll());
            break;
    }
    std::fflush(stdout);
}

void FaultFile::poll(Clock::time_point now) {
    // Runs before the file is read, so an expired fault is cleared first and cannot switch off one
    // that the same poll starts.
    if (m_writeFaultOn && now >= m_writeFaultEnds) {
        m_server.setWriteFault(Server::WriteFault::None);
        m_writeFaultOn = false;
        std::printf("%s: fault over: frames written whole\n", m_label.c_str());
        std::fflush(stdout);
    }
    if (m_path.empty()) {
        return;
    }
    std::ifstream in(m_path);
    if (!in) {
        return;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    in.close();
    // Removed before the commands run, so the next poll does not take them again; the stream is
    // closed first because some platforms refuse to delete an open file.
    std::remove(m_path.c_str());
    for (const std::string& line : lines) {
        FaultCommand command;
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        if (ParseFaultCommand(line, &command)) {
            apply(command, now);
        } else {
            std::fprintf(stderr, "%s: fault file: cannot read \"%s\"\n", m_label.c_str(), line.c_str());
        }
    }
}

}  // namespace loopback
