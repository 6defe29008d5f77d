/*
 * Occupies a listening socket's queue with a connection of its own that is never accepted. The
 * stall lasts while both sockets stay open, so the object must outlive the connects it should hold
 * up. start(), its failure paths and the destructor all release through stop().
 */
#include "servers/base/StalledListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loopback {

StalledListener::~StalledListener() {
    stop();
}

bool StalledListener::start() {
    stop();
    m_listenFd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_listenFd < 0) {
        return false;
    }
    // The port stays 0, so bind picks a free one; getsockname writes it back for the connect
    // below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Backlog 0 keeps room for exactly one queued connection: the filler.
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listenFd, 0) != 0 ||
        getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        stop();
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_fillerFd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_fillerFd < 0 || connect(m_fillerFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        stop();
        return false;
    }
    return true;
}

void StalledListener::stop() {
    // The -1 marks let stop() run repeatedly or after a half-done start().
    if (m_fillerFd >= 0) {
        close(m_fillerFd);
        m_fillerFd = -1;
    }
    if (m_listenFd >= 0) {
        close(m_listenFd);
        m_listenFd = -1;
    }
    m_port = 0;
}

}  // namespace loopback
