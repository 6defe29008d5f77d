// A client socket driven by the engine harness's frames against a loopback
// server.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Network/TcpSocket.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/test/EngineHarness.h"
#include "servers/base/LoopbackServer.h"

namespace nettest {

struct ReadPacket {
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> data;
    uint64_t frame = 0;
};

// An owner as the hall's scenes are: writes first on connect, forgets its
// socket when the socket reports a failure or a loss.
class RecordingOwner : public CTcpSocketDelegate {
public:
    bool OnSocketRead(CMD_Command command, void* data, unsigned short size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        packets.push_back({command.wMainCmdID, command.wSubCmdID, std::vector<uint8_t>(bytes, bytes + size),
                           eng::Director::shared().getTotalFrames()});
        if (onRead) {
            onRead(command);
        }
        return true;
    }
    void OnSocketConnectState(CSocketStatus status) override {
        statuses.push_back(status);
        if (status == SOCKET_CONNECTED) {
            for (const loopback::Reply& first : firstPackets) {
                socket->SendSocketData(first.main, first.sub, first.data.data(),
                                       static_cast<unsigned short>(first.data.size()));
            }
        } else {
            socket = nullptr;  // the socket has released itself
        }
    }

    CTcpSocket* socket = nullptr;
    std::vector<loopback::Reply> firstPackets{{1, 2, {0xA1, 0xA2, 0xA3}}};
    std::vector<int> statuses;
    std::vector<ReadPacket> packets;
    std::function<void(CMD_Command)> onRead;
};

class SocketFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_engine = std::make_unique<eng::test::EngineHarness>();
        m_baseline = eng::Ref::liveCount();
        ASSERT_TRUE(server.start(0));
    }

    void TearDown() override {
        if (owner.socket != nullptr) {
            owner.socket->Close();
            owner.socket = nullptr;
        }
        Frame();
        server.stop();
        CTcpSocket::SetSystemHooks(nullptr, nullptr);
        EXPECT_EQ(eng::Ref::liveCount(), m_baseline) << "a socket outlived its owner";
        EXPECT_EQ(m_engine->tearDown(), 0);
    }

    void Frame() { m_engine->stepFrames(1); }

    // Steps frames, giving the server thread a moment between them, until
    // the condition holds (false after the frame cap).
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 2000) {
        return m_engine->runUntilPausing(condition, maxFrames, std::chrono::milliseconds(1));
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }

    // Also lets the server thread catch up, for tests that expect nothing.
    void Settle(int frames = 20) { m_engine->stepFramesPausing(frames, std::chrono::milliseconds(1)); }

    CTcpSocket* Connect(unsigned short port) {
        owner.socket = CTcpSocket::createconnect(&owner, "127.0.0.1", port, 20);
        return owner.socket;
    }

    // Connects, lets the owner write its first packet and waits until the
    // server has it. The connection's id on the server side.
    loopback::ConnectionId Established() {
        Connect(server.port());
        EXPECT_TRUE(RunUntil([&] { return server.receivedCount() >= 1; }));
        EXPECT_EQ(owner.statuses, std::vector<int>{SOCKET_CONNECTED});
        return server.accepted().empty() ? 0 : server.accepted().back();
    }

    bool SocketGone() const { return eng::Ref::liveCount() == m_baseline; }

    loopback::Server server;
    RecordingOwner owner;

private:
    std::unique_ptr<eng::test::EngineHarness> m_engine;
    size_t m_baseline = 0;
};

}  // namespace nettest
