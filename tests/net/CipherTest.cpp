// The client's cipher against the servers' own implementation of the same
// steps, in both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GlobalDef/CipherTables.h"
#include "GlobalDef/Packet.h"
#include "Network/SocketCipher.h"
#include "servers/base/ServerCipher.h"

namespace {

// Room for the largest frame, the key that the first packet adds, and the padding the cipher
// writes behind the data while it works.
constexpr size_t kRoom = SOCKET_BUFFER + SOCKET_KEY_SIZE + SOCKET_CIPHER_SPARE;

// Multiplying by 7 alone would repeat every 256 bytes, so i >> 8 is added to tell the blocks
// apart. With seed 0, byte 0 is 0 and byte 256 is 1792 + 1, which is 1 in eight bits. Data shifted
// by a whole block is therefore noticed.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = uint8_t(seed + i * 7 + (i >> 8));
    }
    return data;
}

uint32_t g_fakeTime = 0;
// Moves on by one at each call, so keys made one after another start from different times without
// any real waiting.
uint32_t FakeClock() {
    return g_fakeTime++;
}

// Client → wire bytes, as the socket builds them.
std::vector<uint8_t> ClientEncipher(CSocketCipher& cipher, uint16_t main, uint16_t sub,
                                    const std::vector<uint8_t>& data) {
    // The filler is not zero, so a cipher that counts on clean bytes behind the data would give a
    // wrong result.
    std::vector<uint8_t> buffer(kRoom, 0xEE);
    // Main and sub commands go low byte first into bytes 4 to 7. Bytes 0 to 3 are left to the
    // cipher, which fills in the kind, the check byte and the length.
    buffer[4] = uint8_t(main);
    buffer[5] = uint8_t(main >> 8);
    buffer[6] = uint8_t(sub);
    buffer[7] = uint8_t(sub >> 8);
    if (!data.empty()) {
        std::memcpy(buffer.data() + 8, data.data(), data.size());
    }
    // Works in place and returns the length to send: 4 more than given for a connection's first
    // packet, 0 for a refused one, which leaves the result empty.
    const uint32_t sent = cipher.EncryptBuffer(buffer.data(), uint32_t(8 + data.size()), buffer.size());
    buffer.resize(sent);
    return buffer;
}

// Wire bytes → plain packet, as the socket reads them.
std::vector<uint8_t> ClientDecipher(CSocketCipher& cipher, const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> buffer(kRoom, 0xEE);
    std::memcpy(buffer.data(), frame.data(), frame.size());
    // The capacity is passed apart from the frame's length, because the last word may need padding
    // behind the frame. A fatal assertion is not possible here, since those work only in functions
    // returning void.
    EXPECT_EQ(cipher.CrevasseBuffer(buffer.data(), uint32_t(frame.size()), buffer.size()), frame.size());
    buffer.resize(frame.size());
    return buffer;
}

class CipherTest : public ::testing::Test {
protected:
    // The clock is static and shared by every cipher object, so TearDown has to withdraw it again.
    void SetUp() override { CSocketCipher::SetClock(&FakeClock); }
    void TearDown() override { CSocketCipher::SetClock(nullptr); }
};

// No value may occur twice among the 256 entries, or two plain bytes would become the same wire
// byte and could not be told apart. The two lookups then show that each table undoes the other.
TEST(CipherTables, MapsArePermutationsAndInverse) {
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i) {
        EXPECT_FALSE(seen[CIPHER_SEND_BYTE_MAP[i]]) << "value repeated at " << i;
        seen[CIPHER_SEND_BYTE_MAP[i]] = true;
        EXPECT_EQ(CIPHER_RECV_BYTE_MAP[CIPHER_SEND_BYTE_MAP[i]], i);
        EXPECT_EQ(CIPHER_SEND_BYTE_MAP[CIPHER_RECV_BYTE_MAP[i]], i);
    }
}

// A run of packets of the given data sizes on one connection, both ways.
struct ChainCase {
    const char* name;
    // Bytes of data in each packet, without the 8-byte header.
    std::vector<size_t> sizes;
};

class CipherChainTest : public CipherTest, public ::testing::WithParamInterface<ChainCase> {};

// One cipher object on each side lives through the whole run. Keys and rounds carry over from
// packet to packet, so a mistake in one packet also spoils those after it.
TEST_P(CipherChainTest, ClientToServer) {
    CSocketCipher client;
    loopback::ServerCipher server;
    const auto& sizes = GetParam().sizes;
    for (size_t n = 0; n < sizes.size(); ++n) {
        const std::vector<uint8_t> data = Pattern(sizes[n], uint8_t(n * 31));
        const std::vector<uint8_t> frame = ClientEncipher(client, uint16_t(100 + n), uint16_t(7 * n), data);
        const size_t plainLength = 8 + sizes[n];
        // Only the first packet grows, by the 4-byte key. The length in its header counts these
        // bytes too.
        ASSERT_EQ(frame.size(), n == 0 ? plainLength + 4 : plainLength) << "packet " << n;
        EXPECT_EQ(frame[0], SOCKET_KIND);
        EXPECT_EQ(size_t(frame[2] | (frame[3] << 8)), frame.size());

        loopback::Packet packet;
        ASSERT_TRUE(server.decipher(frame.data(), frame.size(), packet)) << "packet " << n;
        EXPECT_EQ(packet.carriedKey, n == 0);
        EXPECT_TRUE(packet.checkOk) << "packet " << n;
        EXPECT_EQ(packet.main, 100 + n);
        EXPECT_EQ(packet.sub, 7 * n);
        EXPECT_EQ(packet.data, data) << "packet " << n;
    }
}

TEST_P(CipherChainTest, ServerToClient) {
    CSocketCipher client;
    loopback::ServerCipher server;
    // The client always writes first: its key seeds both chains.
    loopback::Packet first;
    const std::vector<uint8_t> hello = ClientEncipher(client, 1, 1, {});
    ASSERT_TRUE(server.decipher(hello.data(), hello.size(), first));
    // If the two keys differed here, every later reply would decipher to garbage.
    ASSERT_EQ(server.startingKey(), client.GetRecvXorKey());

    const auto& sizes = GetParam().sizes;
    for (size_t n = 0; n < sizes.size(); ++n) {
        const std::vector<uint8_t> data = Pattern(sizes[n], uint8_t(200 + n));
        const std::vector<uint8_t> frame =
            server.encipher(uint16_t(3 + n), uint16_t(900 + n), data.data(), data.size());
        ASSERT_EQ(frame.size(), 8 + sizes[n]);
        const std::vector<uint8_t> plain = ClientDecipher(client, frame);
        EXPECT_EQ(plain[4] | (plain[5] << 8), 3 + n);
        EXPECT_EQ(plain[6] | (plain[7] << 8), 900 + n);
        EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 8, plain.end()), data) << "packet " << n;
        // The check byte is chosen so that it and all plain bytes from byte 4 on add up to 0 in
        // eight bits. If the plain bytes sum to 0x30, it is 0xD0.
        uint8_t sum = frame[1];
        for (size_t i = 4; i < plain.size(); ++i) {
            sum = uint8_t(sum + plain[i]);
        }
        EXPECT_EQ(sum, 0) << "check byte of packet " << n;
    }
}

// Frames are ciphered in words of 4 bytes, so sizes are picked by what is left over. In
// "PadThenWhole" a frame of 9 bytes is followed by one of 8, which shows that the key moves on
// properly after a padded word.
INSTANTIATE_TEST_SUITE_P(Sizes, CipherChainTest,
                         ::testing::Values(ChainCase{"Empty", {0, 0, 0}},
                                           // 9, 10, 11 bytes: pads of 3, 2, 1 that are never sent.
                                           ChainCase{"Pads", {1, 2, 3, 4, 5}},
                                           ChainCase{"PadThenWhole", {1, 0, 5, 1}},
                                           ChainCase{"Largest", {SOCKET_PACKET, 1, SOCKET_PACKET}},
                                           ChainCase{"Mixed", {300, 17, 4096, 2, 8191}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CipherTest, FirstEmptyPacketCarriesKeyIn12Bytes) {
    CSocketCipher client;
    const std::vector<uint8_t> frame = ClientEncipher(client, 0x1234, 0x5678, {});
    ASSERT_EQ(frame.size(), 12u);
    EXPECT_EQ(frame[2] | (frame[3] << 8), 12);
    // The key follows the header, low byte first. The top byte is widened to unsigned before the
    // shift, as a plain int would run into its sign bit.
    const uint32_t key = frame[8] | (frame[9] << 8) | (frame[10] << 16) | (uint32_t(frame[11]) << 24);
    EXPECT_EQ(key, client.GetRecvXorKey());
    EXPECT_EQ(key, CSocketCipher::MakeStartingKey(0, 1));
    EXPECT_EQ(client.GetSendPacketCount(), 1u);
}

TEST_F(CipherTest, SizeLimits) {
    CSocketCipher client;
    std::vector<uint8_t> buffer(kRoom + 1, 0);
    EXPECT_EQ(client.EncryptBuffer(buffer.data(), 8 + SOCKET_PACKET + 1, buffer.size()), 0u);
    EXPECT_EQ(client.EncryptBuffer(buffer.data(), 7, buffer.size()), 0u);
    // A buffer without room for the key and the padding is refused too.
    EXPECT_EQ(client.EncryptBuffer(buffer.data(), 9, 9 + 4), 0u);
    EXPECT_EQ(client.GetSendPacketCount(), 0u) << "refused packets leave the state alone";
    // The refused calls have not used up the first packet, so the key's 4 bytes are still added
    // here.
    EXPECT_EQ(client.EncryptBuffer(buffer.data(), 8 + SOCKET_PACKET, buffer.size()), 8 + SOCKET_PACKET + 4);
    EXPECT_EQ(client.CrevasseBuffer(buffer.data(), 7, buffer.size()), 0u);
    // Nine bytes fill up to 12 while being deciphered, and 11 are one too few.
    EXPECT_EQ(client.CrevasseBuffer(buffer.data(), 9, 9 + 2), 0u);

    loopback::ServerCipher server;
    loopback::Packet packet;
    CSocketCipher fresh;
    const std::vector<uint8_t> hello = ClientEncipher(fresh, 1, 1, {});
    ASSERT_TRUE(server.decipher(hello.data(), hello.size(), packet));
    const std::vector<uint8_t> big(SOCKET_PACKET + 1, 1);
    EXPECT_TRUE(server.encipher(1, 1, big.data(), big.size()).empty());
    EXPECT_EQ(server.encipher(1, 1, big.data(), SOCKET_PACKET).size(), SOCKET_BUFFER);
}

TEST_F(CipherTest, NewConnectionsGetNewKeysAndFreshCounters) {
    CSocketCipher first;
    ClientEncipher(first, 1, 1, Pattern(5, 1));
    ClientEncipher(first, 1, 2, Pattern(3, 1));
    EXPECT_NE(first.GetSendRound(), 0);

    CSocketCipher second;
    EXPECT_EQ(second.GetSendRound(), 0);
    EXPECT_EQ(second.GetRecvRound(), 0);
    EXPECT_EQ(second.GetSendPacketCount(), 0u);
    // A cipher makes its key with its first packet, so the second one has to send before the two
    // keys can be compared.
    ClientEncipher(second, 1, 1, Pattern(5, 1));
    EXPECT_NE(first.GetRecvXorKey(), second.GetRecvXorKey()) << "the clock moved, so the key must too";
}

TEST_F(CipherTest, PacketBeforeFirstSendUsesKeyZero) {
    // The receive key starts at 0 until the client's first packet: the first
    // word deciphers as it stands, the second with the key moved on from it.
    CSocketCipher client;
    // The length 10 leaves six bytes after the first four: one whole word and half of a second.
    const std::vector<uint8_t> frame = {SOCKET_KIND, 0, 10, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    const std::vector<uint8_t> plain = ClientDecipher(client, frame);

    // The next key is made from the word as it came off the wire, read low byte first.
    const uint32_t key1 = CSocketCipher::NextKey(0x40302010u);
    const uint8_t afterWords[6] = {0x10, 0x20, 0x30, 0x40, uint8_t(0x50 ^ key1), uint8_t(0x60 ^ (key1 >> 8))};
    // After the key, each byte goes through the receive table and then loses the round, which
    // grows by a fixed step per byte and wraps at 256.
    uint8_t round = 0;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(plain[4 + i], uint8_t(CIPHER_RECV_BYTE_MAP[afterWords[i]] - round)) << "byte " << 4 + i;
        round = uint8_t(round + CIPHER_BYTE_STEP);
    }
    // The two bytes that never arrive are filled with the key's own upper half, which is what zero
    // padding looks like once ciphered. That way the receiver's key moves on just as the sender's
    // did.
    EXPECT_EQ(client.GetRecvXorKey(), CSocketCipher::NextKey(0x6050u | (key1 & 0xFFFF0000u)));
    EXPECT_EQ(client.GetRecvRound(), round);
}

}  // namespace
