/*
 * Runs a whole game scene and checks what the seats show and how the local player's controls
 * respond. Each test starts a game with StartGame for a chosen local chair, drives it through the
 * cannon manager, the control layer or engine touches, and then reads the nodes back or looks at
 * the commands that Room() collected. SeatDisplay covers pictures, downloads, labels and pop-ups,
 * while CannonTouch covers fingers, the blade and the lock skill. Registered callbacks and stored
 * face files outlive a game, so the test that sets them clears them. Where a loop starts a second
 * game, the first is detached and a frame is stepped before the next pass.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Game/CannonManager.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/GameCmd.h"
#include "Game/OperateUILayer.h"
#include "Game/PlayLayers.h"
#include "GameTestSupport.h"
#include "Widgets/ImageDownloader.h"
#include "Widgets/SpriteButton.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpBackend.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/services/Files.h"
#include "engine/text/CharMapLabel.h"
#include "engine/widgets/MotionStreak.h"

namespace {

using gametest::GameTest;

// Gives the path of the sprite's texture. A null sprite or one without a texture gives an empty
// string, so a check for a named picture fails with a message instead of crashing.
std::string PictureOf(const eng::Sprite* sprite) {
    return sprite != nullptr && sprite->getTexture() != nullptr ? sprite->getTexture()->getPath() : "";
}

// The size test must come first: the sizes are unsigned, so with a text shorter than the tail the
// subtraction would wrap to a huge position and compare would throw. Matching only the tail keeps
// the checks independent of the folder the resources are loaded from.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Encodes a one-colour picture in memory to serve as the body of a scripted reply. The string is
// built from the range, not from a C string, because PNG data contains zero bytes.
std::string PngBytes(int width, int height) {
    eng::Retained<eng::Image> image(eng::Image::create());
    image->initWithColor(width, height, eng::Color4B(10, 200, 40, 255));
    std::vector<uint8_t> out;
    image->encodePng(out);
    return std::string(out.begin(), out.end());
}

class SeatDisplay : public GameTest {
protected:
    // Waits until the client has no request pending, with 60 as the limit given to runUntil, then
    // steps one more frame before the caller looks at the sprites.
    void settleHttp() {
        engine().runUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; }, 60);
        engine().stepFrames(1);
    }
    // Static because the opener is registered as a plain function and has no fixture object to
    // count in. The value carries over between tests, so a test that reads it sets it to zero
    // first.
    static int s_opened;
    static bool CountOpen(eng::Node&) {
        ++s_opened;
        return true;
    }
};
int SeatDisplay::s_opened = 0;

// Local chair 2 gives the normal view and local chair 0 the rotated one. In each view all four
// chairs are checked first as shown and then as hidden.
TEST_F(SeatDisplay, SeatsShowAndHideForEachChairInBothViews) {
    for (const uint16_t me : {uint16_t{2}, uint16_t{0}}) {
        // Chairs 0 and 1 have their places at the top of the table, so a local player there gets
        // the view turned by 180 degrees. Faces and marks are turned as well, which makes them
        // upright on the screen.
        const bool rotated = me < 2;
        SCOPED_TRACE(rotated ? "rotated view" : "normal view");
        CGameManager* game = StartGame(me);
        CCannonManager* cannons = game->GetCannonManager();
        for (uint16_t chair = 0; chair < 4; ++chair) {
            SCOPED_TRACE(chair);
            const SeatNodes& seat = cannons->Seat(chair);
            EXPECT_TRUE(seat.board->isVisible());
            EXPECT_TRUE(seat.plate->isVisible());
            EXPECT_TRUE(seat.faceFrame->isVisible());
            EXPECT_TRUE(cannons->GetCannonSprite(chair)->isVisible());
            EXPECT_FALSE(seat.waiting->isVisible());
            EXPECT_EQ(seat.faceFrame->getRotation(), rotated ? 180.f : 0.f) << "faces read upright";
            EXPECT_EQ(seat.plus->isVisible(), chair == me) << "only the local seat has its buttons";
            EXPECT_EQ(seat.base->isVisible(), chair == me);
            if (rotated) {
                EXPECT_EQ(seat.waiting->getRotation(), 180.f);
                EXPECT_EQ(seat.frozenMark->getRotation(), 180.f);
            }

            // A score and a super card are set before hiding, so the checks below prove that
            // ShowUserCannon(chair, false) clears them and do not just find the starting values.
            cannons->SetFishScore(chair, 700);
            cannons->UpdateUserSuperCard(chair, true);
            cannons->ShowUserCannon(chair, false);
            EXPECT_FALSE(seat.board->isVisible());
            EXPECT_FALSE(seat.plate->isVisible());
            EXPECT_FALSE(seat.faceFrame->isVisible());
            EXPECT_FALSE(cannons->GetCannonSprite(chair)->isVisible());
            EXPECT_TRUE(seat.waiting->isVisible());
            EXPECT_FALSE(cannons->GetUserSuperCard(chair));
            EXPECT_EQ(cannons->GetFishScore(chair), 0);
            // Hiding a seat also forgets its player: the stored user id goes back to 0.
            EXPECT_EQ(cannons->m_dwUserID[chair], 0u);
        }
        if (rotated) {
            const SeatNodes& own = cannons->Seat(me);
            EXPECT_EQ(own.plus->getPositionX(), -22.f) << "the local buttons swap sides";
            EXPECT_EQ(own.minus->getPositionX(), 129.f);
            EXPECT_TRUE(own.plus->isFlipX());
        }
        // Chairs above 3 from the server change nothing.
        cannons->ShowUserCannon(4, true);
        // These calls have no assertions of their own. Chairs 4, 7 and 9 lie outside the table's 0
        // to 3, and a crash or a sanitizer report is what would fail the test here.
        cannons->SetUserIDArray(7, 55);
        cannons->setVipStatus(4, true, 4);
        cannons->UpdateUserSuperCard(9, true);
        cannons->xiaoyufenshu(100, 4, 3);
        cannons->ShowFrozenMark(4, true);
        // Detach this game and run a frame before the loop starts the next one for the other view.
        game->removeFromParent();
        engine().stepFrames(1);
    }
}

// Goes through the sources of a face in turn: the numbered picture, a reply that is no picture, a
// stored file that is no picture, a good download, and a download for a player who has left the
// chair. The numbered face is set at once, and a custom one replaces it only after it has decoded.
TEST_F(SeatDisplay, FacesFromNumbersAndDownloads) {
    struct Case {
        int face;
        const char* picture;
    };
    // Number 3 has a picture of its own, while 8 and 9 are outside the numbered set and fall back
    // to rw0.
    const Case cases[] = {
        {9, "image/selfinfo/rw0.png"}, {3, "image/selfinfo/rw3.png"}, {8, "image/selfinfo/rw0.png"}};
    CGameManager* game = StartGame(2);
    CCannonManager* cannons = game->GetCannonManager();
    for (const Case& c : cases) {
        cannons->onSetUserFaceByID(c.face, 1);
        EXPECT_TRUE(EndsWith(PictureOf(cannons->Seat(1).face), c.picture)) << c.face;
    }

    // A custom face: one that does not decode keeps the numbered face; one
    // that does replaces it, scaled to 49 wide.
    tagUserData& user = Room().users[1];
    // The address goes into the room's user record because onSetUserFaceByID receives only a face
    // number and a chair. The call therefore has to come after this line.
    std::strcpy(user.szCustomFaceURL, "http://pics.test/face.png");
    // Downloads are stored under a name made from the user id. The test needs the same name to
    // plant a file and to remove it again.
    const std::string file = "face" + std::to_string(user.dwUserID) + ".png";
    // The status is 200, so the request itself succeeds and only the decoding can turn this reply
    // down.
    engine().http().reply("GET", "http://pics.test/", 200, "<html>not a picture</html>");
    cannons->onSetUserFaceByID(9, 1);
    settleHttp();
    EXPECT_TRUE(EndsWith(PictureOf(cannons->Seat(1).face), "image/selfinfo/rw0.png"));

    // The same failure from the other source: the bytes that do not decode now lie on disk. Face 2
    // is used so that rw2 cannot be confused with the rw0 left by the step before.
    const std::string garbage = "garbled";
    ASSERT_TRUE(eng::Files::shared().writeBytes(eng::Files::shared().writablePath() + file, garbage.data(),
                                                garbage.size()));
    cannons->onSetUserFaceByID(2, 1);  // the stored file answers at once
    settleHttp();
    EXPECT_TRUE(EndsWith(PictureOf(cannons->Seat(1).face), "image/selfinfo/rw2.png"));
    // The file must go before the next step, or the stored bytes would answer again and the new
    // reply would never be asked for.
    std::remove((eng::Files::shared().writablePath() + file).c_str());

    // The earlier rule covers the same address, so it is dropped before the one with a real
    // picture is added.
    engine().http().clearRules();
    engine().http().reply("GET", "http://pics.test/", 200, PngBytes(98, 98));
    cannons->onSetUserFaceByID(2, 1);
    settleHttp();
    // The picture is 98 wide and is fitted to 49, so the scale is 49 / 98 = 0.5.
    EXPECT_FLOAT_EQ(cannons->Seat(1).face->getScale(), 0.5f);
    EXPECT_FALSE(EndsWith(PictureOf(cannons->Seat(1).face), "rw2.png"));
    std::remove((eng::Files::shared().writablePath() + file).c_str());

    // A download that comes after the chair changed hands is not shown.
    std::strcpy(Room().users[3].szCustomFaceURL, "http://late.test/face.png");
    engine().http().reply("GET", "http://late.test/", 200, PngBytes(60, 60), 5);
    cannons->onSetUserFaceByID(4, 3);
    // The reset runs before any frame is stepped, so the chair has already lost its player when
    // settleHttp lets the reply in.
    cannons->ResetUserIDArray(Room().users[3].dwUserID);
    settleHttp();
    // The picture is still the numbered one for face 4: the reset leaves it alone and the late
    // download does not replace it.
    EXPECT_TRUE(EndsWith(PictureOf(cannons->Seat(3).face), "image/selfinfo/rw4.png"));
    std::remove(
        (eng::Files::shared().writablePath() + "face" + std::to_string(Room().users[3].dwUserID) + ".png")
            .c_str());
}

// Covers the lifetime of a request: the scene that asked for the picture is removed while the
// reply is still outstanding, and the reply must then find nothing to write to.
TEST_F(SeatDisplay, ADownloadAfterTheGameHasGoneIsDropped) {
    CGameManager* game = StartGame(2);
    tagUserData& user = Room().users[0];
    std::strcpy(user.szCustomFaceURL, "http://slow.test/face.png");
    engine().http().reply("GET", "http://slow.test/", 200, PngBytes(40, 40), 10);
    game->GetCannonManager()->onSetUserFaceByID(1, 0);
    game->removeFromParent();
    engine().stepFrames(2);
    settleHttp();  // under the sanitizers a write to a freed seat would stop here
    // This count belongs to the image centre, a singleton that outlives the game, and not to the
    // HTTP client that settleHttp waits for. Zero shows that no entry for the removed seat is left
    // behind.
    EXPECT_EQ(CImageNotificationCenter::sharedImageNotificationCenter()->pendingCount(), 0u);
    std::remove(
        (eng::Files::shared().writablePath() + "face" + std::to_string(user.dwUserID) + ".png").c_str());
}

// The steps run on one seat and their order matters. Levels 3 and 5 have no picture, so each
// expects the one from the step before: 4 sets vip4, 3 keeps it, 1 sets vip1, 5 keeps it, 2 sets
// vip2.
TEST_F(SeatDisplay, VipBadgesKeepTheirPictureForLevelsWithout) {
    CGameManager* game = StartGame(2);
    CCannonManager* cannons = game->GetCannonManager();
    struct Step {
        int level;
        const char* picture;
    };
    const Step steps[] = {{4, "image/cannon/vip4.png"},
                          {3, "image/cannon/vip4.png"},
                          {1, "image/cannon/vip1.png"},
                          {5, "image/cannon/vip1.png"},
                          {2, "image/cannon/vip2.png"}};
    for (const Step& s : steps) {
        cannons->setVipStatus(0, true, s.level);
        EXPECT_TRUE(cannons->Seat(0).vip->isVisible());
        EXPECT_TRUE(EndsWith(PictureOf(cannons->Seat(0).vip), s.picture)) << s.level;
    }
    cannons->setVipStatus(0, false, 0);
    EXPECT_FALSE(cannons->Seat(0).vip->isVisible());

    // SetUserIDArray gets only a chair and an id, so the member level has to be in the user record
    // before the call for the badge to appear.
    Room().users[1].cbMemberOrder = 4;
    cannons->SetUserIDArray(1, Room().users[1].dwUserID);
    EXPECT_TRUE(cannons->Seat(1).vip->isVisible()) << "a VIP player's seat shows the badge";
}

// Each case stores a mission, asks for it to be shown and then destroys it, so the next case
// starts with an empty panel. The panel appears only when the time is above zero and at least one
// count is too.
TEST_F(SeatDisplay, MissionsShowOnlyWithTimeAndACount) {
    struct Case {
        int32_t seconds, count1, count2;
        bool shows;
    };
    // Time without counts (300, 0, 0) and counts without time (0, 3, 2) both stay hidden. One
    // count is enough, whichever of the two it is.
    const Case cases[] = {{0, 3, 2, false}, {300, 0, 0, false}, {3725, 3, 0, true}, {10, 0, 2, true}};
    CGameManager* game = StartGame(2);
    CCannonManager* cannons = game->GetCannonManager();
    COperateUILayer* controls = game->GetOperateUILayer();
    ASSERT_NE(controls->GetMissionPanel(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        seatrules::MissionValues m;
        m.seconds = c.seconds;
        m.kind1 = 3;
        m.count1 = c.count1;
        m.kind2 = 9;
        m.count2 = c.count2;
        // The four values differ from each other and from the counts, so two labels that changed
        // places would show up in the checks below.
        m.value16 = 16;
        m.value20 = 20;
        m.value32 = 32;
        m.value36 = 36;
        cannons->SetGameMission(m);
        cannons->ShowGameMission(true);
        eng::Sprite* panel = controls->GetMissionPanel();
        EXPECT_EQ(panel->isVisible(), c.shows);
        EXPECT_EQ(panel->getChildByTag(10) != nullptr, c.shows);
        if (c.shows) {
            EXPECT_EQ(controls->MissionLabelText(0), "20");
            EXPECT_EQ(controls->MissionLabelText(1), "36");
            EXPECT_EQ(controls->MissionLabelText(2), std::to_string(c.count1));
            EXPECT_EQ(controls->MissionLabelText(3), std::to_string(c.count2));
            EXPECT_EQ(controls->MissionLabelText(4), "16");
            EXPECT_EQ(controls->MissionLabelText(5), "32");
            EXPECT_EQ(panel->getChildByTag(11) != nullptr, true);
            // 3725 seconds are 1 * 3600 + 2 * 60 + 5, which reads 01:02:05.
            if (c.seconds == 3725) {
                EXPECT_EQ(controls->MissionLabelText(6), "01:02:05");
            }
            EXPECT_GT(controls->GetChatButton()->getPositionX(), 100.f) << "the chat button steps aside";
        }
        // Destroying is checked for the hidden cases as well: it has to work when no mission
        // children were ever built, and it also puts the chat button back to the left of 100.
        cannons->DestroyGameMission();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(panel->getChildByTag(10), nullptr);
        EXPECT_EQ(cannons->m_Mission.seconds, 0);
        EXPECT_LT(controls->GetChatButton()->getPositionX(), 100.f);
    }
    // No checks follow these two calls. They only run the success effect with a second argument of
    // zero and with a positive one.
    cannons->ShowMissionSuccess(3, 0);
    cannons->ShowMissionSuccess(3, 500);
}

// The same seat is filled and emptied twice, once for each way a leave can be reported, and both
// must end in the same cleared state.
TEST_F(SeatDisplay, LeavingResetsScoreMultipleChipsAndBadge) {
    CGameManager* game = StartGame(2);
    CCannonManager* cannons = game->GetCannonManager();
    // Hooks() gives the general interface, while the chip rows are reached through
    // CPlayLayerHooks. The pointer cast yields null for another type, and the assertion then stops
    // the test before it is used.
    auto* hooks = dynamic_cast<CPlayLayerHooks*>(&game->Hooks());
    ASSERT_NE(hooks, nullptr);
    for (const bool byChair : {false, true}) {
        SCOPED_TRACE(byChair ? "leave by chair" : "leave by id");
        const uint16_t chair = 1;
        tagUserData& user = Room().users[chair];
        // The player has to enter again on each pass, because the leave at the end of the first
        // pass cleared the seat.
        game->OnEventUserEnter(&user, chair, false);
        cannons->SetFishScore(chair, 5000);
        cannons->SetCannonMulriple(chair, 100);
        cannons->setVipStatus(chair, true, 2);
        hooks->AddJetton(chair, 5000);
        // Without chips in the row here, the check for an empty row after the leave would prove
        // nothing.
        ASSERT_FALSE(hooks->Jettons()->Rows().Row(chair).empty());
        if (byChair) {
            game->OnEventUserLeave(&user, chair, false);
        } else {
            // 0xFFFF is no chair at the table, so the seat has to be found from the user record
            // instead.
            game->OnEventUserLeave(&user, 0xFFFF, false);
        }
        EXPECT_EQ(cannons->GetFishScore(chair), 0);
        // A cleared seat goes back to a multiple of 1, not 0.
        EXPECT_EQ(cannons->GetMultiple(chair), 1);
        EXPECT_TRUE(hooks->Jettons()->Rows().Row(chair).empty());
        EXPECT_FALSE(cannons->Seat(chair).vip->isVisible());
        EXPECT_TRUE(cannons->Seat(chair).waiting->isVisible());
    }
}

// The local chair is 2, so of the four button handlers only the one ending in 2 may reach the
// opener.
TEST_F(SeatDisplay, OnlyTheLocalSeatsLevelButtonOpensTheDialog) {
    COperateUILayer::RegisterOpener(GameDialog::CannonLevel, &SeatDisplay::CountOpen);
    s_opened = 0;
    CGameManager* game = StartGame(2);
    CCannonManager* cannons = game->GetCannonManager();
    cannons->onListenUpCannonLv_0();
    cannons->onListenUpCannonLv_1();
    cannons->onListenUpCannonLv_3();
    EXPECT_EQ(s_opened, 0) << "another seat's button does nothing";
    cannons->onListenUpCannonLv_2();
    EXPECT_EQ(s_opened, 1);
    // Bullet kind 5 counts as the energy cannon. The same button that worked a moment ago must now
    // leave the count at 1.
    game->SetCurrentBulletKind(5);
    cannons->onListenUpCannonLv_2();
    EXPECT_EQ(s_opened, 1) << "refused while the energy cannon is on";
    // The opener is registered on the class, not on this game, so it would stay in place for later
    // tests if it were not taken out here.
    COperateUILayer::RegisterOpener(GameDialog::CannonLevel, nullptr);

    // The level is stored first, since UpdateUserCannonLv gets only the chair. Level 3 then gives
    // the two-digit name Lv03.
    cannons->SetCannonLevel(2, 3);
    cannons->UpdateUserCannonLv(2);
    EXPECT_TRUE(EndsWith(PictureOf(cannons->Seat(2).levelBadge), "image/UpCannonLv/Lv03.png"));
}

// Runs once for the normal view with chair 2 and once for the rotated view with chair 1, where the
// label is turned by 180 degrees to stay readable.
TEST_F(SeatDisplay, CountDownsSitOnTheStateSprites) {
    for (const uint16_t me : {uint16_t{2}, uint16_t{1}}) {
        CGameManager* game = StartGame(me);
        CCannonManager* cannons = game->GetCannonManager();
        eng::CharMapLabel* ion = cannons->GetCountDownLabel(1);
        ASSERT_NE(ion, nullptr);
        cannons->onUpdateCountDownTimer(1, 15);
        EXPECT_TRUE(ion->isVisible());
        EXPECT_EQ(ion->getString(), "15");
        EXPECT_EQ(ion->getRotation(), me < 2 ? 180.f : 0.f);
        // Zero hides the label but still writes its text, so no old number remains to flash up
        // when the label is shown again.
        cannons->onUpdateCountDownTimer(1, 0);
        EXPECT_FALSE(ion->isVisible());
        EXPECT_EQ(ion->getString(), "0");
        cannons->onUpdateCountDownTimer(3, 10);  // no such type
        EXPECT_EQ(cannons->GetCountDownLabel(3), nullptr);
        game->removeFromParent();
        engine().stepFrames(1);
    }
}

TEST_F(SeatDisplay, CatchPopupsLeaveAfterTheirTime) {
    CGameManager* game = StartGame(2);
    CCannonManager* cannons = game->GetCannonManager();
    // The number of children is taken before any pop-up exists. Getting back to it at the end
    // proves that the pop-up was removed and not just hidden.
    const size_t before = cannons->Seat(0).board->getChildren().size();
    cannons->xiaoyufenshu(1234, 0, 71);
    ASSERT_NE(cannons->Seat(0).board->getChildByTag(seatrules::kBoardPopupTag), nullptr);
    cannons->xiaoyufenshu(77, 3, 250);  // a kind with no name picture still builds
    // This catch comes in through the game's hook and not by a direct call, so it also checks that
    // the hook passes named kinds on to the catcher's board.
    game->Hooks().OnFishCaught(1, 16, 20, 640, 0, FPoint{400.f, 300.f});
    EXPECT_NE(cannons->Seat(1).board->getChildByTag(seatrules::kBoardPopupTag), nullptr)
        << "a catch of a named kind shows on the catcher's board";
    const size_t layerBefore = cannons->getChildren().size();
    // The big pop-up is added to the cannon manager itself and not to a board, so its children are
    // counted separately.
    cannons->dayufenshu(99999);
    EXPECT_EQ(cannons->getChildren().size(), layerBefore + 1);
    // 300 frames are about five seconds at 60 frames a second, well past the 3 s a pop-up stays.
    for (int i = 0; i < 60 * 5; ++i) {
        engine().stepFrames(1);
    }
    EXPECT_EQ(cannons->Seat(0).board->getChildren().size(), before) << "the pop-up is removed after 3 s";
    EXPECT_EQ(cannons->getChildren().size(), layerBefore);
}

// The wheel is built by a registered maker. Without one the call adds nothing, and with one a
// second call must not add a second wheel.
TEST_F(SeatDisplay, PrizeWheelIsAddedOnceAtItsTag) {
    CGameManager* game = StartGame(2);
    CCannonManager* cannons = game->GetCannonManager();
    cannons->ShowSuperTurnTable();
    EXPECT_EQ(game->GetOperateUILayer()->getChildByTag(CCannonManager::kTurnTableTag), nullptr)
        << "no wheel without its maker";
    CCannonManager::RegisterTurnTable([](CCannonManager&) -> eng::Node* { return eng::Node::create(); });
    cannons->ShowSuperTurnTable();
    cannons->ShowSuperTurnTable();
    size_t wheels = 0;
    for (eng::Node* child : game->GetOperateUILayer()->getChildren()) {
        // Adds 1 for each child with the tag. Looking the child up by tag would find one wheel
        // even if there were two.
        wheels += child->getTag() == CCannonManager::kTurnTableTag;
    }
    EXPECT_EQ(wheels, 1u);
    // The maker is registered on the class and would otherwise still be there for later tests.
    CCannonManager::RegisterTurnTable(nullptr);
    // Reporting sector 3 must send exactly one command, carrying that sector and the local chair
    // 2.
    cannons->onCallBackTurnTableResult(3);
    const auto sent = Room().Of(gamecmd::GAME_C_TURN_TABLE_RESULT);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].As<CMD_C_TurnTableResult>().sector, 3);
    EXPECT_EQ(sent[0].As<CMD_C_TurnTableResult>().chair_id, 2);
}

// ---- touches and the blade ----------------------------------------------

class CannonTouch : public GameTest {
protected:
    // Puts a live fish on the table that stays where it is, so a touch can be aimed at it. The
    // point (0, 0) stands for a default place of 683, 500. The path holds 4000 equal points, which
    // keeps the fish still while the game steps. Path heights run down from the top of a 768 high
    // table, so a height of 400 is stored as 768 - 400 = 368.
    CFish* StillFish(CGameManager* game, int id, float x, float y) {
        if (x == 0.f && y == 0.f) {
            x = 683.f;
            y = 500.f;
        }
        CFish* fish = game->ActiveConfiguredFish(3, id, 5);
        std::vector<FPointAngle> path(4000, FPointAngle{x, 768.f - y, 0.f});
        fish->SetPath(std::move(path));
        fish->m_bLive = true;
        fish->m_eStatus = FISH_STATUS_SWIMMING;
        game->GetFishManager()->addFish(fish);
        return fish;
    }
};

// Follows two flags: armed means that a new touch may be taken, held means that one is down.
// Taking a touch moves the state from armed to held, and releasing it moves the state back.
TEST_F(CannonTouch, ATouchBeforeTheEntryEffectIsNotTaken) {
    CGameManager* game = StartGame(2);
    CCannonManager* cannons = game->GetCannonManager();
    EXPECT_FALSE(cannons->m_bTouchArmed);
    engine().touchDown(0, eng::Vec2(600.f, 400.f));
    EXPECT_FALSE(cannons->m_bTouchHeld);
    engine().touchUp(0, eng::Vec2(600.f, 400.f));
    // 40 frames carry the scene past the entry effect. The tests below that send touches wait the
    // same way, since an earlier touch would be ignored.
    engine().stepFrames(40);
    EXPECT_TRUE(cannons->m_bTouchArmed) << "armed at the end of the entry effect";
    engine().touchDown(1, eng::Vec2(600.f, 400.f));
    EXPECT_TRUE(cannons->m_bTouchHeld);
    EXPECT_FALSE(cannons->m_bTouchArmed) << "one touch at a time";
    // Finger 2 goes down and up while finger 1 is still held. Its release must not end the touch
    // that finger 1 owns.
    engine().touchDown(2, eng::Vec2(300.f, 400.f));
    engine().touchUp(2, eng::Vec2(300.f, 400.f));
    EXPECT_TRUE(cannons->m_bTouchHeld) << "a second finger changes nothing";
    // A cancelled touch has to count as a release, or the cannon would stay held with no finger
    // down.
    engine().touchCancel(1, eng::Vec2(600.f, 400.f));
    EXPECT_FALSE(cannons->m_bTouchHeld);
    EXPECT_TRUE(cannons->m_bTouchArmed);
}

TEST_F(CannonTouch, BladeStrokesSendOneCutPerHitAndNoneInAFormation) {
    CGameManager* game = StartGame(2);
    CCannonManager* cannons = game->GetCannonManager();
    // Both fish lie at height 400 between x 300 and x 900, so the stroke from 300 to 900 crosses
    // the two of them.
    StillFish(game, 1, 500.f, 400.f);
    StillFish(game, 2, 700.f, 400.f);
    Step(game, 1);
    engine().stepFrames(40);
    cannons->SetFireModel(2, FIRE_MODEL_BLADE);

    ASSERT_TRUE(engine().touchDown(0, eng::Vec2(300.f, 400.f)));
    EXPECT_FALSE(cannons->m_bTouchHeld) << "no bullets while swiping";
    ASSERT_NE(cannons->GetBladeParticle(), nullptr);
    EXPECT_EQ(cannons->GetBladeParticle()->getParent(), cannons);
    // The clock moves on by a second before each stroke, so the time allowed is the same for the
    // stroke that cuts and for the one in the formation.
    AdvanceMs(1000);
    engine().touchMove(0, eng::Vec2(900.f, 400.f));
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_BLADE_FIRE), 1u) << "one long move across two fish: one cut";
    EXPECT_EQ(cannons->m_ptBladeStart.x, 900.f) << "the next segment starts at the finger";
    EXPECT_EQ(cannons->GetBladeParticle()->getPositionX(), 900.f);

    game->SetFormation(true);
    AdvanceMs(1000);
    engine().touchMove(0, eng::Vec2(300.f, 400.f));
    // The count covers the whole test: it is still the 1 from the first stroke, although this one
    // crosses the same two fish on the way back.
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_BLADE_FIRE), 1u) << "the stroke draws but sends nothing";
    EXPECT_EQ(cannons->GetStreak()->getPositionX(), 300.f);
    game->SetFormation(false);

    // Lifting the finger ends the stroke completely: the particle is gone, both end points are
    // zero and the next touch is armed.
    engine().touchUp(0, eng::Vec2(300.f, 400.f));
    EXPECT_EQ(cannons->GetBladeParticle(), nullptr);
    EXPECT_EQ(cannons->m_ptBladeStart.x, 0.f);
    EXPECT_EQ(cannons->m_ptBladeEnd.y, 0.f);
    EXPECT_TRUE(cannons->m_bTouchArmed);
}

TEST_F(CannonTouch, TheLockSkillPicksTheTouchedFishAndDrawsTheChain) {
    CGameManager* game = StartGame(2);
    CCannonManager* cannons = game->GetCannonManager();
    // Passing (0, 0) picks the default place in StillFish. The kind is changed afterwards, before
    // the first step.
    CFish* fish = StillFish(game, 1, 0.f, 0.f);
    fish->m_eKind = 20;
    Step(game, 1);
    // Touches are given in world coordinates, while a fish's position is relative to its parent.
    // The point stays valid through the 40 frames because the fish does not move.
    const eng::Vec2 at = fish->getParent()->convertToWorldSpace(fish->getPosition());
    engine().stepFrames(40);
    // The skill button only switches selecting on. The touch that follows chooses the target, and
    // fish id 1 becomes the lock of chair 2.
    game->GetOperateUILayer()->onSetUserLockFish();
    ASSERT_TRUE(cannons->m_bLockSelect);
    ASSERT_TRUE(engine().touchDown(0, at));
    EXPECT_EQ(game->GetFishManager()->LockTargetId(2), 1);
    Step(game, 2);
    auto* hooks = dynamic_cast<CPlayLayerHooks*>(&game->Hooks());
    ASSERT_NE(hooks, nullptr);
    EXPECT_GT(hooks->Locks()->LinkCount(2), 0);
    engine().touchUp(0, at);
}

// Switching takes two steps: the click only sends a request, and onUpdateSwitchCutMode then
// changes the mode. With the energy cannon on, the request is not sent at all.
TEST_F(CannonTouch, ModeSwitchTogglesThePictureAndClearsTheFlags) {
    CGameManager* game = StartGame(2);
    CCannonManager* cannons = game->GetCannonManager();
    COperateUILayer* controls = game->GetOperateUILayer();
    game->SetCurrentBulletKind(4);
    controls->onClickCutMode();
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_SWITCH_CUT), 0u) << "refused with the energy cannon";
    game->SetCurrentBulletKind(1);
    controls->onClickCutMode();
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_SWITCH_CUT), 1u);

    // The flags are set by hand so that clearing them can be seen. A hold or lock left over from
    // cannon mode must not carry on into blade mode.
    cannons->m_bFastFire = true;
    cannons->m_bLockSelect = true;
    cannons->m_bTouchHeld = true;
    controls->onUpdateSwitchCutMode();
    EXPECT_EQ(cannons->GetFireModel(2), FIRE_MODEL_BLADE);
    EXPECT_FALSE(cannons->m_bFastFire);
    EXPECT_FALSE(cannons->m_bLockSelect);
    EXPECT_FALSE(cannons->m_bTouchHeld);
    EXPECT_TRUE(cannons->m_bTouchArmed);
    // In blade mode the button shows fapao, and back in cannon mode it shows huayu.
    EXPECT_TRUE(EndsWith(PictureOf(controls->Button(playrules::Control::Blade)), "image/UI/fapao.png"));
    controls->onUpdateSwitchCutMode();
    EXPECT_EQ(cannons->GetFireModel(2), FIRE_MODEL_CANNON);
    EXPECT_TRUE(EndsWith(PictureOf(controls->Button(playrules::Control::Blade)), "image/UI/huayu.png"));
}

}  // namespace
