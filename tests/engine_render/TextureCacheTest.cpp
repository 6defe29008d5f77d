/*
 * Checks how the shared texture cache loads, finds, replaces and drops pictures, both at once and
 * through its decoding worker. The fixture writes a PNG, a JPEG and a text file posing as a PNG,
 * so that good, missing and undecodable input can be told apart. Strict mode decides whether a
 * missing file gives null or a placeholder. Tests of unused textures drain the autorelease pool
 * first, because a texture only counts as unused once the cache alone holds it. Asynchronous
 * results arrive while the Director steps frames, so those tests step until no request is pending.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/render/Image.h"
#include "engine/render/RenderConstants.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/text/FontService.h"

namespace eng::test {
namespace {

class TextureCacheTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        ASSERT_TRUE(writePng(res("pic.png"), 30, 20, {0, 0, 255, 255}));
        ASSERT_TRUE(writeJpeg(res("photo.jpg"), 16, 12, 60));
        // This file exists but cannot be decoded, which the cache treats differently from a file
        // that is missing.
        writeText(res("broken.png"), "not a picture at all");
    }

    TextureCache& cache() { return TextureCache::getInstance(); }

    // Steps frames until every asynchronous request has been called back (the
    // decoding worker runs on its own; the frame limit only stops a hang).
    void stepUntilLoaded() {
        for (int i = 0; i < 5000 && cache().pendingAsyncCount() > 0; ++i) {
            Director::shared().stepFrame();
            // The pause gives the worker time to decode; without it the frame limit could be used
            // up before a picture is ready.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One more frame after the count reaches zero, so at least one frame is stepped even if
        // nothing was pending on entry.
        Director::shared().stepFrame();
    }
};

TEST_F(TextureCacheTest, LoadsRealSizesAndCachesByFullPath) {
    Texture* a = cache().addImage("pic.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getContentSize(), Size(30, 20));
    EXPECT_FALSE(a->isPlaceholder());
    EXPECT_EQ(a->getPath(), res("pic.png"));
    // The same picture by relative and by full path is one texture.
    EXPECT_EQ(cache().addImage(res("pic.png")), a);
    // Lookup resolves a relative name in the same way as loading does, so it finds the texture
    // kept under the full path.
    EXPECT_EQ(cache().getTextureForKey("pic.png"), a);

    Texture* jpg = cache().addImage("photo.jpg");
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(jpg->getContentSize(), Size(16, 12));
}

TEST_F(TextureCacheTest, MissingPictureIsAPlaceholderLoggedOnce) {
    LogCapture log;
    Texture* t = cache().addImage("image/none.png");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isPlaceholder());
    EXPECT_EQ(t->getContentSize(), Size(render::kPlaceholderSide, render::kPlaceholderSide));
    // The placeholder is cached like a real picture, so asking again returns the same object.
    EXPECT_EQ(cache().addImage("image/none.png"), t);
    // Dropping the placeholder forces the next request to miss again. The log still holds a single
    // line for the name, so the memory of what was reported has to outlive the texture.
    cache().removeTextureForKey("image/none.png");
    ASSERT_NE(cache().addImage("image/none.png"), nullptr);
    EXPECT_EQ(log.count("image/none.png"), 1u);
}

TEST_F(TextureCacheTest, PlaceholderShowsItsNameWhenTheFontIsThere) {
    text::FontService& fonts = text::FontService::shared();
    fonts.setFontFile(std::string(HALL_RESOURCE_DIR) + "/fonts/wqy-microhei.ttc");
    if (!fonts.ensureLoaded()) {
        // The font service is shared with other tests, so its path is reset before the skip leaves
        // this one.
        fonts.setFontFile("");
        GTEST_SKIP() << "bundled font not in the build's resources";
    }
    Retained<Image> named = TextureCache::makePlaceholderImage("image/fish.png");
    // The second image has the same name but a font file that is absent, so a difference between
    // the two can only come from the drawn text.
    fonts.setFontFile(std::string(HALL_RESOURCE_DIR) + "/fonts/absent.ttc");
    Retained<Image> plain = TextureCache::makePlaceholderImage("image/fish.png");
    // Reset before the next ASSERT, because a failing ASSERT returns from the test at once.
    fonts.setFontFile("");
    ASSERT_EQ(named->getWidth(), render::kPlaceholderSide);
    EXPECT_NE(named->pixels(), plain->pixels());
    // The white frame stays whole.
    EXPECT_EQ(named->pixelAt(0, 0), Color4B(255, 255, 255, 255));
}

TEST_F(TextureCacheTest, StrictModeAndUndecodableFilesFail) {
    // Strict mode makes a difference only for a missing file. One that exists but does not decode
    // fails in both modes and never becomes a placeholder.
    struct Case {
        const char* file;
        bool strict;
        bool loads;
    } cases[] = {
        {"image/none.png", true, false},
        {"broken.png", false, false},  // a file that exists but does not
                                       // decode
        {"broken.png", true, false},
        {"pic.png", true, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        cache().setStrict(c.strict);
        EXPECT_EQ(cache().addImage(c.file) != nullptr, c.loads) << c.file << " strict " << c.strict;
        // Empties the cache so that each row has to load its file afresh and cannot find a texture
        // left by an earlier one.
        cache().removeAllTextures();
    }
}

TEST_F(TextureCacheTest, AddFindAndRemove) {
    Retained<Image> image = Image::create();
    ASSERT_TRUE(image->initWithColor(7, 9, {1, 2, 3, 4}));
    Texture* keyed = cache().addImage(image.get(), "avatar_17");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->getContentSize(), Size(7, 9));
    EXPECT_EQ(cache().getTextureForKey("avatar_17"), keyed);
    // An existing key keeps its texture.
    Retained<Image> other = Image::create();
    ASSERT_TRUE(other->initWithColor(2, 2, {0, 0, 0, 0}));
    // The 2×2 image is ignored and the 7×9 texture comes back, so a caller who wants to replace a
    // picture has to remove its key first.
    EXPECT_EQ(cache().addImage(other.get(), "avatar_17"), keyed);
    // An image that was created but never given pixels cannot become a texture.
    EXPECT_EQ(cache().addImage(Image::create(), "empty"), nullptr);

    cache().removeTextureForKey("avatar_17");
    EXPECT_EQ(cache().getTextureForKey("avatar_17"), nullptr);

    Texture* held = cache().addImage("pic.png");
    Retained<Texture> keep = held;
    cache().addImage("photo.jpg");
    // Gives up references still waiting in the autorelease pool. Afterwards `keep` holds the PNG's
    // texture, while only the cache holds the JPEG's, so just the latter is unused.
    AutoreleasePool::shared().drain();
    cache().removeUnusedTextures();
    EXPECT_EQ(cache().getTextureForKey("pic.png"), held);
    EXPECT_EQ(cache().getTextureForKey("photo.jpg"), nullptr);

    cache().removeTexture(held);
    EXPECT_EQ(cache().getTextureForKey("pic.png"), nullptr);
    EXPECT_EQ(keep->getContentSize(), Size(30, 20));  // in use: lives on uncached

    cache().addImage("photo.jpg");
    cache().removeAllTextures();
    EXPECT_EQ(cache().textureCount(), 0u);
}

TEST_F(TextureCacheTest, DirectorPurgeDropsUnusedTextures) {
    TextureCache::installPurgeListener();  // the fixture reset the Director
    Retained<Texture> kept = cache().addImage("pic.png");
    cache().addImage("photo.jpg");
    AutoreleasePool::shared().drain();
    // The purge has to reach the cache through the listener installed above, and it spares the
    // texture that `kept` holds.
    Director::shared().purgeCachedData();
    EXPECT_EQ(cache().getTextureForKey("pic.png"), kept.get());
    EXPECT_EQ(cache().getTextureForKey("photo.jpg"), nullptr);
}

TEST_F(TextureCacheTest, AsyncLoadsCallBackOnceEachFailuresIncluded) {
    // In strict mode the missing file is reported as null, just like the undecodable one, so both
    // failures look the same to the callback.
    cache().setStrict(true);
    Retained<Node> target = Node::create();
    // Drained first so that the reference left by create() is gone and `before` counts only
    // lasting ones. Otherwise the comparison at the end could be off by one.
    AutoreleasePool::shared().drain();
    const unsigned before = target->getReferenceCount();
    std::map<std::string, int> calls;
    std::map<std::string, Size> sizes;
    const char* files[] = {"pic.png", "pic.png", "photo.jpg", "broken.png", "image/none.png", ""};
    for (const char* f : files) {
        const std::string name = f;
        // `name` is captured by value because it ends with the loop pass, before the callback
        // runs. The two maps are captured by reference and have to live until the last callback
        // has come. A size of (-1, -1) stands for a null texture.
        cache().addImageAsync(name, target.get(), [&, name](Texture* t) {
            ++calls[name];
            sizes[name] = t ? t->getContentSize() : Size(-1, -1);
        });
    }
    EXPECT_TRUE(calls.empty()) << "never called back inside the request";
    EXPECT_GT(target->getReferenceCount(), before) << "the target is held until called back";

    stepUntilLoaded();
    EXPECT_EQ(cache().pendingAsyncCount(), 0u);
    // Two requests for the same file get a callback each, even though they lead to one cached
    // texture.
    EXPECT_EQ(calls["pic.png"], 2);
    EXPECT_EQ(calls["photo.jpg"], 1);
    EXPECT_EQ(calls["broken.png"], 1);
    EXPECT_EQ(calls["image/none.png"], 1);
    EXPECT_EQ(calls[""], 1);
    EXPECT_EQ(sizes["pic.png"], Size(30, 20));
    EXPECT_EQ(sizes["photo.jpg"], Size(16, 12));
    EXPECT_EQ(sizes["broken.png"], Size(-1, -1));
    EXPECT_EQ(sizes["image/none.png"], Size(-1, -1));
    // Once the callbacks are done, the references taken on the target have to be given back, or
    // the node would never be freed.
    EXPECT_EQ(target->getReferenceCount(), before);
    // The loaded picture is cached for later synchronous use.
    EXPECT_NE(cache().getTextureForKey("pic.png"), nullptr);

    // Steps a few more frames to give a wrongly repeated callback the chance to show up.
    for (int i = 0; i < 3; ++i) {
        Director::shared().stepFrame();
    }
    EXPECT_EQ(calls["pic.png"], 2) << "no second delivery";
}

TEST_F(TextureCacheTest, AsyncMissingPictureGivesAPlaceholderOutsideStrictMode) {
    Retained<Node> target = Node::create();
    Texture* got = nullptr;
    int calls = 0;
    cache().addImageAsync("image/none.png", target.get(), [&](Texture* t) {
        got = t;
        ++calls;
    });
    stepUntilLoaded();
    // A missing file still calls back exactly once, here with the placeholder, so the caller gets
    // a usable texture and not null.
    EXPECT_EQ(calls, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->isPlaceholder());
}

}  // namespace
}  // namespace eng::test
