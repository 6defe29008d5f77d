// Raw bytes through the client socket's receive path: cutting, deciphering
// and dispatch to a delegate, with no descriptor. The first input byte sets
// the size of the pieces the rest arrives in, as successive reads would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Network/TcpSocket.h"
#include "engine/base/Log.h"

namespace {

class CheckingDelegate : public CTcpSocketDelegate {
public:
    bool OnSocketRead(CMD_Command command, void* data, unsigned short size) override {
        if (command.wMainCmdID == NET_MAIN_CONTROL || size > SOCKET_PACKET) {
            abort();
        }
        // Touch every byte so that a view past the packet is caught.
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (unsigned short i = 0; i < size; ++i) {
            m_sum = uint8_t(m_sum + bytes[i]);
        }
        return true;
    }
    void OnSocketConnectState(CSocketStatus status) override {
        if (status != SOCKET_DISCONNECTED || ++m_losses > 1) {
            abort();
        }
    }

private:
    uint8_t m_sum = 0;
    int m_losses = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::setLogToStderr(false);
        return true;
    }();
    (void)quiet;
    if (size < 1) {
        return 0;
    }
    CheckingDelegate delegate;
    CTcpSocket* socket = CTcpSocket::createDetached(&delegate);
    socket->retain();  // ours, kept past the socket's release on a loss
    const size_t piece = size_t(data[0]) * 64 + 1;
    for (size_t at = 1; at < size && socket->GetState() == CTcpSocket::STATE_CONNECTED; at += piece) {
        const size_t length = size - at < piece ? size - at : piece;
        socket->FeedReceivedBytes(data + at, length);
    }
    if (socket->GetState() == CTcpSocket::STATE_CONNECTED) {
        socket->release();  // the owner's reference
    }
    socket->release();
    return 0;
}
