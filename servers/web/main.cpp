// hall_web_server: the loopback pay and user services as a program of its own.
//
//   hall_web_server [--port N] [--data DIR]
//
// DIR is the data folder shared with the logon server (none: accounts in
// memory only); --port 0 takes an ephemeral port (printed). Runs until
// SIGINT or SIGTERM.
#include "servers/base/Ports.h"
#include "servers/common/ServerProgram.h"
#include "servers/web/WebServer.h"

int main(int argc, char** argv) {
    return loopback::RunStoreServer<loopback::WebServer>(argc, argv, loopback::kWebPort, "web services");
}
