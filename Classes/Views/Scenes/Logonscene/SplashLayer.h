// SplashLayer: the first scene of the app. It shows the splash picture while
// one detached worker builds the fishing game's formation tables and loads
// the path files; the main thread polls the worker's progress every frame and
// goes on to the logon scene when it reaches 70.
#pragma once

#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

class SplashLayer : public eng::Layer {
public:
    // Seven steps of 10 each.
    static constexpr int kLoadSteps = 7;
    static constexpr int kLoadStepValue = 10;
    static constexpr int kLoadTarget = kLoadSteps * kLoadStepValue;

    // What the worker shares with the layer. Held by both, so that the
    // worker never writes into a layer that has gone.
    struct LoadState {
        std::atomic<int> progress{0};
        float width = 0.f;
        float height = 0.f;
    };

    // One step of the worker (1..7) for a window of width x height. Tests
    // put their own steps here; null puts back the real ones.
    using LoadStep = std::function<void(int step, float width, float height)>;
    static void SetLoadStepForTest(LoadStep step);
    // Tests make the thread start fail with this error code (0: start it).
    static void SetThreadStartErrorForTest(int error);

    // Returns once no loading worker runs: the tables may then be released
    // (process end) without a worker still filling them.
    static void WaitForLoading();

    static eng::Scene* scene();
    static SplashLayer* create();
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override {}

    // Starts the worker: 0, or the thread library's error code.
    int threadStart();
    // The worker's body (takes a heap-held reference to the load state).
    static void* thread_funcation(void* state);
    // The per-frame poll.
    void TimeToLoginLayer(float dt);

    int getLoadProgress() const { return m_pLoad->progress.load(std::memory_order_acquire); }
    int getLoadTarget() const { return m_nLoadTarget; }

    SplashLayer();

protected:
    ~SplashLayer() override = default;

private:
    pthread_t m_hThread{};
    std::shared_ptr<LoadState> m_pLoad;
    int m_nLoadTarget = kLoadTarget;
};
