// The Director runs the frame loop and owns the running scene, the scheduler,
// the action manager and the input dispatchers.
//
// One frame (stepFrame), in this order:
//   1. loop stopped: nothing;
//   2. the main-thread task queue, in posting order;
//   3. the scheduler pass: action manager, per-frame updates, timers;
//   4. the switch point: a pending scene change is applied here;
//   5. drawing, when a drawer is set: running scene, then notification node;
//   6. the release pool is drained;
//   7. the settings changed in the frame are written (Settings::flushPending).
// Scene changes are only recorded by the callers, so the caller and the old
// scene survive their own callback; the last request of a frame wins.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/CoreConstants.h"
#include "engine/core/View.h"

namespace eng {

class ActionManager;
class DrawContext;
class KeypadDispatcher;
class Node;
class Scene;
class SceneFade;
class Scheduler;
class TouchDispatcher;

class Director {
public:
    static constexpr double kDefaultInterval = core::kDefaultFrameInterval;

    static Director& shared();

    // ---- View -------------------------------------------------------------
    void attachView(View* view) { m_view = view; }
    View* getView() const { return m_view; }
    bool hasView() const { return m_view != nullptr; }
    // The view's frame size (zero without a view).
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }

    // ---- Loop -------------------------------------------------------------
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_interval; }
    void stopAnimation() { m_animating = false; }
    // Restarts the loop; the first dt after it is one interval.
    void startAnimation();
    bool isAnimating() const { return m_animating; }

    // Takes ownership; null puts back a fixed step clock.
    void setClock(std::unique_ptr<Clock> clock);
    Clock& getClock() { return *m_clock; }
    WallTime getWallTime() const { return m_clock->wallTime(); }

    // One frame of the loop (see above). Does nothing after end().
    void stepFrame();
    uint64_t getTotalFrames() const { return m_frames; }
    // The dt of the current (or last) frame.
    float getDeltaTime() const { return m_dt; }

    // ---- Scenes -----------------------------------------------------------
    // Both only record the scene; it is shown at the next switch point.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return m_runningScene.get(); }
    // The scene waiting for the next switch point, or null.
    Scene* getPendingScene() const { return m_pendingScene.get(); }
    bool isTransitionRunning() const { return m_transition.get() != nullptr; }
    // True for the scene coming in through a transition that is still running.
    bool isIncomingScene(const Node* root) const;

    // Retained; drawn after the scene, kept across replacements. The Director
    // never calls its stage hooks.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return m_notificationNode.get(); }
    // Takes the notification node away for good: it exits (when running) and
    // its timers and actions, its children's too, end, so that the scheduler
    // and the action manager do not keep it alive.
    void removeNotificationNode();

    // Ends the loop at the next frame: the scene leaves and is released, the
    // loop stops for good.
    void end();
    bool isEndRequested() const { return m_endRequested; }
    bool hasEnded() const { return m_ended; }

    // Cached data (pictures, frames) is dropped by the listeners added here.
    int addPurgeListener(std::function<void()> listener);
    void removePurgeListener(int id);
    void purgeCachedData();

    // ---- Services ---------------------------------------------------------
    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    TouchDispatcher* getTouchDispatcher() const { return m_touchDispatcher.get(); }
    KeypadDispatcher* getKeypadDispatcher() const { return m_keypadDispatcher.get(); }

    // The thread that first used the Director.
    bool isMainThread() const { return std::this_thread::get_id() == m_mainThread; }

    // Runs a task on the main thread at step 2 of a coming frame. Any thread.
    void post(std::function<void()> task);
    size_t pendingTaskCount() const;

    // After the graphics context was re-created: nothing to reset here (the
    // software renderer keeps no context state).
    void resetGraphicsDefaults() {}

    // Step 5: called with the Director when set (a window or a capture).
    void setFrameDrawer(std::function<void(Director&)> drawer) { m_drawer = std::move(drawer); }
    // Draws the running scene (or the transition) and then the notification node.
    void drawScene(DrawContext& ctx);

    // Back to a fresh state: scenes and the notification node leave and are
    // released, every timer, action, handler and task goes, and the loop
    // restarts on a new fixed-step clock at the default interval. Purge
    // listeners and the frame drawer stay. For tests and the end of the
    // program.
    void reset();

private:
    Director();
    ~Director();

    void runTasks();
    void applyPendingScene();
    void stepTransition(float dt);
    void finishTransition();
    void exitScene(Scene* scene);
    void doEnd();

    std::thread::id m_mainThread = std::this_thread::get_id();
    View* m_view = nullptr;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Scheduler> m_scheduler;
    Retained<ActionManager> m_actionManager;
    std::unique_ptr<TouchDispatcher> m_touchDispatcher;
    std::unique_ptr<KeypadDispatcher> m_keypadDispatcher;

    double m_interval = kDefaultInterval;
    bool m_animating = true;
    bool m_endRequested = false;
    bool m_ended = false;
    uint64_t m_frames = 0;
    float m_dt = 0.f;

    Retained<Scene> m_runningScene;
    Retained<Scene> m_pendingScene;
    Retained<SceneFade> m_transition;  // running transition
    Retained<Scene> m_outgoingScene;   // the scene leaving through it
    Retained<Node> m_notificationNode;

    mutable std::mutex m_taskMutex;
    std::vector<std::function<void()>> m_tasks;

    std::vector<std::pair<int, std::function<void()>>> m_purgeListeners;
    int m_nextPurgeId = 1;
    std::function<void(Director&)> m_drawer;
};

}  // namespace eng
