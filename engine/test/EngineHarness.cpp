/*
 * Sets up a repeatable engine environment on the process-wide singletons for one test and winds it
 * down afterwards. The constructor resets the director, notes the live object count, then installs
 * a fixed clock, scripted HTTP, in-memory settings and temporary folders; tearDown releases
 * objects first, counts them, and only then restores the surroundings. In between, the helpers act
 * on whatever the shared singletons hold at that moment, so two harnesses must not overlap. Time
 * moves only through Director::stepFrame, while single touch calls reach the dispatcher without
 * stepping. EngineTest ties one harness to the SetUp and TearDown of each test.
 */
#include "engine/test/EngineHarness.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/actions/ActionManager.h"
#include "engine/audio/Audio.h"
#include "engine/base/Ref.h"
#include "engine/core/Application.h"
#include "engine/core/CoreConstants.h"
#include "engine/core/Node.h"
#include "engine/core/NodeDump.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpBackend.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "engine/services/Settings.h"
#include "engine/widgets/TextInput.h"

namespace eng::test {

namespace {

// mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string. An
// empty result means no folder was made, and both the constructor and tearDown test for that.
std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hall-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        return {};
    }
    return pattern;
}

// Walks parents before children, so matches come out in that order. With firstOnly, a non-empty
// out is the signal that stops every level of the recursion, so out must be empty on entry. The
// predicate must not add or remove children, because the child list is being iterated.
void collect(Node* node, const std::function<bool(Node*)>& predicate, std::vector<Node*>& out,
             bool firstOnly) {
    if (predicate(node)) {
        out.push_back(node);
        if (firstOnly) {
            return;
        }
    }
    for (Node* child : node->getChildren()) {
        collect(child, predicate, out, firstOnly);
        if (firstOnly && !out.empty()) {
            return;
        }
    }
}

}  // namespace

EngineHarness::EngineHarness(const HarnessOptions& options) : m_options(options) {
    Director& d = Director::shared();
    d.reset();
    AutoreleasePool::shared().drain();
    // Taken after the reset and the drain: leftovers of an earlier test counted here would die
    // later and hide the same number of leaks.
    m_liveAtStart = Ref::liveCount();

    m_log = std::make_unique<LogCapture>();
    setLogToStderr(options.logToStderr);

    View::shared().setFrameSize(options.windowSize);
    d.attachView(&View::shared());
    d.setClock(std::make_unique<FixedStepClock>());

    Files& files = Files::shared();
    // Read before either setResourceRoot call below, so that tearDown puts back the root in force
    // before this harness.
    m_previousRoot = files.resourceRoot();
    if (!options.resourceRoot.empty()) {
        files.setResourceRoot(options.resourceRoot);
    }
    m_tempDir = makeTempDir();
    if (!m_tempDir.empty()) {
        namespace fs = std::filesystem;
        // The overloads taking an error_code report failure through it instead of throwing out of
        // the constructor.
        std::error_code ignored;
        m_writableDir = m_tempDir + "/writable/";
        fs::create_directories(m_writableDir, ignored);
        files.setWritablePath(m_writableDir);
        // Comes after options.resourceRoot was applied, which is what makes the temporary folder
        // win when both are set.
        if (options.temporaryResourceRoot) {
            fs::create_directories(m_tempDir + "/resources", ignored);
            files.setResourceRoot(m_tempDir + "/resources");
        }
    }
    // Read back from Files, so it names the root in force whichever branch ran. With neither
    // option set it is the previous root, and writeResource then writes into that folder.
    m_resourceDir = files.resourceRoot();
    Settings::shared().useMemory();

    auto http = std::make_unique<ScriptedHttpBackend>();
    // The raw pointer is taken before the move, since ownership passes to the client; it is valid
    // until another backend is set.
    m_http = http.get();
    HttpClient::getInstance()->setBackend(std::move(http));
    Audio::shared().setBackend(nullptr);
    TextureCache::getInstance().removeAllTextures();
    TextureCache::getInstance().setStrict(options.strictPictures);
}

// The name may contain folders, but must be relative: joining an absolute path with fs::path
// replaces the root.
bool EngineHarness::writeResource(const std::string& name, const std::string& bytes) {
    namespace fs = std::filesystem;
    const fs::path path = fs::path(m_resourceDir) / name;
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may fail to be written only at that point.
    return std::fclose(file) == 0 && ok;
}

// Relies on setBackend(nullptr) bringing a recorder back. If a test has set another backend,
// calling this replaces it.
RecordingAudioBackend& EngineHarness::audio() {
    if (!Audio::shared().recorder()) {
        Audio::shared().setBackend(nullptr);
    }
    return *Audio::shared().recorder();
}

// The flag keeps the fixture's explicit tearDown from being repeated when the harness is
// destroyed.
EngineHarness::~EngineHarness() {
    if (!m_tornDown) {
        tearDown();
    }
}

// The count may be negative, when objects alive at set-up have died since; only a positive one is
// printed.
long EngineHarness::tearDown() {
    m_tornDown = true;
    // Done before the reset, so that editing ends while the running scene is still in place.
    TextInput::shared().endEditing();
    Director& d = Director::shared();
    d.reset();
    AutoreleasePool::shared().drain();
    TextureCache::getInstance().removeAllTextures();
    TextureCache::getInstance().setStrict(false);
    Audio::shared().setBackend(nullptr);
    // Replies still queued are dropped with the scripted backend's requests.
    HttpClient::getInstance()->setBackend(std::make_unique<ScriptedHttpBackend>());
    // The client has given up the old backend, so the pointer would otherwise dangle; http() must
    // not be used from here on.
    m_http = nullptr;
    // Objects destroyed by one drain may autorelease others, which the second pass frees before
    // the count is taken.
    AutoreleasePool::shared().drain();
    AutoreleasePool::shared().drain();
    // Converted to signed before subtracting: 10 alive now against 12 at set-up gives -2, not a
    // huge unsigned number.
    const long extra = long(Ref::liveCount()) - long(m_liveAtStart);

    Settings::shared().useMemory();
    Files::shared().setResourceRoot(m_previousRoot);
    if (!m_tempDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_tempDir, ignored);
    }
    // After this log() and expectNoErrors have no capture to read, so checks on the log belong
    // before tearDown.
    m_log.reset();
    setLogToStderr(true);
    if (extra > 0) {
        std::fprintf(stderr, "engine harness: %ld objects still alive after tear-down\n", extra);
    }
    return extra;
}

FixedStepClock& EngineHarness::clock() {
    Director& d = Director::shared();
    if (auto* fixed = dynamic_cast<FixedStepClock*>(&d.getClock())) {
        return *fixed;
    }
    d.setClock(std::make_unique<FixedStepClock>());
    // The cast holds because the clock was set one line earlier. The reference lasts until the
    // next setClock.
    return static_cast<FixedStepClock&>(d.getClock());
}

void EngineHarness::expectNoErrors() const {
    for (const LogLine& line : m_log->lines()) {
        // Relies on LogLevel values rising with severity. ADD_FAILURE does not stop the test, so
        // each matching line is reported.
        if (line.level >= LogLevel::Error) {
            ADD_FAILURE() << "unexpected error logged: [" << line.tag << "] " << line.text;
        }
    }
}

// ---- Frames -------------------------------------------------------------------------

Scene* EngineHarness::runScene(Scene* scene) {
    director().replaceScene(scene);
    stepFrames(1);
    return scene;
}

void EngineHarness::stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        director().stepFrame();
    }
}

void EngineHarness::runSeconds(double seconds) {
    const double interval = director().getAnimationInterval();
    // At 1/60 s per frame, 0.5 s gives 30 frames and 0.51 s gives 31. Subtracting the tolerance
    // keeps a quotient that lands a hair above 30 through rounding from costing an extra frame.
    stepFrames(int(std::ceil(seconds / interval - core::kTimeTolerance)));
}

bool EngineHarness::runUntil(const std::function<bool()>& predicate, int frameLimit) {
    for (int i = 0; i < frameLimit; ++i) {
        if (predicate()) {
            return true;
        }
        director().stepFrame();
    }
    // A last check sees the effect of the final frame: a limit of 3 allows three frames and four
    // checks, and a limit of 0 checks once without stepping.
    return predicate();
}

bool EngineHarness::runUntilPausing(const std::function<bool()>& predicate, int frameLimit,
                                    std::chrono::microseconds pause) {
    for (int i = 0; i < frameLimit; ++i) {
        if (predicate()) {
            return true;
        }
        director().stepFrame();
        // Sleeping passes real time for the other threads; the fixed clock still advances by
        // frames alone.
        std::this_thread::sleep_for(pause);
    }
    return predicate();
}

void EngineHarness::stepFramesPausing(int frames, std::chrono::microseconds pause) {
    for (int i = 0; i < frames; ++i) {
        director().stepFrame();
        std::this_thread::sleep_for(pause);
    }
}

void EngineHarness::background() {
    if (Application* app = Application::shared()) {
        app->enterBackground();
    } else {
        // Without an Application, cancelling touches is the one part of going to the background
        // that is still carried out; foreground then does nothing.
        director().getTouchDispatcher()->cancelAllTouches();
    }
}

void EngineHarness::foreground() {
    if (Application* app = Application::shared()) {
        app->enterForeground();
    }
}

// ---- Touches ------------------------------------------------------------------------

bool EngineHarness::touchDown(int id, const Vec2& point) {
    return director().getTouchDispatcher()->touchBegan(id, point);
}

void EngineHarness::touchMove(int id, const Vec2& point) {
    director().getTouchDispatcher()->touchMoved(id, point);
}

void EngineHarness::touchUp(int id, const Vec2& point) {
    director().getTouchDispatcher()->touchEnded(id, point);
}

void EngineHarness::touchCancel(int id, const Vec2& point) {
    director().getTouchDispatcher()->touchCancelled(id, point);
}

// The up is sent even when the down was not claimed. With framesHeld at 0 both arrive with no
// frame between them.
bool EngineHarness::tap(const Vec2& point, int framesHeld, int id) {
    const bool claimed = touchDown(id, point);
    stepFrames(framesHeld);
    touchUp(id, point);
    return claimed;
}

bool EngineHarness::drag(const Vec2& from, const Vec2& to, int frames, int id) {
    const bool claimed = touchDown(id, from);
    // A count below 1 becomes 1, so at least one move is sent and it reaches the end point.
    const int steps = frames < 1 ? 1 : frames;
    for (int i = 1; i <= steps; ++i) {
        stepFrames(1);
        // From x 0 to x 100 in 10 steps the moves land on 10, 20 and so on up to 100. Each follows
        // its frame, so no frame runs between the last move and the up.
        const float t = float(i) / float(steps);
        touchMove(id, from + (to - from) * t);
    }
    touchUp(id, to);
    return claimed;
}

Vec2 EngineHarness::worldCentre(const Node* node) {
    if (!node) {
        return {};
    }
    const Size& size = node->getContentSize();
    // The centre is taken in the node's own space, (50, 20) for a 100 by 40 node, and then
    // converted.
    return node->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

bool EngineHarness::tapNode(const Node* node, int framesHeld, int id) {
    // Caught here, because worldCentre gives a default point for null and the tap would land there
    // unnoticed.
    if (!node) {
        ADD_FAILURE() << "tapNode: no node";
        return false;
    }
    return tap(worldCentre(node), framesHeld, id);
}

bool EngineHarness::key(KeypadKey key) {
    return director().getKeypadDispatcher()->dispatchKey(key);
}

// ---- Text ---------------------------------------------------------------------------

void EngineHarness::typeText(const std::string& text) {
    TextInput::shared().insertText(text);
}

void EngineHarness::eraseText(int count) {
    for (int i = 0; i < count; ++i) {
        TextInput::shared().deleteBackward();
    }
}

void EngineHarness::pressReturn() {
    TextInput::shared().insertReturn();
}

void EngineHarness::endEditing() {
    TextInput::shared().endEditing();
}

bool EngineHarness::isEditing() const {
    return TextInput::shared().isEditing();
}

// ---- Tree ---------------------------------------------------------------------------

Node* EngineHarness::root(Node* given) const {
    // May still be null when no scene is running, so callers check the result.
    return given ? given : Director::shared().getRunningScene();
}

// Tags {3, 7} lead to child 7 of child 3. An empty list gives the start node itself, and a tag not
// found at any step gives null.
Node* EngineHarness::findByTagPath(const std::vector<int>& tags, Node* from) const {
    Node* node = root(from);
    for (int tag : tags) {
        if (!node) {
            return nullptr;
        }
        node = node->getChildByTag(tag);
    }
    return node;
}

Node* EngineHarness::findInNotificationNode(const std::vector<int>& tags) const {
    Node* note = Director::shared().getNotificationNode();
    // Null must not be passed on, since findByTagPath would then search the running scene instead.
    return note ? findByTagPath(tags, note) : nullptr;
}

Node* EngineHarness::findIf(const std::function<bool(Node*)>& predicate, Node* from) const {
    Node* start = root(from);
    if (!start) {
        return nullptr;
    }
    std::vector<Node*> found;
    collect(start, predicate, found, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<Node*> EngineHarness::findAllIf(const std::function<bool(Node*)>& predicate, Node* from) const {
    std::vector<Node*> found;
    if (Node* start = root(from)) {
        collect(start, predicate, found, false);
    }
    return found;
}

std::string EngineHarness::dumpTree(const Node* node) {
    return dumpNodeTree(node);
}

std::string EngineHarness::dumpScene() const {
    return dumpTree(Director::shared().getRunningScene());
}

size_t EngineHarness::timerCount(Node* node) const {
    return Director::shared().getScheduler()->timerCount(node);
}

size_t EngineHarness::actionCount(Node* node) const {
    return Director::shared().getActionManager()->getNumberOfRunningActionsInTarget(node);
}

// ---- Fixture ------------------------------------------------------------------------

void EngineTest::SetUp() {
    // The virtual options() is called here and not in a constructor, where a derived override
    // would not be reached. A fixture with its own SetUp must call this one before using engine().
    m_engine = std::make_unique<EngineHarness>(options());
}

void EngineTest::TearDown() {
    const bool failOnLeaks = options().failOnLeaks;
    // Called explicitly because the destructor discards the count. The harness is destroyed before
    // the check, and a negative count passes.
    const long extra = m_engine->tearDown();
    m_engine.reset();
    if (failOnLeaks) {
        EXPECT_LE(extra, 0) << "objects still alive after the test";
    }
}

}  // namespace eng::test
