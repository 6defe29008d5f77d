// The hall's one TCP client connection. Non-blocking, driven by a per-frame
// poll on the engine's scheduler (main thread only): while connecting it
// watches for completion and the time-out; once connected it reads, cuts
// and deciphers whole packets for its delegate, answers the keep-alive probe
// itself and writes at most one queued packet per frame.
//
// Ownership: the creator's reference belongs to the owner. While the poll is
// registered the scheduler holds a second one. After reporting
// SOCKET_DISCONNECTED, SOCKET_CONNECT_FAILED or SOCKET_CONNECT_TIMEOUT the
// socket closes, forgets its delegate and drops the owner's reference
// itself; the owner then only drops its pointer (Close() there does
// nothing). Otherwise the owner ends the link with Close() and drops the
// pointer; a closed socket never calls its delegate again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "GlobalDef/CipherTables.h"
#include "GlobalDef/Packet.h"
#include "Network/SocketCipher.h"
#include "engine/base/Ref.h"

// What OnSocketConnectState reports. No other value is ever reported.
enum CSocketStatus {
    SOCKET_DISCONNECTED = 0,  // an open connection was lost
    SOCKET_CONNECTED = 1,
    SOCKET_CONNECT_FAILED = 4,
    SOCKET_CONNECT_TIMEOUT = 5,
};

class CTcpSocketDelegate {
public:
    // A whole deciphered packet whose main command is not 0. `data` is valid
    // only during the call; size = packet size - 8. The result is ignored.
    virtual bool OnSocketRead(CMD_Command command, void* data, unsigned short size) = 0;
    virtual void OnSocketConnectState(CSocketStatus status) {}
    virtual ~CTcpSocketDelegate() = default;
};

class CTcpSocket : public eng::Ref {
public:
    // Socket states (not the reported status values).
    enum {
        STATE_IDLE = 0,
        STATE_CONNECTED = 1,
        STATE_CONNECTING = 2,
        STATE_TIMED_OUT = 3,
        STATE_CONNECT_FAILED = 4,
    };
    // Receive buffer of each socket.
    static constexpr uint32_t RECV_BUFFER_SIZE = 81920;
    // Time-out until a connect request sets one.
    static constexpr float DEFAULT_CONNECT_TIMEOUT = 15.0f;

    // The shared cipher tables (the servers use the same ones).
    static constexpr const uint8_t (&m_SendByteMap)[256] = CIPHER_SEND_BYTE_MAP;
    static constexpr const uint8_t (&m_RecvByteMap)[256] = CIPHER_RECV_BYTE_MAP;

    // `host`: a dotted IPv4 address, or a name looked up (blocking) for its
    // first IPv4 address. Never null; a connect that cannot start is
    // reported as SOCKET_CONNECT_FAILED on the first poll.
    static CTcpSocket* createconnect(CTcpSocketDelegate* delegate, const char* host, unsigned short port,
                                     long timeoutSeconds);
    // The same for an IPv4 address in network byte order (as the server
    // list stores it).
    static CTcpSocket* createconnectToServer(CTcpSocketDelegate* delegate, unsigned long address,
                                             unsigned short port, long timeoutSeconds);
    // A connected socket with no descriptor and no poll, fed through
    // FeedReceivedBytes: the receive path on its own (fuzzing, tests).
    static CTcpSocket* createDetached(CTcpSocketDelegate* delegate);

    // Dotted address or name → IPv4 address in network byte order;
    // 255.255.255.255 when the name does not resolve.
    static unsigned long TranslateAddr(const char* host);

    // Stand-ins for two system calls, so that tests can make a write fail
    // or stall and a connect end with any pending error. Null puts back the
    // real call.
    using SendFunction = long (*)(int fd, const void* bytes, size_t size, int flags);
    // The socket's pending error (SO_ERROR), or -1 when it cannot be read.
    using PendingErrorFunction = int (*)(int fd);
    static void SetSystemHooks(SendFunction send, PendingErrorFunction pendingError);
    static long SystemSend(int fd, const void* bytes, size_t size, int flags);
    static int SystemPendingError(int fd);

    bool initWithListener(CTcpSocketDelegate* delegate, unsigned long address, unsigned short port,
                          long timeoutSeconds);
    bool bRequestConnect(unsigned long address, unsigned short port, long timeoutSeconds);

    // Queues a private copy of the packet. False (and logged) for data over
    // SOCKET_PACKET bytes, or null data with a size.
    bool SendSocketData(unsigned short main, unsigned short sub, const void* data, unsigned short size);
    // Writes a packet now, for a last word before Close(): what is queued
    // (and a packet half written) goes out first, in order, as far as the
    // socket takes it. False when the link is not connected or the socket
    // could not take everything now (then nothing of this packet is written).
    // A write that fails reports the loss as the poll would.
    bool SendSocketDataNow(unsigned short main, unsigned short sub, const void* data, unsigned short size);
    // Ends the link; does nothing unless connecting or connected.
    void Close();

    // The per-frame poll.
    void runSchedule(float dt);

    // Bytes as one recv would have delivered them, then cut and dispatched
    // (at most the free room of the receive buffer is taken). False when the
    // stream was found broken and the socket reported the loss.
    bool FeedReceivedBytes(const uint8_t* bytes, size_t size);

    int GetState() const { return m_nState; }
    uint32_t GetHeldBytes() const { return m_dwRecvSize - m_dwRecvOffset; }
    size_t GetQueuedPackets() const { return m_SendQueue.size(); }
    bool HasUnsentTail() const { return m_UnsentTail.size() > m_dwTailSent; }
    const CSocketCipher& GetCipher() const { return m_Cipher; }

    CTcpSocket(const CTcpSocket&) = delete;
    CTcpSocket& operator=(const CTcpSocket&) = delete;

protected:
    CTcpSocket();
    ~CTcpSocket() override;

private:
    struct QueuedPacket {
        uint16_t wMainCmdID = 0;
        uint16_t wSubCmdID = 0;
        std::unique_ptr<uint8_t[]> pData;
        uint16_t wDataSize = 0;
    };

    bool bInit();
    bool bConnect(unsigned long address, unsigned short port);
    int IsConnected();
    bool IsReadable();
    bool IsWriteable();
    long ReadData(void* buffer, size_t size);
    long WriteData(const void* buffer, size_t size);
    bool SendData(unsigned short main, unsigned short sub, const void* data, unsigned short size);
    // Writes bytes from *done on while the socket takes them, moving *done on.
    // True when all went out or the send buffer is full (*done < length then);
    // false when the link failed, which the caller reports.
    bool WriteWhileTaken(const uint8_t* bytes, size_t length, size_t* done);
    bool SendDataBuffer(const uint8_t* bytes, size_t length);
    bool FlushUnsentTail();
    // False when the connection was lost (reported) during the read.
    bool runRead();
    // Cuts and dispatches the packets held. False when the stream is broken
    // or the link ended during a delegate call.
    bool CutPackets();
    // Moves the bytes not yet cut to the front of the receive buffer.
    void CompactReceived();
    void runWrite();
    void StartPoll();
    void StopPoll();
    void LoseConnection();
    void ReturnConnectState(CSocketStatus status);
    void ReturnReadData(CMD_Command command, void* data, unsigned short size);
    void CloseSocket();
    void Disconnect();

    int m_hSocket = -1;
    CTcpSocketDelegate* m_pDelegate = nullptr;
    int m_nConnectCount = 0;
    int m_nState = STATE_IDLE;
    bool m_bPolling = false;
    // The connect could not start; the first poll reports the failure.
    bool m_bStartFailed = false;
    float m_fElapsed = 0.0f;
    float m_fTimeout = DEFAULT_CONNECT_TIMEOUT;
    // Bytes held in m_cbRecvBuffer; those before m_dwRecvOffset are already
    // cut (the offset is 0 outside a cut).
    uint32_t m_dwRecvSize = 0;
    uint32_t m_dwRecvOffset = 0;
    uint8_t m_cbRecvBuffer[RECV_BUFFER_SIZE];
    std::deque<QueuedPacket> m_SendQueue;
    // An enciphered packet the socket had no room for yet, from m_dwTailSent on.
    std::vector<uint8_t> m_UnsentTail;
    size_t m_dwTailSent = 0;
    CSocketCipher m_Cipher;
};
