// The remote control in the game, as key sequences: the first key only
// hides the help overlay, the menu key switches between cannon and menu
// mode with its toast, cannon mode aims, steps the multiple and fires (at
// most once within the fire spacing), menu mode moves the focus, and the
// back code also asks to quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/CannonManager.h"
#include "Game/GameCmd.h"
#include "Game/KeyModeRules.h"
#include "Game/OperateUILayer.h"
#include "GameTestSupport.h"
#include "Widgets/TVFocus.h"
#include "engine/text/Label.h"

namespace {

using namespace keymode;

// Checks the key rules first as plain functions and then through a running game. In the game, keys
// go to the operating layer, either by way of the focus tool or directly, and the layer turns them
// into shots, multiple steps, focus moves, a mode change or the quit box. The results are read
// from the layer's children and from the fire packets the room recorded. The first key is used up
// by the help overlay, so a sequence has to spend one key before its others act. The fake clock
// stands still unless a test moves it, which decides whether a second shot gets through.
TEST(KeyModeRules, RoutesAndActions) {
    struct Case {
        bool help, cannon;
        int key;
        Route route;
        bool quit;
    };
    // A visible help overlay wins over both the mode and the back key, so back does not ask to
    // quit there. Once it is hidden, back keeps the route of its mode and sets the quit flag in
    // addition.
    const Case cases[] = {
        {true, true, kKeyEnter, Route::HideHelp, false}, {true, false, kKeyBack, Route::HideHelp, false},
        {false, true, kKeyLeft, Route::Cannon, false},   {false, false, kKeyLeft, Route::FocusList, false},
        {false, true, kKeyBack, Route::Cannon, true},    {false, false, kKeyBack, Route::FocusList, true},
    };
    for (const Case& c : cases) {
        const KeyStep step = RouteKey(c.help, c.cannon, c.key);
        EXPECT_EQ(step.route, c.route) << c.key;
        EXPECT_EQ(step.quit, c.quit) << c.key;
    }
    // Back has no cannon action, since quitting travels in the separate flag. Codes without a
    // meaning for the cannon, such as 2 and 99, give None too.
    const std::pair<int, CannonAction> actions[] = {
        {kKeyLeft, CannonAction::Turn},
        {kKeyRight, CannonAction::Turn},
        {kKeyUp, CannonAction::MultipleUp},
        {kKeyDown, CannonAction::MultipleDown},
        {kKeyEnter, CannonAction::Fire},
        {kKeyBack, CannonAction::None},
        {2, CannonAction::None},
        {99, CannonAction::None},
    };
    for (const auto& [key, action] : actions) {
        EXPECT_EQ(CannonActionFor(key), action) << key;
    }
    // The argument is the mode being left, while the toast names the one being entered.
    EXPECT_FALSE(ToggleMode(true).cannonMode);
    EXPECT_STREQ(ToggleMode(true).toast, kTextMenuMode);
    EXPECT_TRUE(ToggleMode(false).cannonMode);
    EXPECT_STREQ(ToggleMode(false).toast, kTextCannonMode);
}

// One input of a sequence: a remote code through the focus tool, the menu
// key, or time passing.
constexpr int kMenu = -1;
// Shares one list with the remote codes, so it must differ from all of them. 300 ms is long enough
// for the fire spacing to pass.
constexpr int kWait300 = -2;

class KeyModeTest : public gametest::GameTest {};

TEST_F(KeyModeTest, KeySequences) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool helpShown;
        bool cannonMode;
        const char* toast;  // null: none
        size_t fires;
        int multipleDelta;  // of the multiple (one a step near the bottom)
        bool quitBox;
        bool focused;  // a focus mark on the recharge button
    };
    // The leading key in most rows only hides the help. In "up twice, down once" three ups are
    // therefore two steps up, and the down leaves a difference of 1. The menu key is not used up
    // in this way: it changes the mode and leaves the help showing. In menu mode the mark starts
    // on the recharge button, down takes it away from there, and back leaves it in place.
    const Case cases[] = {
        {"nothing", {}, true, true, nullptr, 0, 0, false, false},
        {"the first key only hides the help", {kKeyEnter}, false, true, nullptr, 0, 0, false, false},
        {"enter fires", {kKeyLeft, kKeyEnter}, false, true, nullptr, 1, 0, false, false},
        {"two enters in 200 ms fire once",
         {kKeyUp, kKeyEnter, kKeyEnter},
         false,
         true,
         nullptr,
         1,
         0,
         false,
         false},
        {"two enters apart fire twice",
         {kKeyUp, kKeyEnter, kWait300, kKeyEnter},
         false,
         true,
         nullptr,
         2,
         0,
         false,
         false},
        {"up twice, down once", {kKeyUp, kKeyUp, kKeyUp, kKeyDown}, false, true, nullptr, 0, 1, false, false},
        {"menu mode", {kKeyUp, kMenu}, false, false, kTextMenuMode, 0, 0, false, true},
        {"menu mode: down moves the focus, not the multiple",
         {kKeyUp, kMenu, kKeyDown},
         false,
         false,
         kTextMenuMode,
         0,
         0,
         false,
         false},
        {"two menu presses: cannon again",
         {kKeyUp, kMenu, kMenu},
         false,
         true,
         kTextCannonMode,
         0,
         0,
         false,
         false},
        {"menu key while the help shows", {kMenu}, true, false, kTextMenuMode, 0, 0, false, true},
        {"back asks to quit", {kKeyUp, kKeyBack}, false, true, nullptr, 0, 0, true, false},
        {"back in menu mode too", {kKeyUp, kMenu, kKeyBack}, false, false, kTextMenuMode, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus tool is one shared object, so listeners left by an earlier case could
        // otherwise receive the keys.
        CTVFocusTool::GetTVFocusTool()->clearForTest();
        CGameManager* game = StartGame();
        engine().stepFrames(1);
        COperateUILayer* ui = game->GetOperateUILayer();
        ASSERT_NE(ui, nullptr);
        // Keys given to the focus tool reach the layer only as its top listener; without this the
        // sequences would test nothing.
        ASSERT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), ui);
        const int multipleBefore = game->GetCurrentMultiple();
        // The expected differences hold only while one key press changes the multiple by 1, which
        // is so near the bottom.
        ASSERT_LT(multipleBefore, 4);
        // Moves past the fire spacing, so the first shot of a sequence is not held back by it.
        AdvanceMs(1000);
        for (int key : c.keys) {
            if (key == kMenu) {
                // The menu key goes to the layer itself, not through the focus tool.
                ui->onKeyMenu();
            } else if (key == kWait300) {
                AdvanceMs(300);
            } else {
                // As the room scene hands the remote's keys on.
                CTVFocusTool::GetTVFocusTool()->OnActionTV(key);
            }
        }
        // Hiding makes the overlay invisible but keeps it as a node, so it must exist in each
        // case.
        ASSERT_NE(ui->HelpOverlay(), nullptr);
        EXPECT_EQ(ui->HelpOverlay()->isVisible(), c.helpShown);
        EXPECT_EQ(ui->CannonKeyMode(), c.cannonMode);
        eng::Node* toast = ui->getChildByTag(COperateUILayer::kToastTag);
        if (c.toast == nullptr) {
            EXPECT_EQ(toast, nullptr);
        } else {
            // After two menu presses the toast found by the tag has to carry the second text.
            ASSERT_NE(toast, nullptr);
            EXPECT_TRUE(gametest::ShowsText(toast, c.toast));
        }
        EXPECT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), c.fires);
        EXPECT_EQ(game->GetCurrentMultiple() - multipleBefore, c.multipleDelta);
        EXPECT_EQ(ui->getChildByTag(COperateUILayer::kQuitBoxTag) != nullptr, c.quitBox);
        EXPECT_EQ(ui->FocusList()->isMarked(kDefaultFocusX, kDefaultFocusY), c.focused);
        game->removeFromParentAndCleanup(true);
        engine().stepFrames(1);
        // Taking the game off the scene must also take its layer off the focus tool, or later keys
        // would go to a layer that has left. Only the address is compared here.
        EXPECT_NE(CTVFocusTool::GetTVFocusTool()->topListener(), ui);
    }
}

TEST_F(KeyModeTest, LeftAndRightTurnTheCannonInCannonModeOnly) {
    CTVFocusTool::GetTVFocusTool()->clearForTest();
    CGameManager* game = StartGame();
    engine().stepFrames(1);
    COperateUILayer* ui = game->GetOperateUILayer();
    ui->TVkeyArrowClicked(kKeyEnter);  // hides the help
    AdvanceMs(1000);
    ui->TVkeyArrowClicked(kKeyLeft);
    ui->TVkeyArrowClicked(kKeyLeft);
    ui->TVkeyArrowClicked(kKeyEnter);
    ASSERT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), 1u);
    // The angle is taken from the fire packet, so the test sees the direction that is really sent.
    const float turned = Room().Of(gamecmd::GAME_C_USER_FIRE)[0].As<CMD_C_UserFire>().angle;
    ui->onKeyMenu();
    ui->TVkeyArrowClicked(kKeyRight);  // moves the focus, not the cannon
    // Back to cannon mode, as enter would not fire in menu mode.
    ui->onKeyMenu();
    AdvanceMs(1000);
    ui->TVkeyArrowClicked(kKeyEnter);
    ASSERT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), 2u);
    // An equal angle shows that the right key pressed in menu mode never reached the cannon.
    EXPECT_FLOAT_EQ(Room().Of(gamecmd::GAME_C_USER_FIRE)[1].As<CMD_C_UserFire>().angle, turned);
    // Three turns to the right outweigh the two to the left, so the cannon cannot end at the
    // earlier angle.
    ui->TVkeyArrowClicked(kKeyRight);
    ui->TVkeyArrowClicked(kKeyRight);
    ui->TVkeyArrowClicked(kKeyRight);
    AdvanceMs(1000);
    ui->TVkeyArrowClicked(kKeyEnter);
    ASSERT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), 3u);
    EXPECT_NE(Room().Of(gamecmd::GAME_C_USER_FIRE)[2].As<CMD_C_UserFire>().angle, turned);
}

}  // namespace
