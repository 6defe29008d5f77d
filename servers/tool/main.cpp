// hall_tool_server: the loopback tool server as a program of its own.
//
//   hall_tool_server [--port N] [--data DIR]
//
// DIR is the data folder shared with the logon server (none: accounts in
// memory only); --port 0 takes an ephemeral port (printed). Runs until
// SIGINT or SIGTERM.
#include "servers/base/Ports.h"
#include "servers/common/ServerProgram.h"
#include "servers/tool/ToolServer.h"

int main(int argc, char** argv) {
    return loopback::RunStoreServer<loopback::ToolServer>(argc, argv, loopback::kToolPort, "tool server");
}
