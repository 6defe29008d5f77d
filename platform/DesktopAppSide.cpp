/*
 * Serves the desktop's device texts, opens pages through a child process and records payments. The
 * device id is looked for in memory, then in a file, and made at random only when neither holds a
 * usable one. Opening a page filters the URL, logs it, records it and then starts the opener. A
 * payment is recorded before the channel SDK is told, so a listener run from that call already
 * finds it in the list.
 */
#include "platform/DesktopAppSide.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <random>
#include <thread>

#include "engine/base/Log.h"
#include "engine/services/Files.h"
#include "platform/ChannelSdk.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* kTag = "app";

// Accepts just the form newDeviceId makes: two lowercase hex digits for each of kDeviceIdBytes
// bytes. isxdigit also takes 'A' to 'F', hence the separate upper-case test.
bool isDeviceId(const std::string& text) {
    if (text.size() != size_t(kDeviceIdBytes) * 2) {
        return false;
    }
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::string newDeviceId() {
    std::random_device random;  // the system's random source
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < kDeviceIdBytes; ++i) {
        // The low eight bits of each draw become two digits, high half first: 0xa7 gives 'a', then
        // '7'.
        const unsigned byte = random() & 0xffu;
        id += digits[byte >> 4];
        id += digits[byte & 0xfu];
    }
    return id;
}

}  // namespace

bool spawnDetached(const std::vector<std::string>& args) {
    if (args.empty()) {
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        // posix_spawnp wants non-const pointers. They borrow the strings in args, which must stay
        // alive and unchanged until the spawn returns.
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // The null pointer marks the end of the argument list for the new program.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    // Reaps the child when it ends; nobody waits for it.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

DesktopAppSide::DesktopAppSide(std::string writableDir, std::string opener)
    : m_writableDir(std::move(writableDir)), m_opener(std::move(opener)) {}

std::optional<std::string> DesktopAppSide::deviceId() {
    // Held through the file read and write, so two threads asking at once cannot make two
    // different ids.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_deviceId) {
        return m_deviceId;
    }
    std::string dir = m_writableDir.empty() ? eng::Files::shared().writablePath() : m_writableDir;
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    const std::string path = dir + kDeviceIdFile;
    eng::Files& files = eng::Files::shared();
    std::string stored;
    if (files.readText(path, &stored)) {
        // A trailing newline, as an editor may add, would otherwise fail the exact length check
        // and cost the install its id.
        while (!stored.empty() && std::isspace(static_cast<unsigned char>(stored.back()))) {
            stored.pop_back();
        }
        if (isDeviceId(stored)) {
            m_deviceId = stored;
            return m_deviceId;
        }
        ENG_LOGW(kTag, "the stored device id is unusable; a new one is made");
    }
    const std::string id = newDeviceId();
    // A failed write is only logged: the id still serves for the life of this object, but a later
    // start cannot read it back.
    if (!files.writeBytesAtomic(path, id.data(), id.size())) {
        ENG_LOGE(kTag, "cannot keep the device id in %s", path.c_str());
    }
    m_deviceId = id;
    return m_deviceId;
}

std::optional<std::string> DesktopAppSide::deviceName() {
    return std::string(kDesktopDeviceName);
}
std::optional<std::string> DesktopAppSide::deviceDetailName() {
    return std::string(kDesktopDeviceName);
}
std::optional<std::string> DesktopAppSide::phoneNumber() {
    return std::nullopt;
}

std::optional<std::string> DesktopAppSide::clipboard() {
    // An empty desktop clipboard also falls through to the text set by setClipboardText.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        std::string copy = text ? text : "";
        SDL_free(text);
        return copy;
    }
    return m_clipboard;
}

void DesktopAppSide::openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        ENG_LOGW(kTag, "not opening a page that is not an http or https address");
        return;
    }
    // The query can carry a pay signature or an account: the log gets the page only.
    const std::string page = url.substr(0, url.find_first_of("?#"));
    // With neither '?' nor '#', find_first_of gives npos, page is the whole URL, and the equal
    // sizes suppress the note.
    ENG_LOGI(kTag, "open page %s%s", page.c_str(), page.size() < url.size() ? " (query left out)" : "");
    // Recorded before the opener is tried, so openedUrls also lists pages whose opener is unset or
    // failed to start.
    m_opened.push_back(url);
    if (m_opener.empty()) {
        return;
    }
    if (!spawnDetached({m_opener, url})) {
        ENG_LOGW(kTag, "no page opener (%s) on this desktop", m_opener.c_str());
    }
}

void DesktopAppSide::pay(const std::string& productName, float price, const std::string& orderId) {
    ENG_LOGI(kTag, "pay: %s, %.2f yuan, order %s", productName.c_str(), double(price), orderId.c_str());
    m_payments.push_back({productName, price, orderId});
    channelSdk().onAppPayment(orderId);
}

}  // namespace platform
