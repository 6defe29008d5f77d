// Enciphers and deciphers packets of several sizes as the client socket
// does, and in the same iteration copies the same buffers with memcpy as the
// floor. The counters give both throughputs and their ratio (cipher time
// over copy time). Deciphering runs on frames the servers' side enciphered,
// so the chains stay valid and the output is checked once per run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GlobalDef/Packet.h"
#include "Network/SocketCipher.h"
#include "servers/base/ServerCipher.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kRoom = SOCKET_BUFFER + SOCKET_KEY_SIZE + SOCKET_CIPHER_SPARE;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void SetCounters(benchmark::State& state, double bytes, double cipherSeconds, double copySeconds) {
    state.counters["cipher_MBps"] = bytes / cipherSeconds / 1e6;
    state.counters["memcpy_MBps"] = bytes / copySeconds / 1e6;
    state.counters["ratio"] = cipherSeconds / copySeconds;
}

void BM_Encipher(benchmark::State& state) {
    const size_t dataSize = size_t(state.range(0));
    const uint32_t length = uint32_t(SOCKET_HEAD_SIZE + dataSize);
    std::vector<uint8_t> plain(kRoom), work(kRoom), copy(kRoom);
    for (size_t i = 0; i < plain.size(); ++i) {
        plain[i] = uint8_t(i * 31);
    }
    CSocketCipher cipher;
    // The first packet carries the key; measure the steady state.
    std::memcpy(work.data(), plain.data(), length);
    cipher.EncryptBuffer(work.data(), length, work.size());

    double cipherSeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        std::memcpy(work.data(), plain.data(), length);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(cipher.EncryptBuffer(work.data(), length, work.size()));
        const auto t1 = Clock::now();
        std::memcpy(copy.data(), plain.data(), length);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        cipherSeconds += Seconds(t0, t1);
        copySeconds += Seconds(t1, t2);
    }
    SetCounters(state, double(length) * double(state.iterations()), cipherSeconds, copySeconds);
}

void BM_Decipher(benchmark::State& state) {
    const size_t dataSize = size_t(state.range(0));
    std::vector<uint8_t> data(dataSize);
    for (size_t i = 0; i < dataSize; ++i) {
        data[i] = uint8_t(i * 7);
    }
    // A client that never wrote deciphers from a key of 0, so the servers'
    // side starts there too.
    loopback::ServerCipher server;
    server.acceptKey(0);
    CSocketCipher client;
    std::vector<uint8_t> work(kRoom), copy(kRoom);

    double cipherSeconds = 0;
    double copySeconds = 0;
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<uint8_t> frame = server.encipher(2, 3, data.data(), data.size());
        std::memcpy(work.data(), frame.data(), frame.size());
        state.ResumeTiming();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(client.CrevasseBuffer(work.data(), uint32_t(frame.size()), work.size()));
        const auto t1 = Clock::now();
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        cipherSeconds += Seconds(t0, t1);
        copySeconds += Seconds(t1, t2);
        if (!checked) {
            checked = true;
            if (std::memcmp(work.data() + SOCKET_HEAD_SIZE, data.data(), dataSize) != 0) {
                state.SkipWithError("deciphered bytes differ");
                return;
            }
        }
    }
    SetCounters(state, double(SOCKET_HEAD_SIZE + dataSize) * double(state.iterations()), cipherSeconds,
                copySeconds);
}

}  // namespace

BENCHMARK(BM_Encipher)->Arg(0)->Arg(64)->Arg(1024)->Arg(SOCKET_PACKET);
BENCHMARK(BM_Decipher)->Arg(0)->Arg(64)->Arg(1024)->Arg(SOCKET_PACKET);

BENCHMARK_MAIN();
