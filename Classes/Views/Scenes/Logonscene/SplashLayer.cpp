/*
 * Shows a splash picture while a detached thread fills the process-wide path tables, then switches
 * to the logon scene. Entering the scene starts the worker and a poll on the engine's side; the
 * worker adds to an atomic counter after each step, and the poll replaces the scene once the
 * counter reaches the target. Layer and worker share a reference-counted LoadState, so the worker
 * never needs the layer itself. Separate mutexes guard the test hooks, the table filling and the
 * worker count.
 */
#include "Views/Scenes/Logonscene/SplashLayer.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "Common/AutoScreenSize.h"
#include "Common/GlobalUnits.h"
#include "Game/PathManager.h"
#include "Game/SceneTrace.h"
#include "Views/Scenes/Logonscene/LogonScene.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"

namespace {

constexpr const char* kTag = "splash";
constexpr const char* kSplashPicture = "image/splash/splash.jpg";
constexpr const char* kPathFolder = "path/";

// Guards g_testStep and g_threadStartError, which the setters write and the start code and the
// worker read.
std::mutex g_hookMutex;
// The tables are process-wide: a second splash (a relaunch) waits for the
// worker of the first instead of filling them at the same time.
std::mutex g_loadMutex;
// Workers started and not yet ended (counted from before their start).
std::mutex g_workersMutex;
std::condition_variable g_workersDone;
int g_workers = 0;

void WorkerEnded() {
    std::lock_guard<std::mutex> lock(g_workersMutex);
    --g_workers;
    g_workersDone.notify_all();
}
// Empty by default, which makes the worker run the real steps.
SplashLayer::LoadStep g_testStep;
int g_threadStartError = 0;

// Steps 1 to 6 build one scene kind each and step 7 loads the paths; any other number does
// nothing, though the worker still counts it as progress.
void RunRealStep(int step, float width, float height) {
    switch (step) {
        case 1:
            BuildSceneKind1Trace(width, height);
            break;
        case 2:
            BuildSceneKind2Trace(width, height);
            break;
        case 3:
            BuildSceneKind3Trace(width, height);
            break;
        case 4:
            BuildSceneKind4Trace(width, height);
            break;
        case 5:
            BuildSceneKind5Trace(width, height);
            break;
        case 6:
            BuildSceneKind6Trace(width, height);
            break;
        case 7:
            CPathManager::GetInstance()->InitialisePath(kPathFolder, width, height);
            break;
        default:
            break;
    }
}

}  // namespace

void SplashLayer::SetLoadStepForTest(LoadStep step) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_testStep = std::move(step);
}

void SplashLayer::SetThreadStartErrorForTest(int error) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_threadStartError = error;
}

void SplashLayer::WaitForLoading() {
    std::unique_lock<std::mutex> lock(g_workersMutex);
    // The predicate is checked before sleeping and after each wake-up, so this returns at once
    // with no worker running and ignores spurious wake-ups.
    g_workersDone.wait(lock, [] { return g_workers == 0; });
}

eng::Scene* SplashLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (scene == nullptr) {
        return nullptr;
    }
    SplashLayer* layer = SplashLayer::create();
    if (layer != nullptr) {
        scene->addChild(layer);
    }
    return scene;
}

SplashLayer* SplashLayer::create() {
    return eng::makeAutoreleased<SplashLayer>();
}

SplashLayer::SplashLayer() : m_pLoad(std::make_shared<LoadState>()) {}

bool SplashLayer::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    addChild(eng::LayerColor::create({255, 255, 255, 255}, win.width, win.height), 0);
    const CAutoScreenSize* screen = CAutoScreenSize::init();
    if (auto* picture = eng::Sprite::create(kSplashPicture)) {
        picture->setPosition({win.width / 2, win.height / 2});
        picture->setScaleX(static_cast<float>(screen->m_dOtherScale));
        picture->setScaleY(static_cast<float>(screen->m_dUniformScale));
        addChild(picture, 1);
    }
    scheduleUpdate();
    return true;
}

void SplashLayer::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    m_nLoadTarget = kLoadTarget;
    // Progress goes back to zero before the worker starts; resetting it afterwards could erase
    // steps already counted.
    m_pLoad->progress.store(0, std::memory_order_release);
    const int error = threadStart();
    if (error != 0) {
        ENG_LOGE(kTag, "the loading worker could not start (error %d)", error);
    }
    schedule(ENG_SCHEDULE(SplashLayer::TimeToLoginLayer), 0.f);
}

int SplashLayer::threadStart() {
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        if (g_threadStartError != 0) {
            return g_threadStartError;
        }
    }
    // The worker sizes its tables for the window as it is now.
    const eng::Size win = eng::Director::shared().getWinSize();
    // The size is written before pthread_create, which orders it ahead of the worker's reads, so
    // these fields need no lock.
    m_pLoad->width = win.width;
    m_pLoad->height = win.height;

    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error != 0) {
        return error;
    }
    error = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (error != 0) {
        pthread_attr_destroy(&attributes);
        return error;
    }
    // The thread takes a single raw pointer, so it gets its own heap-held shared_ptr. That
    // reference keeps LoadState alive if the layer is destroyed during loading.
    auto* held = new std::shared_ptr<LoadState>(m_pLoad);
    {
        std::lock_guard<std::mutex> lock(g_workersMutex);
        // Counting after the start would let a fast worker decrement first, and WaitForLoading
        // could see zero while one still runs.
        ++g_workers;
    }
    error = pthread_create(&m_hThread, &attributes, &SplashLayer::thread_funcation, held);
    pthread_attr_destroy(&attributes);
    // No thread took over the pointer or will report its end, so both are undone here.
    if (error != 0) {
        delete held;
        WorkerEnded();
    }
    return error;
}

void* SplashLayer::thread_funcation(void* state) {
    // Takes ownership of the pointer from threadStart and drops the worker's reference on return.
    std::unique_ptr<std::shared_ptr<LoadState>> held(static_cast<std::shared_ptr<LoadState>*>(state));
    LoadState& load = **held;
    LoadStep step;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        // The hook is copied so that g_hookMutex is not held during the long steps.
        step = g_testStep;
    }
    {
        std::lock_guard<std::mutex> loading(g_loadMutex);
        for (int i = 1; i <= kLoadSteps; ++i) {
            if (step) {
                step(i, load.width, load.height);
            } else {
                RunRealStep(i, load.width, load.height);
            }
            // The release add pairs with the acquire load in TimeToLoginLayer: once the poll sees
            // the count, it also sees the table writes made before it. After three steps the
            // counter holds three times kLoadStepValue.
            load.progress.fetch_add(kLoadStepValue, std::memory_order_release);
        }
    }
    WorkerEnded();
    return nullptr;
}

// Polls without blocking, so the splash keeps drawing while the worker runs.
void SplashLayer::TimeToLoginLayer(float) {
    if (m_pLoad->progress.load(std::memory_order_acquire) < m_nLoadTarget) {
        return;
    }
    g_GlobalUnits.m_bFromSplash = 1;
    // Stops the poll before the scene changes, so a later tick can't request a second logon scene.
    unschedule(ENG_SCHEDULE(SplashLayer::TimeToLoginLayer));
    if (eng::Scene* logon = LogonScene::scene()) {
        eng::Director::shared().replaceScene(logon);
    }
}
