// CPathWorker: the thread that builds the paths of circle bursts off the main
// thread. It holds no engine node: requests are plain points and a token,
// results are plain paths under the same token; the main thread keeps the
// fish and places them. Requests and results sit in two queues under one
// mutex; the thread sleeps on a condition variable while there is nothing to
// do and ends when the worker is stopped (at the latest when its owner goes).
#pragma once

#include <pthread.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Game/MathAide.h"

struct FishTraceInfo {
    float x[5] = {};
    float y[5] = {};
    int count = 0;
    int bezier = 0;
    float speed = 0.f;
    uint32_t token = 0;  // names the fish the main thread keeps
};

struct FishTraceResult {
    uint32_t token = 0;
    bool dropped = false;  // not built: a formation or the stop came first
    std::vector<FPointAngle> path;
};

class CPathWorker {
public:
    CPathWorker() = default;
    ~CPathWorker();
    CPathWorker(const CPathWorker&) = delete;
    CPathWorker& operator=(const CPathWorker&) = delete;

    // Starts the thread; false (logged) when it cannot be created.
    bool Start();
    // Clears the run flag, wakes the thread and waits for it to end; the
    // entries it had not built come back as dropped.
    void Stop();
    bool IsRunning() const { return m_bRun.load(); }
    // While set, entries are dropped instead of built.
    void SetFormation(bool on) { m_bFormation.store(on); }
    bool IsFormation() const { return m_bFormation.load(); }

    void Queue(const FishTraceInfo& info);
    // Moves every finished (or dropped) entry out.
    void TakeFinished(std::vector<FishTraceResult>& out);
    // Waits up to `ms` for a finished entry (tests).
    bool WaitFinished(int ms);
    // Waits up to `ms` until `count` entries are finished and none is
    // queued (tests).
    bool WaitAllFinished(size_t count, int ms);
    // CPU seconds the thread has used; false when it does not run.
    bool ThreadCpuSeconds(double* seconds) const;
    // Number of times the thread woke up (tests and the benchmark).
    uint64_t WakeCount() const { return m_nWakes.load(); }

    // The path of one request: a Bezier curve or straight lines through its points.
    static void BuildTrace(const FishTraceInfo& info, std::vector<FPointAngle>& path);

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<FishTraceInfo> m_Pending;     // guarded by m_mutex
    std::vector<FishTraceResult> m_Finished;  // guarded by m_mutex
    std::atomic<bool> m_bRun{false};
    std::atomic<bool> m_bFormation{false};
    std::atomic<uint64_t> m_nWakes{0};
    pthread_t m_thread{};
    bool m_bStarted = false;  // main thread only
};
