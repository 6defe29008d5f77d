// The shared store of loaded pictures, keyed by full path (or by the key an
// Image was added under). Main thread only, apart from the decoding worker of
// asynchronous loads, which touches no cache state.
//
// A picture missing from the resource root loads as a visible 64×64
// placeholder (logged once per path) so layouts still show something; strict
// mode makes it fail (null) instead, to test failure paths. A file that exists
// but does not decode always fails.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/base/Ref.h"

namespace eng {

class Image;
class Texture;

class TextureCache {
public:
    using AsyncCallback = std::function<void(Texture*)>;

    static TextureCache& getInstance();
    // Makes the Director's purge of cached data drop the textures nobody
    // holds. Done when the shared cache is first used; call it again after a
    // Director reset (which forgets its purge listeners).
    static void installPurgeListener();

    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Loads (or finds) the picture at a path; null on failure.
    Texture* addImage(const std::string& path);
    // Makes a texture of an Image and keeps it under the key; an existing
    // texture under that key is returned unchanged.
    Texture* addImage(const Image* image, const std::string& key);
    // A cached texture by key or path; null when absent.
    Texture* getTextureForKey(const std::string& key) const;

    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& key);
    // Drops textures nobody else holds.
    void removeUnusedTextures();
    // Empties the cache; textures still in use live on, uncached.
    void removeAllTextures();
    // Pictures live in memory: nothing to re-create after a context loss.
    void reloadAllTextures() {}

    // Decodes on a worker thread and calls back on the main thread exactly once
    // per request (null on failure), never inside this call. The target is
    // retained until its callback has run.
    void addImageAsync(const std::string& path, Ref* target, AsyncCallback callback);
    template <class T>
    void addImageAsync(const std::string& path, T* target, void (T::*member)(Texture*)) {
        addImageAsync(path, target, [target, member](Texture* t) { (target->*member)(t); });
    }
    // Requests not yet called back.
    size_t pendingAsyncCount() const { return m_pendingAsync->load(); }

    void setStrict(bool strict) { m_strict = strict; }
    bool isStrict() const { return m_strict; }

    size_t textureCount() const { return m_textures.size(); }

    // Builds the placeholder picture for a name (autoreleased).
    static Image* makePlaceholderImage(const std::string& name);

private:
    struct Job {
        std::string fullPath;
    };
    struct Result;

    Texture* textureFromFile(const std::string& fullPath, bool fileExists, Image* decoded);
    void workerLoop();
    void ensureWorker();
    void deliver(const std::shared_ptr<Result>& result);

    std::map<std::string, Retained<Texture>> m_textures;
    std::set<std::string> m_loggedMissing;
    bool m_strict = false;
    // Shared with the requests, which may outlive the cache at shutdown.
    std::shared_ptr<std::atomic<size_t>> m_pendingAsync = std::make_shared<std::atomic<size_t>>(0);

    std::mutex m_jobMutex;
    std::condition_variable m_jobReady;
    std::deque<std::shared_ptr<Result>> m_jobs;
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace eng
