/*
 * Loads pictures into textures and keeps one per key, either at once or through a worker thread
 * that only reads and decodes files. Both ways of loading a path meet in textureFromFile, which
 * chooses between a placeholder, a failure and a real texture. An asynchronous request travels as
 * a shared Result: addImageAsync queues it under m_jobMutex, workerLoop fills it in and posts it
 * to the Director, and deliver stores the texture and runs the callback. m_textures has no lock,
 * so code that touches it must stay on the main thread.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/RenderConstants.h"
#include "engine/render/Texture.h"
#include "engine/services/Files.h"
#include "engine/text/FontService.h"
#include "engine/text/Utf8.h"

namespace eng {

namespace {

constexpr const char* kTag = "TextureCache";
constexpr float kPlaceholderFontSize = 9.f;

// Writes the picture's file name across the placeholder in white, when the
// bundled font is at hand.
void drawNameOn(Image& image, const std::string& path) {
    text::FontService& fonts = text::FontService::shared();
    if (!fonts.ensureLoaded()) {
        return;
    }
    const size_t slash = path.find_last_of('/');
    const std::u32string name = text::decodeUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
    const float side = float(render::kPlaceholderSide);
    const text::TextLayout layout = fonts.layout(name, kPlaceholderFontSize, Size(side - 4.f, 0.f),
                                                 TextHAlignment::Center, TextVAlignment::Top);
    text::CoverageImage coverage;
    if (!fonts.rasterize(name, layout, kPlaceholderFontSize, &coverage)) {
        return;
    }
    // Centres the text but keeps it off the two-pixel frame: on a 64-pixel side a 40-wide text
    // starts at 12, while a 70-wide one starts at 2 instead of -3 and is cut at the right by the
    // loop bound.
    const int x0 = std::max(2, (image.getWidth() - coverage.width) / 2);
    const int y0 = std::max(2, (image.getHeight() - coverage.height) / 2);
    for (int y = 0; y < coverage.height && y0 + y < image.getHeight() - 2; ++y) {
        for (int x = 0; x < coverage.width && x0 + x < image.getWidth() - 2; ++x) {
            const unsigned cov = coverage.pixels[size_t(y) * size_t(coverage.width) + size_t(x)];
            if (cov == 0) {
                continue;
            }
            const Color4B under = image.pixelAt(x0 + x, y0 + y);
            // Blends towards white by coverage, rounded to nearest: 64 at coverage 128 gives (64 *
            // 127 + 255 * 128 + 127) / 255 = 160.
            auto mix = [cov](uint8_t v) { return uint8_t((v * (255 - cov) + 255 * cov + 127) / 255); };
            image.setPixel(x0 + x, y0 + y, {mix(under.r), mix(under.g), mix(under.b), 255});
        }
    }
}

}  // namespace

// One asynchronous request. The count goes down in the destructor, not in deliver, so a request
// dropped at shutdown is counted off too, and a request still counts as pending while its own
// callback runs.
struct TextureCache::Result {
    std::shared_ptr<std::atomic<size_t>> pending;
    std::string fullPath;
    Retained<Ref> target;
    AsyncCallback callback;
    // Filled by the worker.
    bool exists = false;
    Image* image = nullptr;  // owned; handed to the main thread

    // Runs on the main thread (or at shutdown), called back or dropped.
    ~Result() {
        --*pending;
        if (image) {
            image->release();
        }
    }
};

// The second static installs the purge listener once, after the cache has been built. The listener
// looks the cache up when a purge runs instead of capturing it.
TextureCache& TextureCache::getInstance() {
    static TextureCache s_cache;
    static const bool s_purgeInstalled = [] {
        installPurgeListener();
        return true;
    }();
    (void)s_purgeInstalled;
    return s_cache;
}

void TextureCache::installPurgeListener() {
    Director::shared().addPurgeListener([] { TextureCache::getInstance().removeUnusedTextures(); });
}

// The Director is made first so that it outlives the cache: the worker posts
// to it until the cache stops the worker.
TextureCache::TextureCache() {
    Director::shared();
}

// The flag is set under the mutex the worker waits with, so the wake-up cannot slip in between its
// check and its sleep. The join comes before any member is destroyed and waits for a decode in
// progress; jobs still queued are dropped without a callback.
TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        m_stopping = true;
    }
    m_jobReady.notify_all();
    if (m_worker.joinable()) {
        m_worker.join();
    }
    m_jobs.clear();
}

Image* TextureCache::makePlaceholderImage(const std::string& name) {
    Image* image = Image::create();
    const int side = render::kPlaceholderSide;
    image->initWithColor(side, side, {255, 0, 255, 255});
    // Magenta and dark checks inside a white frame: plainly not a real picture.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool border = x < 2 || y < 2 || x >= side - 2 || y >= side - 2;
            // Checks are eight pixels wide: at (8, 16) the sum is 1 + 2 = 3, so dark; at (8, 8) it
            // is 2, so the magenta fill stays.
            const bool dark = ((x / 8) + (y / 8)) % 2 == 1;
            if (border) {
                image->setPixel(x, y, {255, 255, 255, 255});
            } else if (dark) {
                image->setPixel(x, y, {64, 0, 64, 255});
            }
        }
    }
    drawNameOn(*image, name);
    return image;
}

// Decides the outcome for addImage and deliver alike, but stores nothing: the caller sets the path
// and fills m_textures. The decoded image stays the caller's to release.
Texture* TextureCache::textureFromFile(const std::string& fullPath, bool fileExists, Image* decoded) {
    if (!fileExists) {
        if (m_strict) {
            ENG_LOGW(kTag, "missing picture %s (strict)", fullPath.c_str());
            return nullptr;
        }
        // insert reports true only for a path not seen before, so a placeholder that was dropped
        // and is built again logs nothing. removeAllTextures forgets these paths.
        if (m_loggedMissing.insert(fullPath).second) {
            ENG_LOGW(kTag, "missing picture %s, using a placeholder", fullPath.c_str());
        }
        Image* stand = makePlaceholderImage(fullPath);
        Texture* texture = Texture::createWithImage(stand);
        if (texture) {
            texture->setPlaceholder(true);
        }
        return texture;
    }
    if (!decoded || decoded->empty()) {
        ENG_LOGW(kTag, "undecodable picture %s", fullPath.c_str());
        return nullptr;
    }
    return Texture::createWithImage(decoded);
}

// Keyed by the full path, so a relative name and its resolved form share one texture. A
// placeholder is cached like a real picture: a file that appears later is not picked up until that
// entry is removed. Failures are not cached, so the next call tries again.
Texture* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    const std::string full = Files::shared().fullPath(path);
    if (Texture* found = getTextureForKey(full)) {
        return found;
    }
    const bool exists = Files::shared().exists(full);
    Image* decoded = nullptr;
    if (exists) {
        decoded = new Image();
        decoded->initWithFile(full);
    }
    Texture* texture = textureFromFile(full, exists, decoded);
    if (decoded) {
        decoded->release();
    }
    if (texture) {
        texture->setPath(full);
        m_textures[full] = texture;
    }
    return texture;
}

// The key is stored as given, yet the lookup before it also tries the key as a path. A key equal
// to the relative name of a picture already loaded therefore returns that picture, and the image
// is ignored.
Texture* TextureCache::addImage(const Image* image, const std::string& key) {
    if (key.empty()) {
        return nullptr;
    }
    if (Texture* found = getTextureForKey(key)) {
        return found;
    }
    Texture* texture = Texture::createWithImage(image);
    if (!texture) {
        ENG_LOGW(kTag, "empty picture for key %s", key.c_str());
        return nullptr;
    }
    texture->setPath(key);
    m_textures[key] = texture;
    return texture;
}

// The key as given comes first, for textures added from an Image; only then is it resolved as a
// path.
Texture* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = m_textures.find(key);
    if (it == m_textures.end() && !key.empty()) {
        it = m_textures.find(Files::shared().fullPath(key));
    }
    return it == m_textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture* texture) {
    if (!texture) {
        return;
    }
    // The map is ordered by key, so finding a texture means walking all of it. After an erase the
    // texture may be gone, and from there on the pointer is only compared.
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        it = it->second.get() == texture ? m_textures.erase(it) : std::next(it);
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (m_textures.erase(key) == 0 && !key.empty()) {
        m_textures.erase(Files::shared().fullPath(key));
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // The cache's own reference is the only one left.
        it = it->second->getReferenceCount() == 1 ? m_textures.erase(it) : std::next(it);
    }
}

void TextureCache::removeAllTextures() {
    m_textures.clear();
    m_loggedMissing.clear();
}

// The thread starts with the first asynchronous request, so a cache used only synchronously has
// none.
void TextureCache::ensureWorker() {
    if (!m_worker.joinable()) {
        m_worker = std::thread([this] { workerLoop(); });
    }
}

// An empty path is queued like the others, so its callback also comes later, through deliver, with
// null.
void TextureCache::addImageAsync(const std::string& path, Ref* target, AsyncCallback callback) {
    auto result = std::make_shared<Result>();
    result->pending = m_pendingAsync;
    result->fullPath = path.empty() ? std::string() : Files::shared().fullPath(path);
    result->target = target;
    result->callback = std::move(callback);
    ++*m_pendingAsync;
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        m_jobs.push_back(result);
    }
    ensureWorker();
    m_jobReady.notify_one();
}

// Takes jobs in the order requested and decodes with the mutex released, so addImageAsync does not
// wait for a decode. Stopping wins over a filled queue: jobs left there are not decoded.
void TextureCache::workerLoop() {
    for (;;) {
        std::shared_ptr<Result> job;
        {
            std::unique_lock<std::mutex> lock(m_jobMutex);
            m_jobReady.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) {
                return;
            }
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        // Already-cached pictures are found again on the main thread; decoding
        // them twice is harmless and keeps the worker away from the cache.
        if (!job->fullPath.empty()) {
            job->exists = Files::shared().exists(job->fullPath);
            if (job->exists) {
                auto* image = new Image();
                if (image->initWithFile(job->fullPath)) {
                    job->image = image;
                } else {
                    image->release();
                }
            }
        }
        // The worker keeps no reference: the result (and the target it holds)
        // is let go on the main thread. Nothing is posted once stopping.
        std::lock_guard<std::mutex> lock(m_jobMutex);
        // The test and the post share one lock, so the destructor cannot set the flag between
        // them.
        if (m_stopping) {
            return;
        }
        Director::shared().post([this, result = std::move(job)] { deliver(result); });
    }
}

void TextureCache::deliver(const std::shared_ptr<Result>& result) {
    Texture* texture = nullptr;
    if (!result->fullPath.empty()) {
        // A synchronous load or an earlier request may have stored this path since the job was
        // queued. That texture is then used and the fresh decode discarded, so holders of one path
        // share one texture.
        texture = getTextureForKey(result->fullPath);
        if (!texture) {
            texture = textureFromFile(result->fullPath, result->exists, result->image);
            if (texture) {
                texture->setPath(result->fullPath);
                m_textures[result->fullPath] = texture;
            }
        }
    }
    // The texture has its own copy of the pixels by now. Clearing the pointer keeps the destructor
    // of Result from releasing the image again.
    if (result->image) {
        result->image->release();
        result->image = nullptr;
    }
    // Keep the target alive through its own callback, then let it go.
    Retained<Ref> target = std::move(result->target);
    // A request without a callback is allowed and just fills the cache.
    if (result->callback) {
        result->callback(texture);
    }
}

}  // namespace eng
