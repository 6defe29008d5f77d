// A listener that never completes a connect: its accept queue is full and
// nobody accepts, so the kernel drops further handshakes and a client's
// connect stays pending. Stands in for a host that does not answer, on the
// loopback interface only.
#pragma once

#include <cstdint>

namespace loopback {

class StalledListener {
public:
    StalledListener() = default;
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    // Listens on an ephemeral loopback port and fills its queue.
    bool start();
    void stop();
    uint16_t port() const { return m_port; }

private:
    int m_listenFd = -1;
    int m_fillerFd = -1;
    uint16_t m_port = 0;
};

}  // namespace loopback
