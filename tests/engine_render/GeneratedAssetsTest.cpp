// The sheets and emitter files the asset tool writes load through the
// picture layer as they stand (strict pictures: nothing may be missing).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "engine/widgets/ParticleSystem.h"

namespace eng::test {
namespace {

// Stands apart from PictureTest because it reads the build's real resources instead of a temporary
// root, so it saves and restores the shared state itself.
class GeneratedAssets : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the possible skip, since TearDown runs for a skipped test too and puts this
        // value back. One sheet stands for the whole set: if it is there but another file is not,
        // the tests fail instead of skipping.
        m_oldRoot = Files::shared().resourceRoot();
        Files::shared().setResourceRoot(HALL_RESOURCE_DIR);
        if (!Files::shared().exists("image/Logon/fish9.plist")) {
            GTEST_SKIP() << "generated assets not in the build's resources";
        }
        // Textures left by earlier tests go first, so that the pictures are looked up under the
        // new root.
        TextureCache::getInstance().removeAllTextures();
        TextureCache::getInstance().setStrict(true);
    }
    void TearDown() override {
        // Scenes go first, then objects waiting in the pool, such as emitters that were not given
        // a parent, and then the caches. Strict mode and the root are shared by the whole process,
        // so later tests depend on both being put back.
        Director::shared().reset();
        AutoreleasePool::shared().drain();
        SpriteFrameCache::getInstance().removeAllSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        TextureCache::getInstance().setStrict(false);
        Files::shared().setResourceRoot(m_oldRoot);
    }
    std::string m_oldRoot;
};

TEST_F(GeneratedAssets, LogonSheetsGiveTheirFrames) {
    struct Case {
        const char* sheet;
        const char* prefix;
        // Given by hand because the number in the sheet's name is not the count: fish17 is checked
        // for 6 frames.
        int frames;
    } cases[] = {{"image/Logon/fish9.plist", "fish9_", 9}, {"image/Logon/fish17.plist", "fish17_", 6}};
    for (const Case& c : cases) {
        ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(c.sheet)) << c.sheet;
        for (int i = 1; i <= c.frames; ++i) {
            char name[32];
            // Numbering starts at 1 with two digits, so the first sheet is asked for fish9_01.png
            // to fish9_09.png.
            std::snprintf(name, sizeof(name), "%s%02d.png", c.prefix, i);
            SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            // A frame may touch the right or top edge of its sheet but not pass it.
            const Size tex = frame->getTexture()->getContentSize();
            EXPECT_LE(frame->getRect().getMaxX(), tex.width) << name;
            EXPECT_LE(frame->getRect().getMaxY(), tex.height) << name;
            EXPECT_NE(Sprite::createWithSpriteFrameName(name), nullptr) << name;
        }
    }
}

TEST_F(GeneratedAssets, EmitterFilesLoadWithTheirPictures) {
    for (const char* file : {"effects/qipao.plist", "effects/qipaoshao.plist", "effects/huayutexiao1.plist",
                             "effects/qiudou.plist"}) {
        ParticleSystem* fx = ParticleSystem::create(file);
        ASSERT_NE(fx, nullptr) << file;
        EXPECT_GT(fx->getConfig().maxParticles, 0) << file;
        ASSERT_NE(fx->getTexture(), nullptr) << file;
        // A texture that is not null could still be a placeholder, so that is checked separately.
        EXPECT_FALSE(fx->getTexture()->isPlaceholder()) << file;
    }
}

}  // namespace
}  // namespace eng::test
