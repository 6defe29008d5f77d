/*
 * Runs the program on a desktop: it opens an SDL window when it can, calls the host's load and
 * renderer entries, then steps the Director at a fixed pace until something ends the loop. Each
 * turn of the loop first turns SDL events into touches, keys and text, then steps one frame, which
 * the window draws in software, copies to a texture and presents. The message box is a node tree
 * kept by the window and drawn over the scene, and while it is up it takes clicks and key presses.
 * Without a window the same loop runs with no events and no drawer. The Director and the message
 * box hold callbacks into the window and into locals of runDesktop(), so these are taken out
 * before the window goes.
 */
#include "platform/desktop/Desktop.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/View.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Image.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/text/Label.h"
#include "engine/widgets/TextInput.h"
#include "platform/MessageBox.h"
#include "platform/PlatformConstants.h"
#include "platform/desktop/SdlAudioBackend.h"

namespace platform {
namespace {

constexpr const char* kTag = "desktop";
constexpr const char* kWindowTitle = "Fishing Hall";
constexpr float kBoxFontSize = 22.f;

// Set from the signal handler and read by the frame loop, hence atomic.
std::atomic<bool> g_interrupted{false};

// Very little is allowed inside a signal handler, so this just raises the flag; the loop then
// leaves by its normal path and the cleanup still runs.
void onSignal(int) {
    g_interrupted = true;
}

// Accepts exactly WIDTHxHEIGHT with both sides from 64 to 8192. The outputs are written only on
// success, so a refused text leaves the caller's values as they were.
bool parseSize(const char* text, int* width, int* height) {
    int w = 0;
    int h = 0;
    char tail = 0;
    // The extra %c catches trailing characters: "960x640" converts 2 items and passes, while
    // "960x640px" converts 3 and is refused.
    if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

// A variable that is set but empty counts as no display.
bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The window, its texture and the message box shown over the frame.
class Window {
public:
    // The texture belongs to the renderer and the renderer to the window, so they go in the
    // reverse order of their creation. Each may be null, because open() can stop half way.
    ~Window() {
        if (m_texture) {
            SDL_DestroyTexture(m_texture);
        }
        if (m_renderer) {
            SDL_DestroyRenderer(m_renderer);
        }
        if (m_window) {
            SDL_DestroyWindow(m_window);
        }
    }

    // On false the object may be partly built; the caller drops it and the destructor releases
    // whatever was made.
    bool open(int width, int height) {
        m_width = width;
        m_height = height;
        m_window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                    height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        if (!m_window) {
            return false;
        }
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
        if (!m_renderer) {
            return false;
        }
        // The frame keeps this size when the user resizes the window: SDL scales the picture and
        // also maps mouse events back, so touches stay in frame coordinates.
        SDL_RenderSetLogicalSize(m_renderer, width, height);
        SDL_StartTextInput();
        // On a little-endian machine this format is the bytes R, G, B, A in memory. The texture
        // has the frame's size, so each frame replaces all of it.
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                      width, height);
        m_frame = std::make_unique<eng::SoftwareRenderer>(width, height);
        return m_texture != nullptr;
    }

    // The box is visited after the scene and into the same frame, which puts it on top without
    // being part of the scene. If no image comes back, the texture keeps the previous picture and
    // that is presented again.
    void draw(eng::Director& director) {
        m_frame->clear({0, 0, 0, 255});
        director.drawScene(*m_frame);
        if (m_box) {
            m_box->visit(*m_frame, eng::AffineTransform::identity());
        }
        eng::Image* image = m_frame->makeImage();
        if (image && !image->empty()) {
            // The row length is 4 bytes a pixel, so 960 pixels give 3840 bytes.
            SDL_UpdateTexture(m_texture, nullptr, image->getData(), m_width * 4);
        }
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
    }

    // A non-blocking box over the frame until the next click or key.
    void showBox(const std::string& text, const std::string& title) {
        // Everything is a share of the frame, so the box fits any size. At 960x640 the panel is
        // 576x192 at (192, 224), which leaves equal margins on opposite sides.
        const float w = float(m_width);
        const float h = float(m_height);
        // The dim layer and the panel are siblings, so that the panel does not
        // take the dim layer's opacity.
        eng::Retained<eng::Node> box(eng::Node::create());
        box->addChild(eng::LayerColor::create({0, 0, 0, 153}, w, h));
        auto* panel = eng::LayerColor::create({40, 48, 72, 240}, w * 0.6f, h * 0.3f);
        panel->setPosition({w * 0.2f, h * 0.35f});
        box->addChild(panel);
        auto* titleLabel = eng::Label::create(title, "simhei", kBoxFontSize);
        // Label positions are relative to the panel: w * 0.3 is half its width, and the title sits
        // one font size below its top edge, at (288, 170) for 960x640.
        titleLabel->setPosition({w * 0.3f, h * 0.3f - kBoxFontSize});
        panel->addChild(titleLabel);
        auto* textLabel = eng::Label::create(text, "simhei", kBoxFontSize, {w * 0.55f, h * 0.18f});
        textLabel->setPosition({w * 0.3f, h * 0.12f});
        panel->addChild(textLabel);
        // Replaces a box that is still up, so the newest message is the one shown; earlier ones
        // are not queued.
        m_box = box;
    }
    bool boxShown() const { return m_box.get() != nullptr; }
    void closeBox() { m_box = nullptr; }

    int height() const { return m_height; }

private:
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    std::unique_ptr<eng::SoftwareRenderer> m_frame;
    eng::Retained<eng::Node> m_box;
    int m_width = 0;
    int m_height = 0;
};

// The host's key entry, when given, gets the Android code and nothing else happens here. Otherwise
// the code is translated for the engine's keypad dispatcher, and a code with no message (0) is
// dropped.
void deliverKey(const HostEntries& entries, int androidKey) {
    if (entries.key) {
        entries.key(androidKey);
        return;
    }
    if (int message = keypadMessageFor(androidKey)) {
        eng::Director::shared().getKeypadDispatcher()->dispatchKeypadMessage(message);
    }
}

// Keys that belong to the edit box being edited; true when taken.
bool editKey(SDL_Keycode key) {
    eng::TextInput& input = eng::TextInput::shared();
    switch (key) {
        case SDLK_BACKSPACE:
            input.deleteBackward();
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            input.insertReturn();
            return true;
        case SDLK_ESCAPE:
            input.endEditing();
            return true;
        default:
            return false;
    }
}

// Handles the window's events; false once the window was closed.
bool pollEvents(Window& window, const HostEntries& entries, bool* minimised, bool* mouseDown) {
    eng::Director& director = eng::Director::shared();
    eng::TouchDispatcher* touches = director.getTouchDispatcher();
    // SDL counts y downwards from the top and the touches count it upwards from the bottom, so
    // each y is subtracted from the height: in a 640 high frame a click at y 100 becomes 540.
    const float top = float(window.height());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                // The flag pairs the calls: the application enters the background once per
                // minimise, and the foreground only after that. SDL can also report a window as
                // shown when it was never minimised, and that must not count as a return.
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED && !*minimised) {
                    *minimised = true;
                    *mouseDown = false;
                    if (auto* app = eng::Application::shared()) {
                        app->enterBackground();
                    }
                } else if ((event.window.event == SDL_WINDOWEVENT_RESTORED ||
                            event.window.event == SDL_WINDOWEVENT_SHOWN) &&
                           *minimised) {
                    *minimised = false;
                    if (auto* app = eng::Application::shared()) {
                        app->enterForeground();
                    }
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button != SDL_BUTTON_LEFT) {
                    break;
                }
                // The click that closes the box goes no further. The mouse is not marked as down
                // either, so its movement and release send no touch that never began.
                if (window.boxShown()) {
                    window.closeBox();
                    break;
                }
                *mouseDown = true;
                touches->touchBegan(0, {float(event.button.x), top - float(event.button.y)});
                break;
            case SDL_MOUSEMOTION:
                // Moving the mouse with no button held is not a touch, so it is ignored.
                if (*mouseDown) {
                    touches->touchMoved(0, {float(event.motion.x), top - float(event.motion.y)});
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && *mouseDown) {
                    *mouseDown = false;
                    touches->touchEnded(0, {float(event.button.x), top - float(event.button.y)});
                }
                break;
            case SDL_KEYDOWN:
                // SDL repeats the key event while a key is held; just the first press counts.
                if (event.key.repeat) {
                    break;
                }
                if (window.boxShown()) {
                    window.closeBox();
                    break;
                }
                // The order decides who gets a key: an open message box first, then the edit box
                // being edited, then the host or the keypad. A key that editKey() leaves, such as
                // an arrow, still goes on.
                if (eng::TextInput::shared().isEditing() && editKey(event.key.keysym.sym)) {
                    break;
                }
                if (int code = androidKeyFor(event.key.keysym.sym)) {
                    deliverKey(entries, code);
                }
                break;
            // SDL sends typed characters as UTF-8 in an event of their own, apart from the key
            // press, so layouts and input methods work.
            case SDL_TEXTINPUT:
                if (!window.boxShown()) {
                    eng::TextInput::shared().insertText(event.text.text);
                }
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

// Several desktop keys may share one Android key. The 0 for other keys is what makes pollEvents()
// ignore them.
int androidKeyFor(int sdlKey) {
    switch (sdlKey) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
            return kKeyBack;
        case SDLK_F1:
        case SDLK_m:
            return kKeyMenu;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kKeyEnter;
        case SDLK_LEFT:
            return kKeyLeft;
        case SDLK_UP:
            return kKeyUp;
        case SDLK_RIGHT:
            return kKeyRight;
        case SDLK_DOWN:
            return kKeyDown;
        default:
            return 0;
    }
}

// 0 is free to mean "no message" because the real messages start at 1.
int keypadMessageFor(int androidKey) {
    using eng::KeypadKey;
    switch (androidKey) {
        case kKeyBack:
            return int(KeypadKey::Back);
        case kKeyMenu:
            return int(KeypadKey::Menu);
        case kKeyEnter:
            return int(KeypadKey::Enter);
        case kKeyLeft:
            return int(KeypadKey::Left);
        case kKeyUp:
            return int(KeypadKey::Up);
        case kKeyRight:
            return int(KeypadKey::Right);
        case kKeyDown:
            return int(KeypadKey::Down);
        default:
            return 0;
    }
}

// Stops at the first bad argument. An option that lacks its value, such as a final --size, matches
// no branch and gets the usage text; the ++i in the others steps over the value so that it is not
// read as an option.
std::optional<DesktopOptions> parseDesktopOptions(int argc, char** argv) {
    DesktopOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--size" && hasValue) {
            if (!parseSize(argv[++i], &options.width, &options.height)) {
                std::fprintf(stderr, "--size wants WIDTHxHEIGHT, e.g. 960x640\n");
                return std::nullopt;
            }
        } else if (arg == "--frames" && hasValue) {
            char* end = nullptr;
            options.frames = std::strtol(argv[++i], &end, 10);
            // The end pointer must have reached the end of the text, so "12x" is refused. Negative
            // counts are refused as well, since a negative number stands for no limit.
            if (!end || *end || options.frames < 0) {
                std::fprintf(stderr, "--frames wants a count\n");
                return std::nullopt;
            }
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--headless] [--size WxH] [--frames N] [--screenshot FILE]\n",
                         argv[0]);
            return std::nullopt;
        }
    }
    return options;
}

int runDesktop(int argc, char** argv, const HostEntries& entries) {
    const std::optional<DesktopOptions> options = parseDesktopOptions(argc, argv);
    if (!options) {
        // 2 sets a bad command line apart from a normal end, which gives 0.
        return 2;
    }
    return runDesktop(*options, entries);
}

int runDesktop(const DesktopOptions& options, const HostEntries& entries) {
    const int width = options.width > 0 ? options.width : kDefaultWindowWidth;
    const int height = options.height > 0 ? options.height : kDefaultWindowHeight;
    // Both requests outlive a run, so one left from an earlier run in the same process would end
    // this one at once or change its exit code.
    DesktopProcessExit::clearRequest();
    g_interrupted = false;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    eng::setLogToStderr(true);

    // The window, unless asked not to or there is no display.
    std::unique_ptr<Window> window;
    const bool wantWindow = !options.headless && hasDisplay();
    // Failing to get video or a window is no reason to stop: either case is logged and the run
    // goes on headless.
    if (wantWindow && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        window = std::make_unique<Window>();
        if (!window->open(width, height)) {
            // The SDL error is read before the reset, because destroying the half-opened window
            // could overwrite it.
            ENG_LOGW(kTag, "cannot open a window (%s): running headless", SDL_GetError());
            window.reset();
        }
    } else if (wantWindow) {
        ENG_LOGW(kTag, "no video (%s): running headless", SDL_GetError());
    } else {
        ENG_LOGI(kTag, "running headless");
    }

    eng::Audio& audio = eng::Audio::shared();
    // With no usable sound device this is null, and the audio object keeps the backend it has.
    if (auto mixer = openSdlAudioBackend()) {
        audio.setBackend(std::move(mixer));
    }

    eng::Director& director = eng::Director::shared();
    director.setClock(std::make_unique<eng::RealClock>());

    DesktopMessageBox* box = desktopMessageBox();
    // The presenter holds a plain pointer to the window, so it is installed only when there is one
    // and is taken out again before the window is destroyed.
    if (box && window) {
        Window* shown = window.get();
        box->setPresenter(
            [shown](const std::string& text, const std::string& title) { shown->showBox(text, title); });
    }

    // The system's entries, in the order the app side calls them.
    if (entries.load) {
        const int version = entries.load();
        // An unexpected answer is only logged; the run goes on.
        if (version != kLoadEntryVersion) {
            ENG_LOGW(kTag, "load entry answered 0x%x", unsigned(version));
        }
    }
    if (entries.rendererInit) {
        entries.rendererInit(width, height);
    } else {
        // Without a renderer entry nobody else would size and attach the view, so it is done here.
        eng::View::shared().setFrameSize(eng::Size(float(width), float(height)));
        director.attachView(&eng::View::shared());
    }

    // The drawer below reads this by reference on every frame, so the loop can skip a drawing
    // without replacing the drawer.
    bool late = false;
    if (window) {
        Window* shown = window.get();
        director.setFrameDrawer([shown, &late](eng::Director& d) {
            if (!late) {
                shown->draw(d);
            }
        });
    }

    using Steady = std::chrono::steady_clock;
    // Read after the renderer entry, which may have set it. An interval of zero or less falls back
    // to the default, so the loop always has a pace.
    const auto interval = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(
        director.getAnimationInterval() > 0 ? director.getAnimationInterval() : kFrameInterval));
    auto next = Steady::now();
    long frames = 0;
    bool minimised = false;
    bool mouseDown = false;
    while (!director.hasEnded() && !g_interrupted) {
        if (window && !pollEvents(*window, entries, &minimised, &mouseDown)) {
            director.end();
        }
        // A frame that starts more than one interval after its due time is stepped but not drawn,
        // which lets the loop catch up. At 60 frames a second, a frame due at 100 ms is skipped on
        // screen if it starts after about 116.7 ms.
        late = Steady::now() > next + interval;
        director.stepFrame();
        ++frames;
        // A negative limit never matches, so the loop then runs until the Director ends or a
        // signal comes.
        if (options.frames >= 0 && frames >= options.frames) {
            break;
        }
        // The due time moves on from the last due time and not from now, so small oversleeps do
        // not add up to a slower rate.
        next += interval;
        const auto now = Steady::now();
        if (next > now) {
            std::this_thread::sleep_for(next - now);
        } else if (now - next > std::chrono::milliseconds(250)) {
            next = now;  // too far behind: start counting afresh
        }
    }

    // Must come before the Director is reset, while there is still a scene to save. It needs no
    // window, so it works headless too.
    if (!options.screenshot.empty()) {
        if (eng::saveScreenshot(options.screenshot)) {
            ENG_LOGI(kTag, "screenshot saved to %s", options.screenshot.c_str());
        } else {
            ENG_LOGE(kTag, "cannot save the screenshot %s", options.screenshot.c_str());
        }
    }

    // The order of the cleanup matters. The presenter and the drawer go first, as they point at
    // the window and at a local of this function. The scene and the pooled objects follow while
    // the engine's services still stand. The audio backend frees its sounds before the mixer
    // closes, and the window goes before SDL itself.
    if (box) {
        box->setPresenter(nullptr);
    }
    director.setFrameDrawer(nullptr);
    director.reset();
    eng::AutoreleasePool::shared().drain();
    audio.setBackend(nullptr);
    closeSdlAudio();
    window.reset();
    SDL_Quit();
    // A code asked for through DesktopProcessExit wins; every other end, a signal included,
    // returns 0.
    return DesktopProcessExit::requested() ? DesktopProcessExit::requestedCode() : 0;
}

}  // namespace platform
