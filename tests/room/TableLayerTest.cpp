// The table view and the loading layer on their own: rows, table numbers,
// chairs and faces, the playing-table picture, taps and the remote's enter
// on the focus grid, the bounds of SetUserInfo; the loading bar's progress
// and marker and its picture list.
#include <cstring>

#include "RoomTestSupport.h"
#include "Views/Scenes/Gamescene/LoadLayerEx.h"
#include "Widgets/SpriteImage.h"
#include "engine/input/KeypadDispatcher.h"

namespace {

using roomtest::RoomFixture;

// The room as its option leaves it, with the socket left closed: taps then
// only reach the scene's sit request, which the test server's log shows.
class TableView : public RoomFixture {
protected:
    // Starts the server with this many tables and logs on; null when the logon fails. It also sets
    // room, which the tests use for the focus, the user record and the controls.
    CTableLayer* Tables(uint16_t count) {
        roomserver::Options options;
        options.tableCount = count;
        StartServer(options);
        room = EnterAndLogOn();
        return room != nullptr ? room->GetTableLayer() : nullptr;
    }
    // The sit requests the server got, as (table, chair).
    std::vector<std::pair<uint16_t, uint16_t>> Sits() {
        std::vector<std::pair<uint16_t, uint16_t>> sits;
        for (const loopback::Received& r : server->transport().received()) {
            // A sit request starts with two 16-bit fields, table and chair; packets below four
            // bytes are passed over. The bytes 4, 0, 1, 0 read as table 4, chair 1 on a
            // little-endian host.
            if (r.packet.main == ROOM_MAIN_USER && r.packet.sub == ROOM_USER_SIT_DOWN &&
                r.packet.data.size() >= 4) {
                uint16_t table = 0;
                uint16_t chair = 0;
                std::memcpy(&table, r.packet.data.data(), 2);
                std::memcpy(&chair, r.packet.data.data() + 2, 2);
                sits.emplace_back(table, chair);
            }
        }
        return sits;
    }
    CGameRoomScene* room = nullptr;
};

TEST_F(TableView, SevenTablesMakeThreeRowsAndTheLastRowStartsAtSeven) {
    CTableLayer* tables = Tables(7);
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->numberOfCellsInTableView(tables->GetTableView()), 3u);
    // Rows count from 1 here, and row 3 holds tables 7 to 9. It is brought into view and given two
    // frames before its items are looked up.
    tables->showCellOfIndex(3);
    engine().stepFrames(2);
    CTableItem* seven = tables->FindTableItem(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_NE(seven->GetTableData(), nullptr);
    // Tables 8 and 9 have no state: they show empty chairs.
    CTableItem* nine = tables->FindTableItem(9);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->GetTableData(), nullptr);
    EXPECT_FALSE(nine->IsShowingPlaying());
    EXPECT_NE(roomtest::LabelTexts(seven).find("-7-"), std::string::npos);
}

TEST_F(TableView, RowOffsetsPutTheChosenRowOnTop) {
    struct Case {
        int row;
        int rows;
        bool taken;
        float y;
    };
    // Rows count from 1, so 0 and 6 are refused with five rows. At a height of 100, row 1 goes to
    // the top with an offset of -300, while rows 4 and 5 both end at 0, where the view can scroll
    // no further.
    const Case cases[] = {{0, 5, false, 0.f}, {6, 5, false, 0.f}, {1, 5, true, -300.f},
                          {4, 5, true, 0.f},  {5, 5, true, 0.f},  {1, 1, true, 0.f}};
    for (const Case& c : cases) {
        float y = 123.f;
        EXPECT_EQ(tablerules::OffsetForRow(c.row, c.rows, 100.f, &y), c.taken) << c.row;
        if (c.taken) {
            EXPECT_FLOAT_EQ(y, c.y) << c.row;
        }
    }
    // The row is the table number divided by three and rounded up: 3 gives 1, 4 gives 2. RowCount
    // follows the same rule, so 100 tables need 33 full rows and one more.
    EXPECT_EQ(tablerules::RowOfTable(1), 1);
    EXPECT_EQ(tablerules::RowOfTable(3), 1);
    EXPECT_EQ(tablerules::RowOfTable(4), 2);
    EXPECT_EQ(tablerules::RowCount(0), 0u);
    EXPECT_EQ(tablerules::RowCount(100), 34u);
}

TEST_F(TableView, SetUserInfoStaysInsideTheRoom) {
    CTableLayer* tables = Tables(4);
    ASSERT_NE(tables, nullptr);
    tagUserData user{};
    user.dwUserID = 5;
    // Indexes here count from 0: with four tables, table 4 and chair 4 are the first ones outside
    // and have to be ignored.
    tables->SetUserInfo(4, 0, &user);
    tables->SetUserInfo(0, 4, &user);
    tables->SetUserInfo(0, 99, &user);
    EXPECT_EQ(tables->GetUserInfo(4, 0), nullptr);
    EXPECT_EQ(tables->GetUserInfo(0, 4), nullptr);
    EXPECT_EQ(tables->GetUserInfo(0, 99), nullptr);
    tables->SetUserInfo(3, 3, &user);
    EXPECT_EQ(tables->GetUserInfo(3, 3), &user);
    // The layer keeps the address it was given, as the check above shows, so the chair is cleared
    // before the local record goes out of scope.
    tables->SetUserInfo(3, 3, nullptr);
}

TEST_F(TableView, ChairsShowNameAndFaceAndTablesTheirPlayingPicture) {
    CTableLayer* tables = Tables(3);
    ASSERT_NE(tables, nullptr);
    tagUserData nobody{};  // user id 0
    // A record with user id 0 counts as nobody, so it must not turn the table to playing.
    tables->SetUserInfo(0, 0, &nobody);
    engine().stepFrames(1);
    CTableItem* first = tables->FindTableItem(1);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsShowingPlaying());
    tagUserData user{};
    user.dwUserID = 8;
    user.wFaceID = 9;  // beyond the eight faces
    const std::string nick = u2a("渔夫");
    std::memcpy(user.szNickName, nick.data(), nick.size());
    tables->SetUserInfo(0, 2, &user);
    engine().stepFrames(1);
    // FindTableItem counts tables from 1 and SetUserInfo from 0, so this is table 0. The item is
    // looked up again after each change, since an update may put another item in its place.
    first = tables->FindTableItem(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShowingPlaying());
    CChairItem* chair = first->GetChair(2);
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(chair->GetNameLabel()->getString(), "渔夫");
    EXPECT_TRUE(chair->GetFace()->isVisible());
    char file[40];
    // Faces run from 0 to 7, and a number beyond them falls back to picture 0: 9 gives rw0, while
    // 7 stays rw7.
    EXPECT_STREQ(tablerules::FacePicture(9, file, sizeof(file)), "image/selfinfo/rw0.png");
    EXPECT_STREQ(tablerules::FacePicture(7, file, sizeof(file)), "image/selfinfo/rw7.png");
    EXPECT_FLOAT_EQ(chair->GetChairButton()->getRotation(), 180.f);
    EXPECT_FLOAT_EQ(first->GetChair(0)->GetChairButton()->getRotation(), 0.f);
    tables->SetUserInfo(0, 2, nullptr);
    tables->SetUserInfo(0, 0, nullptr);
    engine().stepFrames(1);
    first = tables->FindTableItem(1);
    EXPECT_EQ(first->GetChair(2)->GetNameLabel()->getString(), "");
    EXPECT_FALSE(first->GetChair(2)->GetFace()->isVisible());
}

TEST_F(TableView, TapsAskForAChairOrAnyChairOfTheTable) {
    CTableLayer* tables = Tables(6);
    ASSERT_NE(tables, nullptr);
    CTableItem* five = tables->FindTableItem(5);
    ASSERT_NE(five, nullptr);
    ASSERT_TRUE(engine().tapNode(five->GetChair(1)->GetChairButton()));
    ASSERT_TRUE(RunUntil([&] { return Sits().size() == 1; }));
    // Table number 5 is index 4 in the request. The seat has to be confirmed before the next tap,
    // which then asks for a chair at the table where the player already sits.
    ASSERT_TRUE(RunUntil([&] { return room->GetMeUserData()->wTableID == 4; }));
    five->onClickTable(nullptr);
    ASSERT_TRUE(RunUntil([&] { return Sits().size() == 2; }));
    EXPECT_EQ(Sits(), (std::vector<std::pair<uint16_t, uint16_t>>{{4, 1}, {4, ROOM_ANY_CHAIR}}));
}

TEST_F(TableView, TheRemoteFocusesATableAndEnterSitsThere) {
    CTableLayer* tables = Tables(9);
    ASSERT_NE(tables, nullptr);
    CTVFocusItem* focus = room->GetFocusItem();
    ASSERT_NE(focus, nullptr);
    // Tables stand at columns 1..3, rows r + 1.
    EXPECT_TRUE(focus->IsTVFocusButton(1, 1));
    EXPECT_TRUE(focus->IsTVFocusButton(3, 2));
    // Column 2 of row 2 is table (2 - 1) * 3 + 2 = 5. The sit request sent by enter counts from 0
    // and so names table 4.
    focus->SetTVItemFocus(2, 2);
    EXPECT_EQ(tables->GetFocusTable(), 5);
    // Enter on the focused table asks for any chair at it.
    focus->SetDefaultFocusState(2, 2);
    ASSERT_TRUE(engine().key(eng::KeypadKey::Enter));
    ASSERT_TRUE(RunUntil([&] { return Sits().size() == 1; }));
    EXPECT_EQ(Sits()[0], (std::pair<uint16_t, uint16_t>{4, ROOM_ANY_CHAIR}));
    // A focus outside the tables changes nothing.
    tables->OnFocusTableItem(10);
    EXPECT_EQ(tables->GetFocusTable(), 5);
}

TEST_F(TableView, TapsAreIgnoredWhileTheControlsAreHidden) {
    CTableLayer* tables = Tables(3);
    ASSERT_NE(tables, nullptr);
    room->GetControlsLayer()->setVisible(false);
    room->onClickTable(0, 0);
    room->onClickbtQuickStart();
    Settle(20);
    EXPECT_TRUE(Sits().empty());
    // The press while hidden used the quick start up.
    room->GetControlsLayer()->setVisible(true);
    room->onClickbtQuickStart();
    Settle(20);
    EXPECT_TRUE(Sits().empty());
}

// ---- The loading layer --------------------------------------------------------------

TEST(LoadRules, TheBarAndItsMarkerFollowTheCount) {
    struct Case {
        int loaded;
        int total;
        float percent;
        float marker;
    };
    // The share is capped at 100, so 200 of 174 still gives a full bar, and a total of 0 gives 0
    // instead of a division by zero. The marker runs from -265 to 265: 87 of 174 is 50 percent and
    // puts it at 0.
    const Case cases[] = {{0, 174, 0.f, -265.f},
                          {174, 174, 100.f, 265.f},
                          {87, 174, 50.f, 0.f},
                          {200, 174, 100.f, 265.f},
                          {5, 0, 0.f, -265.f}};
    for (const Case& c : cases) {
        const float p = loadrules::Percent(c.loaded, c.total);
        EXPECT_FLOAT_EQ(p, c.percent) << c.loaded;
        EXPECT_NEAR(loadrules::MarkerOffset(p, 1.f), c.marker, 0.01f) << c.loaded;
    }
    EXPECT_NEAR(loadrules::MarkerOffset(100.f, 2.f), 530.f, 0.01f);
}

TEST(LoadRules, ThePictureListHoldsTheGamesPicturesInOrder) {
    const std::vector<std::string>& pictures = loadrules::PictureList();
    // Stops the test on a wrong size, which keeps the indexes below in range. They pin places in
    // the list such as the step from fish to effects at 81 and 82, so a picture added or dropped
    // before them shows.
    ASSERT_EQ(pictures.size(), 174u);
    EXPECT_EQ(pictures.front(), "image/Scene/bg1.jpg");
    EXPECT_EQ(pictures[8], "image/Fish/dish.png");
    EXPECT_EQ(pictures[81], "image/Fish/halo.png");
    EXPECT_EQ(pictures[82], "image/effects/effect_1/Effect100.png");
    EXPECT_EQ(pictures[125], "image/net/net1.png");
    EXPECT_EQ(pictures.back(), "image/coin/coin2.png");
    // An array declared longer than its list of texts would end in null pointers, which this loop
    // catches.
    for (const char* tip : loadrules::kTips) {
        EXPECT_NE(tip, nullptr);
    }
}

}  // namespace
