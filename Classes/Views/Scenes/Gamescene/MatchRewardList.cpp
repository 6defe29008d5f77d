/*
 * Shows the player's own rank and a scrolling table of rewards by rank, read straight from the
 * room's state. The class is the table's data source and delegate: the table asks it for the row
 * count, the cell size and each cell. init runs without a room and so gives an empty table;
 * onReloadData has to follow to supply the room and fill the rows. Touches reach the table only
 * through this layer's own touch methods, which pass them on when they began on the panel.
 */
#include "Views/Scenes/Gamescene/MatchRewardList.h"

#include <cstdio>

#include "Common/AutoScreenSize.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Views/Scenes/Gamescene/MatchRules.h"
#include "Widgets/UiKitDefs.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kTag = "MatchRewardList";
constexpr eng::Size kPanelSize{650.f, 500.f};
// At x 11 in a panel 650 wide, a list 630 wide leaves about 10 units on either side.
constexpr eng::Size kListSize{630.f, 340.f};

// The label is returned so that the caller can colour it or change its text later; it is null when
// it could not be made.
eng::Label* MakeLabel(eng::Node* parent, const std::string& text, const eng::Size& box, const eng::Vec2& at) {
    eng::Label* label = eng::Label::create(text, uikit::kUiFont, 20.f, box, eng::TextHAlignment::Left,
                                           eng::TextVAlignment::Center);
    if (label != nullptr) {
        label->setPosition(at);
        parent->addChild(label);
    }
    return label;
}

// A picture that can't be loaded is skipped without a message, and the rest of the row or panel is
// still built.
void AddSprite(eng::Node* parent, const char* file, const eng::Vec2& at, float scale = 1.f) {
    if (eng::Sprite* sprite = eng::Sprite::create(file)) {
        sprite->setPosition(at);
        sprite->setScale(scale);
        parent->addChild(sprite);
    }
}

// The map is a strip of glyphs of w by h starting at the character 0, so 7 takes the glyph seven
// places after the first. The sizes passed in must match the picture.
void AddDigits(eng::Node* parent, const std::string& text, const char* map, int w, int h,
               const eng::Vec2& anchor, const eng::Vec2& at) {
    if (eng::CharMapLabel* digits = eng::CharMapLabel::create(text, map, w, h, U'0')) {
        digits->setAnchorPoint(anchor);
        digits->setPosition(at);
        parent->addChild(digits);
    }
}

}  // namespace

MatchRewardList* MatchRewardList::create() {
    return eng::makeAutoreleased<MatchRewardList>();
}

bool MatchRewardList::init() {
    DialogFrameStyle style = DialogFrameStyle::WithoutClose();
    style.listenKeys = false;
    if (!initFrame(style)) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    // The inner rectangle marks the part that stretches. It leaves 180 units at the left and, as
    // 514 - 180 - 154 = 180, the same at the right; along the height 120 and 26 units stay fixed.
    // At a width of 650 the middle grows from 154 to 290.
    m_pPanel = eng::NineSlice::create("image/bisai/rewarddk.png", {0.f, 0.f, 514.f, 226.f},
                                      {180.f, 120.f, 154.f, 80.f});
    if (m_pPanel == nullptr) {
        ENG_LOGW(kTag, "the panel's picture is missing");
        return false;
    }
    m_pPanel->setPreferredSize(kPanelSize);
    m_pPanel->setPosition({win.width / 2.f, win.height / 2.f});
    addChild(m_pPanel);
    // The whole layer is scaled and not the panel, so all positions below stay in unscaled panel
    // units. onTouchBegan has to convert its point for the same reason.
    setScale(static_cast<float>(CAutoScreenSize::init()->m_dUniformScale));

    AddSprite(m_pPanel, "image/bisai/bsjl.png", {kPanelSize.width / 2.f, 450.f});
    if (eng::Label* mine = MakeLabel(m_pPanel, matchrules::kTextMyRank, {120.f, 30.f}, {24.f, 400.f})) {
        mine->setColor({255, 255, 255});
    }
    m_pMyRank = MakeLabel(m_pPanel, matchrules::kTextNotRanked, {120.f, 30.f}, {125.f, 400.f});
    if (m_pMyRank != nullptr) {
        m_pMyRank->setColor({253, 255, 0});
    }
    if (eng::Sprite* header = eng::Sprite::create("image/bisai/rankljd.png")) {
        header->setPosition({kPanelSize.width / 2.f, 372.f});
        m_pPanel->addChild(header);
        MakeLabel(header, matchrules::kTextRankColumn, {80.f, 25.f}, {65.f, 5.f});
        MakeLabel(header, matchrules::kTextRewardColumn, {80.f, 25.f}, {320.f, 5.f});
    }
    AddButton(m_pPanel, "image/bisai/btClose.png", {610.f, 463.f},
              BUTTON_CLICK(MatchRewardList::onClickClose));

    m_pTable = eng::TableView::create(this, kListSize);
    m_pTable->setDirection(eng::ScrollDirection::Vertical);
    m_pTable->setVerticalFillOrder(eng::TableFillOrder::BottomUp);
    m_pTable->setDelegate(this);
    // The list's touches come through this layer.
    m_pTable->setTouchEnabled(false);
    m_pTable->setPosition({11.f, 10.f});
    m_pPanel->addChild(m_pTable);
    // No room is set yet, so rowCount gives 0 and no cell is asked for.
    m_pTable->reloadData();
    return true;
}

// Worked out from the room's state on each call and not stored, so a changed reward table shows up
// correctly only after another reload.
int MatchRewardList::rowCount() const {
    return m_pScene != nullptr ? matchrules::RewardRowCount(m_pScene->GetRoomState().Match.RewardTable) : 0;
}

// Needs a successful init, since the table is used without a test. A null room is allowed and
// empties the list, while the rank text stays as it was.
void MatchRewardList::onReloadData(CGameRoomScene* scene) {
    // Set before the reload, because the table asks for its row count and cells through this
    // pointer.
    m_pScene = scene;
    m_pTable->reloadData();
    // The first reload (without rows) left the offset of an empty list: rank 1
    // goes to the top.
    m_pTable->setContentOffset(m_pTable->minContainerOffset());
    if (scene != nullptr && scene->GetRoomState().Match.lMyRank > 0) {
        updateCurrentRank(scene->GetRoomState().Match.lMyRank);
    }
}

// A rank below 1 is ignored, so the label keeps the text for an unranked player or the last rank
// shown.
void MatchRewardList::updateCurrentRank(int rank) {
    if (rank >= 1 && m_pMyRank != nullptr) {
        m_pMyRank->setString(matchrules::RankText(rank));
    }
}

void MatchRewardList::onClickClose() {
    CloseDialog();
}

unsigned MatchRewardList::numberOfCellsInTableView(eng::TableView*) {
    return static_cast<unsigned>(rowCount());
}

eng::Size MatchRewardList::tableCellSizeForIndex(eng::TableView*, unsigned) {
    return {kCellWidth, kCellHeight};
}

eng::TableCell* MatchRewardList::tableCellAtIndex(eng::TableView* table, unsigned index) {
    eng::TableCell* cell = table->dequeueCell();
    // A cell that scrolled out of view is used again when there is one. Only a new cell gets a
    // background, and x 315 is the middle of the 630 wide list.
    if (cell == nullptr) {
        cell = eng::TableCell::create();
        if (eng::Sprite* background = eng::Sprite::create("image/bisai/rankljbg.png")) {
            background->setPosition({315.f, 35.f});
            cell->addChild(background, 0, TAG_ROW_BACKGROUND);
        }
    }
    // Everything in a row hangs on the background, so a cell whose background could not be loaded
    // is returned empty.
    eng::Node* background = cell->getChildByTag(TAG_ROW_BACKGROUND);
    if (background == nullptr) {
        return cell;
    }
    // A reused cell still carries the icons and digits of its former row; without this they would
    // show through the new ones.
    background->removeAllChildrenWithCleanup(true);
    AddSprite(background, "image/Room/ScoreIcon.png", {225.f, 33.f}, 0.8f);
    const int count = rowCount();
    // The table fills from the bottom up, so the index alone doesn't tell the rank and the row
    // count is needed too.
    const int rank = matchrules::RankOfCell(count, static_cast<int>(index));
    // Rank 0 stands for no row. It must stop here, as the arrays below are read at rank - 1 and
    // would be read at -1.
    if (m_pScene == nullptr || rank == 0) {
        return cell;
    }
    const CMD_GR_MatchRewardTable& rewards = m_pScene->GetRoomState().Match.RewardTable;
    // Ranks 1 to 3 show a picture, for example jl2.png for rank 2; from rank 4 on the rank is
    // written in digits.
    if (rank <= 3) {
        char medal[32];
        std::snprintf(medal, sizeof(medal), "image/bisai/jl%d.png", rank);
        AddSprite(background, medal, {84.f, 33.f});
    } else {
        AddDigits(background, matchrules::RowRankText(rewards, rank), "image/bisai/ranknum.png", 20, 23,
                  {0.5f, 0.5f}, {85.f, 30.f});
    }
    AddDigits(background, std::to_string(rewards.lBeans[rank - 1]), "image/bisai/rankjlsz.png", 14, 17,
              {0.f, 0.5f}, {275.f, 30.f});
    // The ticket icon and number appear only for an amount above zero, while the beans are written
    // even when they are 0.
    if (rewards.lTickets[rank - 1] > 0) {
        AddSprite(background, "image/Room/JQIcon.png", {435.f, 33.f}, 0.8f);
        AddDigits(background, std::to_string(rewards.lTickets[rank - 1]), "image/bisai/rankjlsz.png", 14, 17,
                  {0.f, 0.5f}, {470.f, 30.f});
    }
    return cell;
}

bool MatchRewardList::onTouchBegan(eng::Touch* touch) {
    m_bForwarding = false;
    if (m_pTable != nullptr && m_pTable->isVisible() && m_pPanel != nullptr) {
        // The panel's bounding box is in the layer's space, so the screen point is converted into
        // that space before the test.
        const eng::Vec2 at = convertToNodeSpace(touch->getLocation());
        if (m_pPanel->getBoundingBox().containsPoint(at)) {
            m_bForwarding = m_pTable->onTouchBegan(touch);
        }
    }
    // The touch is claimed even when it falls outside the panel or the table declines it;
    // m_bForwarding alone records whether the table follows it.
    return true;
}

void MatchRewardList::onTouchMoved(eng::Touch* touch) {
    // The flag is set only after the table was found to exist, so no null test is needed here or
    // in onTouchEnded.
    if (m_bForwarding && m_pTable->isVisible()) {
        m_pTable->onTouchMoved(touch);
    }
}

void MatchRewardList::onTouchEnded(eng::Touch* touch) {
    if (m_bForwarding && m_pTable->isVisible()) {
        m_pTable->onTouchEnded(touch);
    }
    // Cleared even if the table was hidden during the touch, so that no later event is passed on
    // for a touch that is over.
    m_bForwarding = false;
}
