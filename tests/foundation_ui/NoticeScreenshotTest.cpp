/*
 * Draws a toast, a waiting box and a modal box over a white stage, then checks the saved picture
 * files and single pixels of the captured screen. The test adds the three one after another to the
 * same layer and takes none away, so the order of the steps decides what each picture can show.
 * Captures are kept as images, which lets the last check look back at the screen as it was before
 * the modal box.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "Widgets/ModalDialogLayer.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/UiKitDefs.h"
#include "engine/render/Image.h"
#include "engine/render/Screenshot.h"
#include "engine/services/Files.h"

namespace {

using uitest::UiTest;

class NoticeScreenshotTest : public UiTest {
protected:
    // White at z order -1 lies behind the nodes under test, so whatever they draw shows as a pixel
    // darker than 255.
    eng::Layer* whiteStage() {
        eng::Layer* layer = stage();
        layer->addChild(eng::LayerColor::create(eng::Color4B(255, 255, 255, 255)), -1);
        return layer;
    }
    void addNotice(eng::Node* parent, CNoticeStatus status, const char* text) {
        CNoticeLayer* notice = CNoticeLayer::create(
            parent, status, text, 1.0, eng::Size(uikit::kNoticeBoxWidth, uikit::kNoticeBoxHeight));
        ASSERT_NE(notice, nullptr);
        parent->addChild(notice, uikit::kNoticeZOrder, uikit::kNoticeTag);
    }
    static int brightness(const eng::Color4B& c) { return (c.r + c.g + c.b) / 3; }
    bool saved(const char* name) {
        const bool ok = eng::saveScreenshot(name);
        return ok && eng::Files::shared().exists(eng::Files::shared().writablePath() + name);
    }
};

TEST_F(NoticeScreenshotTest, ToastWaitingBoxAndModalBoxAreDrawn) {
    eng::Layer* layer = whiteStage();
    eng::Retained<eng::Image> empty(eng::captureScreen());
    ASSERT_NE(empty.get(), nullptr);
    // 640 - 320 turns a height counted from the bottom of the window into an image row.
    EXPECT_EQ(brightness(empty->pixelAt(480, 640 - 320)), 255);

    eng::Node* toastHost = eng::Node::create();
    layer->addChild(toastHost);
    addNotice(toastHost, NOTICE_TOAST, "Saved");
    engine().runSeconds(0.5);
    EXPECT_TRUE(saved("toast.png"));
    eng::Retained<eng::Image> toast(eng::captureScreen());
    // The box stands at the window centre once it has risen.
    EXPECT_LT(brightness(toast->pixelAt(480 - 150, 640 - 320)), 250);

    eng::Node* waitingHost = eng::Node::create();
    layer->addChild(waitingHost);
    addNotice(waitingHost, NOTICE_WAITING, "Connecting...");
    engine().stepFrames(1);
    EXPECT_TRUE(saved("waiting.png"));

    ModalDialogLayer* box = ModalDialogLayer::create("");
    ASSERT_NE(box, nullptr);
    box->setContentText("Quit the game?", 32, 60, 40);
    box->addButton(uikit::kOkButtonPicture, uikit::kOkButtonPicture, "", uikit::kModalOkTag);
    box->addButton(uikit::kCloseButtonPicture, uikit::kCloseButtonPicture, "", uikit::kModalCloseTag);
    layer->addChild(box, 10, 77);
    engine().stepFrames(1);
    EXPECT_TRUE(saved("modal.png"));
    eng::Retained<eng::Image> modal(eng::captureScreen());
    // The dim layer darkens the white corner to about 40 %.
    EXPECT_NEAR(brightness(modal->pixelAt(5, 5)), 102, 6);
    // The earlier toast capture is white at the same pixel, so the 102 (255 × 0.4) comes from what
    // was added later and not from the toast.
    EXPECT_EQ(brightness(toast->pixelAt(5, 5)), 255);
}

}  // namespace
