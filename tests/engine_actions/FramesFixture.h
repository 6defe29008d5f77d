// Four 16-pixel frames cut from one red picture, for the frame actions.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "ActionFixture.h"
#include "engine/render/Animation.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

namespace eng::actions_test {

// Cuts four frames from one texture and builds animations from the last three, leaving frames[0]
// free as a start picture. The frames are retained here and dropped before the base fixture is
// torn down.
class FramesTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        Image* image = Image::create();
        ASSERT_TRUE(image->initWithColor(64, 16, Color4B(255, 0, 0, 255)));
        Texture* texture = Texture::createWithImage(image);
        ASSERT_NE(texture, nullptr);
        for (int i = 0; i < 4; ++i) {
            // Frame i starts at x = 16 * i, so the origins are 0, 16, 32 and 48. The picture has
            // one colour, so only this rectangle tells the frames apart.
            frames.push_back(SpriteFrame::createWithTexture(texture, Rect(16.0f * i, 0, 16, 16)));
        }
    }
    void TearDown() override {
        frames.clear();
        ActionTest::TearDown();
    }

    // Frames 1..3, each `delay` s.
    Animation* Walk(float delay, bool restore = false) {
        // Three frames make one round last 3 * delay.
        Animation* a = Animation::createWithSpriteFrames({frames[1], frames[2], frames[3]}, delay);
        a->setRestoreOriginalFrame(restore);
        return a;
    }

    std::vector<Retained<SpriteFrame>> frames;
};

}  // namespace eng::actions_test
