// Faults a running server program injects on request: the program watches
// a file (--fault-file PATH); whoever drives the run writes commands into
// it, one a line, and the program takes them, removes the file and carries
// them out on its server:
//
//   split SECONDS    every packet written in two parts
//   merge SECONDS    the packets of a connection held back and written together
//   stall SECONDS    replies held back: handlers wait until the time is over
//   reset            every open connection reset
//   close            every open connection closed in the ordinary way
//
// Write the file whole (to a temporary name, then rename it), so that a
// half-written command is never read.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "servers/base/LoopbackServer.h"

namespace loopback {

struct FaultCommand {
    enum class Kind { Split, Merge, Stall, Reset, Close };
    Kind kind = Kind::Reset;
    int seconds = 0;  // split, merge and stall only
};

// The longest timed fault, in seconds.
inline constexpr int kMaxFaultSeconds = 600;

// One line of the file; false for anything else (unknown word, a time
// missing, out of 1..kMaxFaultSeconds, or given where none is taken).
bool ParseFaultCommand(const std::string& line, FaultCommand* command);

class FaultFile {
public:
    using Clock = std::chrono::steady_clock;

    // `label` starts the line printed for every fault taken.
    FaultFile(std::string path, Server& server, std::string label);

    // Takes the file's commands when it is there, and ends a split or merge
    // whose time is over. Call it now and then (the programs: every 50 ms).
    void poll(Clock::time_point now);
    // Carries out one command.
    void apply(const FaultCommand& command, Clock::time_point now);

private:
    std::string m_path;
    Server& m_server;
    std::string m_label;
    bool m_writeFaultOn = false;
    Clock::time_point m_writeFaultEnds;
};

}  // namespace loopback
