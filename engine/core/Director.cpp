/*
 * Runs the frame steps and moves between scenes at one point of the frame. A request only fills
 * m_pendingScene; applyPendingScene later swaps the scenes at once or opens a fade, during which
 * m_outgoingScene and m_runningScene are both held until finishTransition closes it. Scene members
 * are mostly moved into locals before hooks run, so that a hook calling back finds the state
 * already updated. The mutex covers the task queue alone; the rest of the state has no lock.
 */
#include "engine/core/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/DrawContext.h"
#include "engine/services/Settings.h"

namespace eng {

Director& Director::shared() {
    // Never destroyed: nodes and caches may still be released by other
    // statics at exit.
    static Director* director = new Director();
    return *director;
}

Director::Director()
    : m_clock(std::make_unique<FixedStepClock>()),
      m_scheduler(std::make_unique<Scheduler>()),
      m_touchDispatcher(std::make_unique<TouchDispatcher>()),
      m_keypadDispatcher(std::make_unique<KeypadDispatcher>()) {
    // A new object starts with one reference. The member takes its own, so the first is given back
    // here and the manager's lifetime hangs on m_actionManager.
    auto* actions = new ActionManager();
    m_actionManager = actions;
    actions->release();
    m_scheduler->setFirstStep([this](float dt) { m_actionManager->update(dt); });
}

Director::~Director() = default;

Size Director::getWinSize() const {
    return m_view ? m_view->getFrameSize() : Size();
}

void Director::setAnimationInterval(double seconds) {
    // A fixed-step clock adds this value to its time on each frame: zero would freeze it and a
    // negative one would turn it back.
    if (seconds <= 0.0) {
        ENG_LOGW("director", "frame interval %f refused", seconds);
        return;
    }
    m_interval = seconds;
}

void Director::startAnimation() {
    // A call while the loop already runs must leave the clock alone, or a real clock would replace
    // its next measured dt by a plain interval.
    if (!m_animating) {
        m_clock->restart();
    }
    m_animating = true;
}

void Director::setClock(std::unique_ptr<Clock> clock) {
    m_clock = clock ? std::move(clock) : std::make_unique<FixedStepClock>();
}

// ---- Frame ----------------------------------------------------------------------

void Director::stepFrame() {
    if (m_ended) {
        return;
    }
    // Tested before m_animating, so that end() also takes effect on a stopped loop, and before the
    // tasks, so that none of them runs in the closing frame.
    if (m_endRequested) {
        doEnd();
        return;
    }
    if (!m_animating) {
        return;
    }
    m_dt = float(m_clock->nextFrameDelta(m_interval));
    ++m_frames;

    runTasks();
    m_scheduler->update(m_dt);

    // Switch point.
    stepTransition(m_dt);
    // The running fade was stepped first, so a fade opened here gets its first dt in the next
    // frame.
    applyPendingScene();

    if (m_drawer) {
        m_drawer(*this);
    }
    // After the drawer, so that autoreleased objects made by this frame's callbacks can still be
    // drawn.
    AutoreleasePool::shared().drain();
    Settings::flushPending();
}

void Director::post(std::function<void()> task) {
    if (!task) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_taskMutex);
    m_tasks.push_back(std::move(task));
}

size_t Director::pendingTaskCount() const {
    std::lock_guard<std::mutex> lock(m_taskMutex);
    return m_tasks.size();
}

void Director::runTasks() {
    // The queue is swapped out and run unlocked: a task may call post, which would otherwise lock
    // the same std::mutex twice on one thread.
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_taskMutex);
        tasks.swap(m_tasks);
    }
    // Tasks posted by these tasks wait for the next frame.
    for (auto& task : tasks) {
        task();
    }
}

// ---- Scenes ---------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (m_runningScene) {
        ENG_LOGW("director", "runWithScene while a scene runs: treated as a replacement");
    }
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ENG_LOGE("director", "replaceScene: no scene; the running scene stays");
        return;
    }
    // An earlier request of the same frame loses its reference here without its scene having been
    // entered.
    m_pendingScene = scene;
}

bool Director::isIncomingScene(const Node* root) const {
    // Node::addChild asks this to hold back a new child's finish hook; finishTransition then
    // delivers it together with the scene's own.
    return m_transition && root && m_transition->getInScene() == root;
}

// Leaves out onExitTransitionDidStart on purpose: a scene leaving through a fade had that hook
// when the fade began.
void Director::exitScene(Scene* scene) {
    if (!scene) {
        return;
    }
    Retained<Scene> hold(scene);
    if (scene->isRunning()) {
        scene->onExit();
    }
    scene->cleanup();
}

void Director::applyPendingScene() {
    if (!m_pendingScene) {
        return;
    }
    // Taken out of the member first, so that a scene requested by the hooks below is kept for the
    // next switch point.
    Retained<Scene> next = std::move(m_pendingScene);
    // A fade still under way is cut short. Its old scene leaves now, which frees m_outgoingScene
    // for the scene that is about to be replaced.
    if (m_transition) {
        finishTransition();
    }
    Scene* incoming = next.get();
    SceneFade* fade = next->asTransition();
    if (fade) {
        incoming = fade->getInScene();
    }
    // Otherwise the same scene would be exited, cleaned up and entered again, or stand on both
    // sides of a fade.
    if (incoming == m_runningScene.get()) {
        ENG_LOGW("director", "the running scene was asked to replace itself; ignored");
        return;
    }

    if (fade) {
        m_outgoingScene = std::move(m_runningScene);
        m_runningScene = incoming;
        m_transition = fade;
        // Touches begun on the old scene end here and dispatch stays off during the fade. Code
        // that drops m_transition without finishTransition has to switch it on again itself, as
        // doEnd and reset do.
        m_touchDispatcher->cancelAllTouches();
        m_touchDispatcher->setDispatchEvents(false);
        if (m_outgoingScene && m_outgoingScene->isRunning()) {
            Retained<Scene> out = m_outgoingScene;
            out->onExitTransitionDidStart();
        }
        incoming->onEnter();
        // A fade that counts as done before any dt closes in this same frame.
        if (fade->isDone()) {
            finishTransition();
        }
        return;
    }

    // Without a transition the old scene is gone before the new one enters.
    if (Retained<Scene> old = std::move(m_runningScene)) {
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
        }
        exitScene(old.get());
    }
    // Set before onEnter, so that hooks asking for the running scene get this one; the local
    // reference keeps it alive even if they cause the member to change.
    m_runningScene = incoming;
    Retained<Scene> hold(incoming);
    incoming->onEnter();
    if (incoming->isRunning() && !incoming->hasFinishedEntering()) {
        incoming->onEnterTransitionDidFinish();
    }
}

void Director::stepTransition(float dt) {
    if (!m_transition) {
        return;
    }
    m_transition->addElapsed(dt);
    if (m_transition->isDone()) {
        finishTransition();
    }
}

void Director::finishTransition() {
    // With the member cleared, isIncomingScene is false: a child added by the hooks below gets its
    // finish hook from addChild, and its m_enterFinished flag keeps the scene's own pass from
    // repeating it.
    Retained<SceneFade> fade = std::move(m_transition);
    if (Retained<Scene> out = std::move(m_outgoingScene)) {
        exitScene(out.get());
    }
    m_touchDispatcher->setDispatchEvents(true);
    Retained<Scene> in = m_runningScene;
    if (in && in->isRunning() && !in->hasFinishedEntering()) {
        in->onEnterTransitionDidFinish();
    }
}

void Director::setNotificationNode(Node* node) {
    m_notificationNode = node;
}

void Director::removeNotificationNode() {
    if (Retained<Node> note = std::move(m_notificationNode)) {
        if (note->isRunning()) {
            note->onExit();
        }
        note->cleanup();
    }
}

void Director::end() {
    m_endRequested = true;
}

void Director::doEnd() {
    // The pending scene and the fade are dropped without further hooks. The outgoing scene then
    // leaves before the running one, and only the latter still needs onExitTransitionDidStart.
    m_endRequested = false;
    m_pendingScene = nullptr;
    m_transition = nullptr;
    m_touchDispatcher->setDispatchEvents(true);
    if (Retained<Scene> out = std::move(m_outgoingScene)) {
        exitScene(out.get());
    }
    if (Retained<Scene> running = std::move(m_runningScene)) {
        if (running->isRunning()) {
            running->onExitTransitionDidStart();
        }
        exitScene(running.get());
    }
    m_ended = true;
    m_animating = false;
    // stepFrame returns early from now on and no longer reaches its own drain and flush, so
    // objects and settings left by the exit hooks are dealt with here.
    AutoreleasePool::shared().drain();
    Settings::flushPending();
}

// ---- Purge ----------------------------------------------------------------------

int Director::addPurgeListener(std::function<void()> listener) {
    const int id = m_nextPurgeId++;
    m_purgeListeners.emplace_back(id, std::move(listener));
    return id;
}

void Director::removePurgeListener(int id) {
    m_purgeListeners.erase(std::remove_if(m_purgeListeners.begin(), m_purgeListeners.end(),
                                          [id](const auto& entry) { return entry.first == id; }),
                           m_purgeListeners.end());
}

// Works on the list as it stood at the call: a listener removed by an earlier one is still called
// in this pass, and one added meanwhile is not.
void Director::purgeCachedData() {
    // A copy: a listener may remove itself.
    const auto listeners = m_purgeListeners;
    for (const auto& entry : listeners) {
        if (entry.second) {
            entry.second();
        }
    }
}

// ---- Drawing --------------------------------------------------------------------

void Director::drawScene(DrawContext& ctx) {
    const AffineTransform identity = AffineTransform::identity();
    if (m_transition) {
        // The two scenes are not blended. One is drawn, then covered by a frame-sized rectangle in
        // the fade colour. The outgoing scene is null when the fade started from no scene, and
        // then the cover stands alone.
        Scene* shown = m_transition->showsOutgoing() ? m_outgoingScene.get() : m_runningScene.get();
        if (shown) {
            shown->visit(ctx, identity);
        }
        const Size frame = ctx.frameSize();
        ctx.fillRect(Rect(Vec2(), frame), identity, Color4B(m_transition->getFadeColor(), 255),
                     m_transition->coverOpacity());
    } else if (m_runningScene) {
        m_runningScene->visit(ctx, identity);
    }
    if (m_notificationNode) {
        m_notificationNode->visit(ctx, identity);
    }
}

// ---- Reset ----------------------------------------------------------------------

void Director::reset() {
    m_pendingScene = nullptr;
    m_transition = nullptr;
    if (Retained<Scene> out = std::move(m_outgoingScene)) {
        exitScene(out.get());
    }
    if (Retained<Scene> running = std::move(m_runningScene)) {
        exitScene(running.get());
    }
    removeNotificationNode();
    // Cleared after the scenes have left, so that timers, actions and handlers added by their exit
    // hooks go too.
    m_scheduler->unscheduleAll();
    m_actionManager->removeAllActions();
    m_touchDispatcher->removeAllDelegates();
    m_touchDispatcher->cancelAllTouches();
    m_touchDispatcher->setDispatchEvents(true);
    m_keypadDispatcher->removeAllDelegates();
    {
        std::lock_guard<std::mutex> lock(m_taskMutex);
        m_tasks.clear();
    }
    Settings::flushPending();
    // A new clock starts at zero elapsed time, so equal frame steps give equal wall times after
    // each reset.
    m_clock = std::make_unique<FixedStepClock>();
    m_interval = kDefaultInterval;
    m_animating = true;
    m_endRequested = false;
    m_ended = false;
    m_frames = 0;
    m_dt = 0.f;
}

}  // namespace eng
