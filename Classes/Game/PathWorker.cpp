/*
 * Builds fish paths on one background thread and hands them back by token. Queue appends a request
 * and wakes the thread; Run swaps the waiting list out, builds it without holding the lock, then
 * appends the results, which TakeFinished moves to the caller. The run flag, set by Start and
 * cleared by Stop, decides whether requests are built or come back dropped, so a last TakeFinished
 * after Stop still accounts for requests left waiting.
 */
#include "Game/PathWorker.h"

#include <pthread.h>
#include <time.h>

#include <chrono>

#include "engine/base/Log.h"

CPathWorker::~CPathWorker() {
    Stop();
}

bool CPathWorker::Start() {
    if (m_bStarted) {
        return true;
    }
    // Set before the thread exists: Run leaves its loop at the first check if the flag is still
    // false.
    m_bRun.store(true);
    const int rc = pthread_create(
        &m_thread, nullptr,
        [](void* self) -> void* {
            static_cast<CPathWorker*>(self)->Run();
            return nullptr;
        },
        this);
    if (rc != 0) {
        m_bRun.store(false);
        ENG_LOGE("GameManager", "CGameClient: createThread Failure");
        return false;
    }
    m_bStarted = true;
    return true;
}

void CPathWorker::Stop() {
    {
        // Changing the flag under the mutex keeps it from slipping between Run's test and its
        // sleep, where the wake-up would be lost and the join would hang.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bRun.store(false);
    }
    m_wake.notify_all();
    if (m_bStarted) {
        pthread_join(m_thread, nullptr);
        m_bStarted = false;
    }
}

void CPathWorker::Queue(const FishTraceInfo& info) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_Pending.push_back(info);
    }
    m_wake.notify_one();
}

void CPathWorker::TakeFinished(std::vector<FishTraceResult>& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bRun.load()) {
        // Nothing will build what is still waiting: it comes back dropped.
        for (const FishTraceInfo& info : m_Pending) {
            FishTraceResult dropped;
            dropped.token = info.token;
            dropped.dropped = true;
            m_Finished.push_back(std::move(dropped));
        }
        m_Pending.clear();
    }
    for (FishTraceResult& result : m_Finished) {
        out.push_back(std::move(result));
    }
    m_Finished.clear();
}

bool CPathWorker::WaitFinished(int ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_Finished.empty(); });
}

bool CPathWorker::WaitAllFinished(size_t count, int ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty m_Pending is not enough, since Run empties it before building; the count covers the
    // batch in work.
    return m_done.wait_for(lock, std::chrono::milliseconds(ms),
                           [this, count] { return m_Pending.empty() && m_Finished.size() >= count; });
}

bool CPathWorker::ThreadCpuSeconds(double* seconds) const {
    if (!m_bStarted) {
        return false;
    }
    clockid_t clock;
    if (pthread_getcpuclockid(m_thread, &clock) != 0) {
        return false;
    }
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) {
        return false;
    }
    *seconds = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    return true;
}

void CPathWorker::BuildTrace(const FishTraceInfo& info, std::vector<FPointAngle>& path) {
    path.clear();
    // Keeps the count within the five-point arrays: 7 becomes 5, -2 becomes 0.
    const int count = info.count < 0 ? 0 : (info.count > 5 ? 5 : info.count);
    if (info.bezier != 0) {
        MathAide::BuildBezier(info.x, info.y, count, path, info.speed);
    } else {
        MathAide::BuildLinear(info.x, info.y, count, path, info.speed);
    }
}

void CPathWorker::Run() {
    std::vector<FishTraceInfo> batch;
    std::vector<FishTraceResult> built;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_bRun.load() || !m_Pending.empty(); });
        m_nWakes.fetch_add(1);
        if (!m_bRun.load()) {
            break;
        }
        batch.swap(m_Pending);
        lock.unlock();
        built.clear();
        for (const FishTraceInfo& info : batch) {
            FishTraceResult result;
            result.token = info.token;
            // Both flags are read again for each entry, so a formation starting mid-batch drops
            // the rest of it.
            if (m_bRun.load() && !m_bFormation.load()) {
                BuildTrace(info, result.path);
            } else {
                result.dropped = true;
            }
            built.push_back(std::move(result));
        }
        // Must be empty before the next swap, or built requests would return to m_Pending.
        batch.clear();
        lock.lock();
        for (FishTraceResult& result : built) {
            m_Finished.push_back(std::move(result));
        }
        m_done.notify_all();
    }
}
