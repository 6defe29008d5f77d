/*
 * Turns a text script into steps and plays them from a per-frame tick. Parsing checks verbs and
 * word counts up front, so that running a step can index its words directly. The tick keeps the
 * current step and the seconds spent on it, and calls the step again on later frames until it
 * reports that it is over. A failure moves the position to the next recover step or ends the run.
 * Actions and handlers live in two process-wide tables shared by all players.
 */
#include "Platform/ScriptPlayer.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/NodeDump.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Screenshot.h"
#include "engine/widgets/TextInput.h"
#include "platform/HostEntries.h"

namespace {

constexpr const char* kTag = "script";
constexpr int kTouchId = 0;

// minWords counts the words a verb cannot do without; optional ones, such as a wait limit, are not
// counted.
struct VerbSpec {
    const char* verb;
    size_t minWords;
};
// Keep this table in step with runStep. A verb missing here is refused by Parse; one listed here
// without a branch there counts as done at once.
constexpr VerbSpec kVerbs[] = {
    {"wait-scene", 1}, {"wait-node", 1}, {"tap-node", 1},   {"tap", 2},     {"key", 1},
    {"type", 1},       {"wait", 1},      {"screenshot", 1}, {"log", 0},     {"quit", 0},
    {"call", 1},       {"handler", 2},   {"wait-until", 1}, {"recover", 0},
};

// A function-local static is built at first use, so registering works however early in the
// start-up it happens.
std::map<std::string, ScriptPlayer::Action>& Actions() {
    static std::map<std::string, ScriptPlayer::Action> actions;
    return actions;
}

std::map<std::string, ScriptPlayer::Handler>& Handlers() {
    static std::map<std::string, ScriptPlayer::Handler> handlers;
    return handlers;
}

// For example "CBangzhu" and "onClickClose" give "CBangzhu::onClickClose".
std::string HandlerKey(const std::string& type, const std::string& name) {
    return type + "::" + name;
}

bool ParseSeconds(const std::string& text, float* seconds) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // The whole word must be a number, so "3s" is refused. Writing the test as !(value >= 0) turns
    // away NaN as well as negatives. On failure *seconds keeps its old value, which WaitLimit
    // relies on for its default.
    if (end == text.c_str() || *end != '\0' || !(value >= 0.f)) {
        return false;
    }
    *seconds = value;
    return true;
}

// `index` is where the optional seconds stand among the words: 1 in "wait-node SELECTOR SECONDS",
// where word 0 is the selector.
float WaitLimit(const ScriptPlayer::Step& step, size_t index) {
    float seconds = ScriptPlayer::kDefaultWaitSeconds;
    if (step.words.size() > index) {
        ParseSeconds(step.words[index], &seconds);
    }
    return seconds;
}

// Depth first, the node itself before its children, so with several nodes of one type the first in
// child order wins.
eng::Node* FindByType(eng::Node* root, const std::string& type) {
    if (root == nullptr) {
        return nullptr;
    }
    if (eng::nodeTypeName(root) == type) {
        return root;
    }
    for (eng::Node* child : root->getChildren()) {
        if (eng::Node* found = FindByType(child, type)) {
            return found;
        }
    }
    return nullptr;
}

// A node shows only if its ancestors do too, hence the walk up to the root. Null counts as
// visible, so callers test for null first.
bool VisibleOnStage(const eng::Node* node) {
    for (const eng::Node* n = node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

bool KeyFor(const std::string& name, eng::KeypadKey* key) {
    const struct {
        const char* name;
        eng::KeypadKey key;
    } keys[] = {
        {"back", eng::KeypadKey::Back}, {"menu", eng::KeypadKey::Menu}, {"enter", eng::KeypadKey::Enter},
        {"left", eng::KeypadKey::Left}, {"up", eng::KeypadKey::Up},     {"right", eng::KeypadKey::Right},
        {"down", eng::KeypadKey::Down},
    };
    for (const auto& k : keys) {
        if (name == k.name) {
            *key = k.key;
            return true;
        }
    }
    return false;
}

// A screenshot name: letters, digits, '-', '_' and '.', no leading dot, so
// that a script cannot write outside its folder.
bool SafeName(const std::string& name) {
    // The leading-dot test also turns away ".."; a name such as "a/b" fails below at the slash.
    if (name.empty() || name[0] == '.') {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

// `steps` is emptied first; after a failure it holds the steps read before the bad line. `error`
// may be null.
bool ScriptPlayer::Parse(const std::string& text, std::vector<Step>* steps, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    steps->clear();
    while (std::getline(in, line)) {
        ++number;
        // The cut is made at the first '#' wherever it stands, so the text of type and log cannot
        // contain one: "type a#b" types "a".
        const size_t hash = line.find('#');
        const std::string body = hash == std::string::npos ? line : line.substr(0, hash);
        std::istringstream words(body);
        Step step;
        step.line = number;
        // Blank and comment lines make no step but have been counted, so reported line numbers
        // match the script.
        if (!(words >> step.verb)) {
            continue;
        }
        std::string word;
        while (words >> word) {
            step.words.push_back(word);
        }
        // The verb is the first word, so its first occurrence is the right one. With "  type  a b
        // \r" the verb is found at 2, `at` is 6 and the rest, once trimmed, is "a b". Spaces
        // inside the text stay, unlike in `words`.
        const size_t at = body.find(step.verb) + step.verb.size();
        step.rest = body.substr(at);
        const size_t first = step.rest.find_first_not_of(" \t");
        step.rest = first == std::string::npos ? std::string() : step.rest.substr(first);
        while (!step.rest.empty() &&
               (step.rest.back() == ' ' || step.rest.back() == '\t' || step.rest.back() == '\r')) {
            step.rest.pop_back();
        }
        bool known = false;
        for (const VerbSpec& spec : kVerbs) {
            if (step.verb == spec.verb) {
                // A known verb with too few words is refused just like an unknown one.
                known = step.words.size() >= spec.minWords;
                break;
            }
        }
        // These two only receive the results of the checks; runStep converts the words again when
        // the step runs.
        eng::KeypadKey key;
        float seconds = 0.f;
        if (known && step.verb == "key") {
            known = KeyFor(step.words[0], &key);
        } else if (known && step.verb == "wait") {
            known = ParseSeconds(step.words[0], &seconds);
        } else if (known && step.verb == "recover" && !step.words.empty()) {
            known = ParseSeconds(step.words[0], &seconds);
        } else if (known && step.verb == "screenshot") {
            known = SafeName(step.words[0]);
        }
        if (!known) {
            if (error != nullptr) {
                *error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            }
            return false;
        }
        steps->push_back(std::move(step));
    }
    return true;
}

ScriptPlayer::ScriptPlayer(std::vector<Step> steps, std::string screenshotFolder)
    : m_steps(std::move(steps)), m_screenshotFolder(std::move(screenshotFolder)) {}

void ScriptPlayer::start() {
    eng::Director::shared().getScheduler()->schedule(ENG_SCHEDULE(ScriptPlayer::tick), this, 0.f, false);
}

// An empty selector gives no parts and so null. A part after the first must be a whole decimal
// number: "LogonScene/ok" and "LogonScene//3" both give null. Tags are looked up among direct
// children, one level for each part.
eng::Node* ScriptPlayer::FindNode(const std::string& selector) {
    std::vector<std::string> parts;
    std::stringstream in(selector);
    std::string part;
    while (std::getline(in, part, '/')) {
        parts.push_back(part);
    }
    if (parts.empty()) {
        return nullptr;
    }
    eng::Node* node = FindByType(eng::Director::shared().getRunningScene(), parts[0]);
    if (node == nullptr) {
        // The node floating over every scene (the chat host and its children).
        node = FindByType(eng::Director::shared().getNotificationNode(), parts[0]);
    }
    for (size_t i = 1; i < parts.size() && node != nullptr; ++i) {
        char* end = nullptr;
        const long tag = std::strtol(parts[i].c_str(), &end, 10);
        if (end == parts[i].c_str() || *end != '\0') {
            return nullptr;
        }
        node = node->getChildByTag(static_cast<int>(tag));
    }
    return node;
}

void ScriptPlayer::RegisterAction(const std::string& name, Action action) {
    if (action) {
        Actions()[name] = std::move(action);
    } else {
        Actions().erase(name);
    }
}

void ScriptPlayer::RegisterHandler(const std::string& type, const std::string& name, Handler handler) {
    if (handler) {
        Handlers()[HandlerKey(type, name)] = std::move(handler);
    } else {
        Handlers().erase(HandlerKey(type, name));
    }
}

// Must run while m_index still points at `step`, since the number printed comes from it. The flush
// lets whoever reads the output see the line at once.
void ScriptPlayer::say(const Step& step, const std::string& text) const {
    std::printf("script: step %zu (line %d): %s\n", m_index + 1, step.line, text.c_str());
    std::fflush(stdout);
    ENG_LOGI(kTag, "step %zu: %s", m_index + 1, text.c_str());
}

void ScriptPlayer::tick(float dt) {
    while (!m_done) {
        // Running off the end is success, so an empty script ends with code 0 on its first tick.
        if (m_index >= m_steps.size()) {
            finish(0);
            return;
        }
        const Step& step = m_steps[m_index];
        // The first pass sets the clock to 0 and later passes add dt. With frames of 0.25 s, "wait
        // 1" sees 0, 0.25, 0.5, 0.75 and 1.0, and ends on the fifth tick.
        if (!m_stepStarted) {
            m_stepStarted = true;
            m_stepSeconds = 0.f;
            say(step, step.verb + (step.rest.empty() ? "" : " " + step.rest));
        } else {
            m_stepSeconds += dt;
        }
        if (!runStep(step, dt)) {
            return;  // goes on next frame
        }
        // Set by quit or by a failure with no recover step ahead; the position then stays on that
        // step.
        if (m_done) {
            return;
        }
        // After a failure with a recover step ahead, fail() has set m_index one short of it, so
        // this increment lands on it.
        ++m_index;
        m_stepStarted = false;
        // Instant steps chain in one frame; a step that waited gives up the frame.
        if (step.verb != "log" && step.verb != "key" && step.verb != "type") {
            return;
        }
    }
}

// Expects a step that Parse accepted, as words are indexed unchecked. True means over, not
// successful: a failed step returns true as well, after fail() has set where to go.
bool ScriptPlayer::runStep(const Step& step, float) {
    eng::Director& director = eng::Director::shared();
    const std::string& verb = step.verb;
    if (verb == "wait-scene" || verb == "wait-node") {
        // wait-scene searches the running scene alone and ignores visibility; wait-node takes a
        // full selector and needs the node shown. Neither succeeds during a scene transition.
        eng::Node* node = verb == "wait-scene" ? FindByType(director.getRunningScene(), step.words[0])
                                               : FindNode(step.words[0]);
        if (node != nullptr && (verb == "wait-scene" || VisibleOnStage(node)) &&
            !director.isTransitionRunning()) {
            return true;
        }
        // Tested after the node, so one that appears on the very frame the limit runs out still
        // counts.
        if (m_stepSeconds > WaitLimit(step, 1)) {
            fail(step, "timed out waiting for " + step.words[0]);
            return true;
        }
        return false;
    }
    if (verb == "tap-node" || verb == "tap") {
        eng::TouchDispatcher* touches = director.getTouchDispatcher();
        // A tap takes two calls: the first sends touch down and returns false, the next frame's
        // sends touch up. The point is kept in members, so the touch ends where it began even if
        // the node has moved or gone.
        if (!m_touchDown) {
            if (verb == "tap") {
                m_touchX = std::strtof(step.words[0].c_str(), nullptr);
                m_touchY = std::strtof(step.words[1].c_str(), nullptr);
            } else {
                eng::Node* node = FindNode(step.words[0]);
                if (node == nullptr) {
                    fail(step, "no node " + step.words[0]);
                    return true;
                }
                const eng::Size size = node->getContentSize();
                // The centre is taken in the node's own space and then converted: a 200 x 80 node
                // gives (100, 40) before the conversion.
                const eng::Vec2 centre = node->convertToWorldSpace({size.width / 2, size.height / 2});
                m_touchX = centre.x;
                m_touchY = centre.y;
            }
            touches->touchBegan(kTouchId, {m_touchX, m_touchY});
            m_touchDown = true;
            return false;
        }
        touches->touchEnded(kTouchId, {m_touchX, m_touchY});
        m_touchDown = false;
        return true;
    }
    if (verb == "key") {
        eng::KeypadKey key = eng::KeypadKey::Back;
        // The result can be ignored because Parse has already accepted the key name.
        KeyFor(step.words[0], &key);
        director.getKeypadDispatcher()->dispatchKey(key);
        return true;
    }
    if (verb == "type") {
        eng::TextInput::shared().insertText(step.rest);
        return true;
    }
    if (verb == "wait") {
        float seconds = 0.f;
        ParseSeconds(step.words[0], &seconds);
        return m_stepSeconds >= seconds;
    }
    if (verb == "screenshot") {
        const std::string path = (m_screenshotFolder.empty() ? std::string(".") : m_screenshotFolder) + "/" +
                                 step.words[0] + ".png";
        // A picture that cannot be saved is reported but does not fail the step.
        if (eng::saveScreenshot(path)) {
            say(step, "saved " + path);
        } else {
            say(step, "could not save " + path);
        }
        return true;
    }
    if (verb == "log") {
        return true;
    }
    if (verb == "recover") {
        // m_recovering is set only by fail(), so a recover step reached in order ends at once.
        if (!m_recovering) {
            return true;
        }
        float seconds = kDefaultRecoverSeconds;
        if (!step.words.empty()) {
            ParseSeconds(step.words[0], &seconds);
        }
        if (m_stepSeconds < seconds) {
            return false;
        }
        m_recovering = false;
        return true;
    }
    if (verb == "quit") {
        finish(0);
        return true;
    }
    if (verb == "wait-until") {
        // An unknown name fails at once instead of using up the wait.
        const auto action = Actions().find(step.words[0]);
        if (action == Actions().end()) {
            fail(step, "no action " + step.words[0]);
            return true;
        }
        if (action->second()) {
            return true;
        }
        if (m_stepSeconds > WaitLimit(step, 1)) {
            fail(step, "timed out waiting for " + step.words[0]);
            return true;
        }
        return false;
    }
    if (verb == "call") {
        const auto action = Actions().find(step.words[0]);
        // The end test comes first, so a missing action is not called. Missing and returning false
        // are the same failure.
        if (action == Actions().end() || !action->second()) {
            fail(step, "could not run " + step.words[0]);
        }
        return true;
    }
    if (verb == "handler") {
        eng::Node* node = FindNode(step.words[0]);
        if (node == nullptr) {
            fail(step, "no node " + step.words[0]);
            return true;
        }
        // The key uses the type of the node found, not the selector's first part: for
        // "LogonScene/24" it is the type of child 24.
        const auto handler = Handlers().find(HandlerKey(eng::nodeTypeName(node), step.words[1]));
        if (handler == Handlers().end() || !handler->second(*node)) {
            fail(step, "could not run " + step.words[1] + " on " + step.words[0]);
        }
        return true;
    }
    return true;
}

void ScriptPlayer::fail(const Step& step, const std::string& why) {
    // Printed before m_index moves, so that the message carries the failing step's number.
    say(step, why);
    // The search looks forward only, so a recover step already passed is not used again. If step
    // index 4 fails and the next recover is at 9, m_index becomes 8 and tick's increment makes it
    // 9.
    for (size_t next = m_index + 1; next < m_steps.size(); ++next) {
        if (m_steps[next].verb == "recover") {
            ++m_recoveries;
            std::printf("script: recovering at line %d\n", m_steps[next].line);
            std::fflush(stdout);
            // The caller's step ends now; the one after it is the recover step.
            m_index = next - 1;
            m_recovering = true;
            return;
        }
    }
    finish(1);
}

// Runs its body once. The callback or process exit comes last, when the tick is unscheduled and
// the result is printed.
void ScriptPlayer::finish(int code) {
    if (m_done) {
        return;
    }
    m_done = true;
    eng::Director::shared().getScheduler()->unschedule(ENG_SCHEDULE(ScriptPlayer::tick), this);
    std::printf("script: %s\n", code == 0 ? "done" : "failed");
    std::fflush(stdout);
    if (m_finished) {
        m_finished(code);
    } else {
        platform::processExit().exit(code);
    }
}
