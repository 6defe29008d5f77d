// ScriptPlayer: plays a small script of player steps against the running
// program, one step at a time on the main thread, so that the demo and the
// end-to-end runs drive the real client as a player would. One step a line;
// '#' starts a comment:
//
//   wait-scene NAME [SECONDS]   until the running scene holds a node of type NAME
//   wait-node SELECTOR [SECONDS] until the node exists and is visible
//   tap-node SELECTOR           touch down on the node's centre, up a frame later
//   tap X Y                     the same at a point (world coordinates)
//   key back|menu|enter|left|up|right|down
//   type TEXT                   to the edit box being edited (the rest of the line)
//   wait SECONDS
//   screenshot NAME             NAME.png in the screenshot folder
//   log TEXT                    prints the text
//   call NAME                   runs the action the program registered as NAME
//   wait-until NAME [SECONDS]   runs the action NAME each frame until it returns true
//   handler SELECTOR NAME       runs the operation NAME of the node (one the
//                               program registered for the node's type)
//   quit                        ends the run (also at the script's end)
//   recover [SECONDS]           nothing when reached in order; but a step that
//                               fails before it goes on here instead of ending
//                               the run, and the player first waits SECONDS
//                               (default 3) for the program to settle
//
// A SELECTOR is a node type name (looked for in the running scene, then under
// the Director's notification node), optionally followed by child tags:
// "LogonScene/24/20" is child 20 of child 24 of the first LogonScene.
// Waits default to 30 s; a wait that runs out (or any step that fails) ends
// the run with code 1, unless a recover step follows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {
class Node;
}

class ScriptPlayer : public eng::Ref {
public:
    static constexpr float kDefaultWaitSeconds = 30.f;
    static constexpr float kDefaultRecoverSeconds = 3.f;

    struct Step {
        std::string verb;
        std::vector<std::string> words;  // the words after the verb
        std::string rest;                // the line after the verb, as written
        int line = 0;
    };

    // Reads a script; false (with the line in `error`) for an unknown verb
    // or a step that lacks its words.
    static bool Parse(const std::string& text, std::vector<Step>* steps, std::string* error);

    ScriptPlayer(std::vector<Step> steps, std::string screenshotFolder);

    // Schedules the player on the Director; it reports how the run ended
    // through `finished` (0 done, 1 a step failed), or by default ends the
    // process through the platform's exit.
    void start();
    void setFinished(std::function<void(int code)> finished) { m_finished = std::move(finished); }
    bool isDone() const { return m_done; }
    size_t currentStep() const { return m_index; }
    // Failed steps that went on at a recover step.
    int recoveries() const { return m_recoveries; }

    // A node by selector in the running scene (null when absent).
    static eng::Node* FindNode(const std::string& selector);

    // An action for "call NAME": it returns false when it could not run,
    // which fails the step. A null action removes the name.
    using Action = std::function<bool()>;
    static void RegisterAction(const std::string& name, Action action);

    // An operation for "handler SELECTOR NAME" on a node of type `type`
    // (as the node dump names it); false fails the step. A null handler
    // removes it.
    using Handler = std::function<bool(eng::Node& node)>;
    static void RegisterHandler(const std::string& type, const std::string& name, Handler handler);

    void tick(float dt);

protected:
    ~ScriptPlayer() override = default;

private:
    // True when the step is over and the next one may start.
    bool runStep(const Step& step, float dt);
    void finish(int code);
    // A step failed: on at the next recover step, or the run ends.
    void fail(const Step& step, const std::string& why);
    void say(const Step& step, const std::string& text) const;

    std::vector<Step> m_steps;
    std::string m_screenshotFolder;
    size_t m_index = 0;
    float m_stepSeconds = 0.f;
    bool m_stepStarted = false;
    bool m_touchDown = false;
    float m_touchX = 0.f;
    float m_touchY = 0.f;
    bool m_done = false;
    bool m_recovering = false;
    int m_recoveries = 0;
    std::function<void(int)> m_finished;
};
