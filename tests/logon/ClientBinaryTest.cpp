// The client program end to end, as the demo runs it: the loopback logon
// server on its standard port, the client headless with a script of player
// steps (splash, guest logon, lobby), a screenshot of each scene. Skipped
// when the standard port is taken.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GlobalDef/CMD_LogonServer.h"
#include "servers/logon/LogonServer.h"

namespace {

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/logon-client-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            m_path = pattern;
        }
    }
    ~TempFolder() {
        if (!m_path.empty()) {
            const std::string command = "rm -rf '" + m_path + "'";
            [[maybe_unused]] const int ignored = std::system(command.c_str());
        }
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// Runs the program; its exit code, or -1 when it had to be stopped.
int RunProgram(const std::vector<std::string>& args, const std::string& logFile, std::chrono::seconds limit) {
    // Everything the child needs is made before the fork: after it only
    // async-signal-safe calls (the server thread may hold locks).
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const int logFd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t child = fork();
    if (child == 0) {
        if (logFd >= 0) {
            dup2(logFd, STDOUT_FILENO);
            dup2(logFd, STDERR_FILENO);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (logFd >= 0) {
        close(logFd);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ClientBinary, PlaysSplashGuestLogonAndLobby) {
    TempFolder work;
    ASSERT_FALSE(work.path().empty());
    logonserver::Options options;
    options.dataFolder = work.path();
    options.roomPort = 9060;
    logonserver::LogonServer server(options);
    if (!server.start(LOGON_SERVER_PORT)) {
        GTEST_SKIP() << "port " << LOGON_SERVER_PORT << " is taken";
    }
    const std::string script = work.path() + "/demo.script";
    {
        std::ofstream out(script);
        out << "wait-scene SplashLayer 20\nscreenshot splash\n"
               "wait-scene LogonScene 120\nscreenshot logon\n"
               "tap-node LogonScene/24/20\nwait-scene CLobbyScene 60\nscreenshot lobby\n";
    }
    const std::string writable = work.path() + "/client";
    ASSERT_EQ(mkdir(writable.c_str(), 0700), 0);
    const std::string log = work.path() + "/client.log";
    const int code =
        RunProgram({HALL_CLIENT_BINARY, "--headless", "--size", "960x640", "--resources", HALL_RESOURCE_DIR,
                    "--writable", writable, "--script", script, "--screenshot-dir", work.path()},
                   log, std::chrono::seconds(240));
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(code, 0) << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
    for (const char* shot : {"splash", "logon", "lobby"}) {
        EXPECT_TRUE(IsFile(work.path() + "/" + shot + ".png")) << shot;
    }
    EXPECT_NE(text.find("script: done"), std::string::npos);
    EXPECT_NE(text.find("logon finished"), std::string::npos);
    // The guest the client logged on as is in the server's file.
    EXPECT_EQ(server.accounts().size(), 1u);
    server.stop();
}

}  // namespace
