/*
 * Draws a room's tables as a vertically scrolling list with three tables to a row, each with its
 * chairs, and turns clicks and TV focus moves into calls on the room scene. The layer owns one
 * state record per table, holding pointers to the seated users; a change is written there first
 * and the affected row is then rebuilt from it. Row cells are recycled, so table and chair items
 * are only views that take their number and data again each time a row is filled. Clicks climb
 * from chair to table to layer to scene, and table numbers are 1-based on screen but 0-based in
 * the state and in clicks.
 */
#include "Views/Scenes/Gamescene/TableLayer.h"

#include <cstdio>
#include <cstring>

#include "Common/AutoScreenSize.h"
#include "Common/Convert.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Widgets/ImageDownloader.h"
#include "Widgets/SpriteImage.h"
#include "Widgets/TVFocus.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"

namespace {

constexpr const char* kTag = "CTableLayer";
// Child tags of the table items inside one row cell. Filling a row and finding an item both look
// them up by these tags.
constexpr int kTableItemTags[tablerules::kTablesPerRow] = {1, 2, 3};
// Chair positions around a table, chairs 0..3.
constexpr float kChairAt[ROOM_CHAIR_COUNT][2] = {{-30.f, 90.f}, {30.f, 90.f}, {30.f, -85.f}, {-30.f, -85.f}};

float ScreenScale() {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}

// strnlen stops at the field's capacity, so a field filled to its last byte without a NUL is still
// read within bounds.
std::string FieldText(const char* field, size_t capacity) {
    return std::string(field, strnlen(field, capacity));
}

}  // namespace

// ---- Rules --------------------------------------------------------------------

namespace tablerules {

// Takes a 1-based row and gives the scroll offset that puts it at the top of a view two rows high.
// With 5 rows of 300, row 1 gives -900, row 3 gives -300 and row 4 gives 0. The last row has no
// row below it, so it shares offset 0 with the one before. On false, *offsetY is left as it was.
bool OffsetForRow(int row, int rows, float rowHeight, float* offsetY) {
    if (row <= 0 || row > rows || offsetY == nullptr) {
        return false;
    }
    *offsetY = row < rows ? -rowHeight * static_cast<float>(rows - row - 1) : 0.f;
    return true;
}

// A table counts as playing as soon as one chair holds a record with a nonzero user id; whether a
// game has started is not looked at. A null state counts as not playing.
bool IsPlayingTable(const tagTableState* state) {
    if (state == nullptr) {
        return false;
    }
    for (uint16_t chair = 0; chair < ROOM_CHAIR_COUNT; ++chair) {
        const tagUserData* user = state->pUserData[chair];
        if (user != nullptr && user->dwUserID > 0) {
            return true;
        }
    }
    return false;
}

// A face number outside 0..kFaceCount-1 falls back to picture 0. The result is the caller's own
// buffer, so it lives only as long as that does.
const char* FacePicture(int face, char* buffer, size_t capacity) {
    std::snprintf(buffer, capacity, "image/selfinfo/rw%d.png",
                  face >= 0 && face < CChairItem::kFaceCount ? face : 0);
    return buffer;
}

}  // namespace tablerules

// ---- Chair --------------------------------------------------------------------

CChairItem* CChairItem::create() {
    return eng::makeAutoreleased<CChairItem>();
}

// The button is required and its absence fails the chair, while the name label and the face are
// optional; that is why later code tests those two for null but uses the button directly. The face
// starts hidden because a new chair has no user.
bool CChairItem::init() {
    if (!eng::Node::init()) {
        return false;
    }
    auto* menu = eng::Menu::create();
    m_pChairButton = eng::PictureItem::create("image/Room/Chair.png", "image/Room/Chair.png", this,
                                              ENG_MENU_HANDLER(CChairItem::onClickChair));
    if (menu == nullptr || m_pChairButton == nullptr) {
        return false;
    }
    menu->setPosition({0.f, 0.f});
    m_pChairButton->setPosition({0.f, 0.f});
    menu->addChild(m_pChairButton);
    addChild(menu, 0);
    m_pNameLabel = eng::Label::create("", "simhei", 14.f, {80.f, 35.f}, eng::TextHAlignment::Center,
                                      eng::TextVAlignment::Center);
    if (m_pNameLabel != nullptr) {
        m_pNameLabel->setColor({255, 255, 0});
        m_pNameLabel->setAnchorPoint({0.5f, 0.5f});
        m_pNameLabel->setPosition({0.f, 30.f});
        addChild(m_pNameLabel, 2);
    }
    m_pFace = CSpriteImage::spriteImageWithFile("image/selfinfo/rw0.png");
    if (m_pFace != nullptr) {
        m_pFace->setPosition({0.f, 0.f});
        m_pFace->setScale(kFaceSize / 84.f);
        m_pFace->setVisible(false);
        addChild(m_pFace, 1);
    }
    return true;
}

// Chairs 2 and 3 sit below the table, so their picture is turned half round and the name moves
// from y 30 to -30. Nothing turns them back, so an item should keep the id it gets when its table
// is built.
void CChairItem::SetChairID(uint16_t chair) {
    m_wChairID = chair;
    if (chair == 2 || chair == 3) {
        m_pChairButton->setRotation(180.f);
        if (m_pNameLabel != nullptr) {
            m_pNameLabel->setPositionY(-30.f);
        }
    }
}

// Redraws the chair from the user record set before the call. The nickname is a fixed-size field
// in the server's encoding, so it is bounded and converted before it reaches the label.
void CChairItem::onUpdateChairView() {
    if (m_pUserData != nullptr) {
        if (m_pNameLabel != nullptr) {
            m_pNameLabel->setString(
                a2u(FieldText(m_pUserData->szNickName, sizeof(m_pUserData->szNickName)).c_str()));
        }
        onSetUserFaceByID(m_pUserData->wFaceID);
        if (m_pFace != nullptr) {
            m_pFace->setVisible(true);
        }
    } else {
        if (m_pNameLabel != nullptr) {
            m_pNameLabel->setString("");
        }
        if (m_pFace != nullptr) {
            m_pFace->setVisible(false);
        }
        // With no user there is no download to wait for, so the id a finished download is matched
        // against is cleared too.
        m_dwFaceUserID = 0;
    }
}

// Shows the stock face at once and, if the user has a custom picture address, starts a download
// that replaces it later through ImageDownLoad. Without an address, or if the download brings
// nothing, the stock face stays.
void CChairItem::onSetUserFaceByID(int face) {
    if (m_pFace == nullptr) {
        return;
    }
    char file[40];
    m_pFace->setSpriteImageWithFile(tablerules::FacePicture(face, file, sizeof(file)));
    // The scale is set again on each call because an earlier downloaded picture may have left a
    // scale computed from its own width.
    m_pFace->setScale(kFaceSize / 84.f);
    if (m_pUserData == nullptr || m_pUserData->szCustomFaceURL[0] == '\0') {
        return;
    }
    const std::string url = FieldText(m_pUserData->szCustomFaceURL, sizeof(m_pUserData->szCustomFaceURL));
    // The file name is written to a member buffer, so the pointer handed to the downloader stays
    // valid after this function returns. The modulo keeps the index below ROOM_CHAIR_COUNT.
    char* name = m_szFaceFile[m_wChairID % ROOM_CHAIR_COUNT];
    std::snprintf(name, sizeof(m_szFaceFile[0]), "face%u.png", unsigned(m_pUserData->dwUserID));
    // Noted before the request goes out, so the callback can compare it with whoever sits here by
    // then.
    m_dwFaceUserID = m_pUserData->dwUserID;
    if (CImageDownloader* downloader = CImageDownloader::create()) {
        downloader->SendHttpRequest(this, IMAGE_LOADED(CChairItem::ImageDownLoad), url.c_str(), m_pFace,
                                    name);
    }
}

// Download callback. A frame without width is refused because the width is the divisor of the
// scale below: a picture twice as wide gets half the scale, so each face ends up kFaceSize wide.
void CChairItem::ImageDownLoad(eng::Node* node, eng::SpriteFrame* frame) {
    if (node == nullptr || frame == nullptr || m_pFace == nullptr || frame->getRect().size.width <= 0.f) {
        return;
    }
    // The chair may have been recycled for another player meanwhile.
    if (m_pUserData == nullptr || m_pUserData->dwUserID != m_dwFaceUserID) {
        return;
    }
    m_pFace->setSpriteFrame(frame);
    m_pFace->setScale(kFaceSize / frame->getRect().size.width);
}

void CChairItem::onClickChair(eng::Ref*) {
    if (!isVisible()) {
        return;
    }
    // The table adds its chairs as direct children, so the parent is the table; a chair placed
    // anywhere else ignores the click.
    if (auto* table = dynamic_cast<CTableItem*>(getParent())) {
        table->onClickChair(m_wChairID);
    }
}

// ---- Table --------------------------------------------------------------------

CTableItem* CTableItem::create(CTableLayer* layer) {
    auto* item = eng::makeAutoreleased<CTableItem>();
    if (item != nullptr && !item->init(layer)) {
        return nullptr;
    }
    return item;
}

// Builds both table pictures at the same spot with the same click handler; SetTableData later
// shows exactly one of them. A missing button or chair fails the whole table, while a missing
// number plate or focus node is tolerated.
bool CTableItem::init(CTableLayer* layer) {
    if (!eng::Node::init()) {
        return false;
    }
    m_pTableLayer = layer;
    auto* menu = eng::Menu::create();
    m_pNormalButton = eng::PictureItem::create("image/Room/NormalTable.png", "image/Room/NormalTable.png",
                                               this, ENG_MENU_HANDLER(CTableItem::onClickTable));
    m_pPlayingButton = eng::PictureItem::create("image/Room/PlayingTable.png", "image/Room/PlayingTable.png",
                                                this, ENG_MENU_HANDLER(CTableItem::onClickTable));
    if (menu == nullptr || m_pNormalButton == nullptr || m_pPlayingButton == nullptr) {
        return false;
    }
    menu->setPosition({0.f, 0.f});
    m_pNormalButton->setPosition({0.f, 0.f});
    m_pPlayingButton->setPosition({0.f, 0.f});
    m_pPlayingButton->setVisible(false);
    menu->addChild(m_pNormalButton);
    menu->addChild(m_pPlayingButton);
    addChild(menu, 0);

    // An invisible node the size of the table picture serves as the TV focus target, so the target
    // stays the same whichever of the two buttons is showing.
    m_pFocusTarget = eng::Node::create();
    if (m_pFocusTarget != nullptr) {
        m_pFocusTarget->setContentSize(m_pNormalButton->getContentSize());
        m_pFocusTarget->setAnchorPoint({0.5f, 0.5f});
        m_pFocusTarget->setPosition({0.f, 0.f});
        addChild(m_pFocusTarget, 3);
    }
    if (auto* plate = eng::Sprite::create("image/Room/TableNumberBack.png")) {
        plate->setPosition({0.f, -130.f});
        addChild(plate, 1);
        m_pNumberLabel = eng::Label::create("", "simhei", 16.f, {45.f, 22.f}, eng::TextHAlignment::Center,
                                            eng::TextVAlignment::Center);
        if (m_pNumberLabel != nullptr) {
            m_pNumberLabel->setColor({255, 255, 255});
            m_pNumberLabel->setPosition(
                {plate->getContentSize().width / 2, plate->getContentSize().height / 2});
            plate->addChild(m_pNumberLabel);
        }
    }
    // Each chair's tag is its chair number, which is how GetChair finds it again.
    for (uint16_t chair = 0; chair < ROOM_CHAIR_COUNT; ++chair) {
        CChairItem* item = CChairItem::create();
        if (item == nullptr) {
            return false;
        }
        item->setPosition({kChairAt[chair][0], kChairAt[chair][1]});
        item->SetChairID(chair);
        addChild(item, 2, chair);
    }
    return true;
}

// The number is 1-based. Zero means none was given yet, and the click handlers then do nothing.
void CTableItem::SetTableID(uint16_t number) {
    m_wTableNumber = number;
    if (m_pNumberLabel != nullptr) {
        char text[16];
        std::snprintf(text, sizeof(text), "-%u-", unsigned(number));
        m_pNumberLabel->setString(text);
    }
}

// Keeps the pointer without owning it; the layer frees the state. Null empties all chairs and
// shows the normal picture. The chairs get their users before the closing refresh, which draws
// from them.
void CTableItem::SetTableData(tagTableState* state) {
    m_pTableState = state;
    for (uint16_t chair = 0; chair < ROOM_CHAIR_COUNT; ++chair) {
        if (CChairItem* item = GetChair(chair)) {
            item->SetUserData(state != nullptr ? state->pUserData[chair] : nullptr);
        }
    }
    const bool playing = tablerules::IsPlayingTable(state);
    m_pNormalButton->setVisible(!playing);
    m_pPlayingButton->setVisible(playing);
    onUpdateTableView();
}

bool CTableItem::IsShowingPlaying() const {
    return m_pPlayingButton->isVisible();
}

CChairItem* CTableItem::GetChair(uint16_t chair) const {
    return dynamic_cast<CChairItem*>(getChildByTag(chair));
}

void CTableItem::onUpdateTableView() {
    for (uint16_t chair = 0; chair < ROOM_CHAIR_COUNT; ++chair) {
        if (CChairItem* item = GetChair(chair)) {
            item->onUpdateChairView();
        }
    }
}

// A click on the table itself leaves the chair open with ROOM_ANY_CHAIR. The shown number is
// turned back into an index, so table "-8-" is reported as 7.
void CTableItem::onClickTable(eng::Ref*) {
    if (m_pTableLayer != nullptr && m_wTableNumber > 0) {
        m_pTableLayer->onClickChair(static_cast<uint16_t>(m_wTableNumber - 1), ROOM_ANY_CHAIR);
    }
}

void CTableItem::onClickChair(uint16_t chair) {
    if (m_pTableLayer != nullptr && m_wTableNumber > 0) {
        m_pTableLayer->onClickChair(static_cast<uint16_t>(m_wTableNumber - 1), chair);
    }
}

// ---- Table layer ------------------------------------------------------------------

CTableLayer* CTableLayer::create(CGameRoomScene* scene) {
    auto* layer = eng::makeAutoreleased<CTableLayer>();
    if (layer != nullptr && !layer->init(scene)) {
        return nullptr;
    }
    return layer;
}

// The state records come from new in init and are freed here. The user records they point to are
// not deleted by this loop.
CTableLayer::~CTableLayer() {
    for (int i = 0; i < m_TableStates.GetCount(); ++i) {
        delete m_TableStates[i];
    }
}

bool CTableLayer::init(CGameRoomScene* scene) {
    if (!eng::Layer::init() || scene == nullptr) {
        return false;
    }
    m_pRoomScene = scene;
    // The count is copied once, so the room's table count must be known before the layer is
    // created. It is also the bound for every later index into m_TableStates, which gets exactly
    // one record per table.
    m_wTableCount = std::min<uint16_t>(scene->GetRoomState().wTableCount, ROOM_MAX_TABLES);
    for (uint16_t table = 0; table < m_wTableCount; ++table) {
        auto* state = new tagTableState();
        state->wTableID = table;
        m_TableStates.Add(state);
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    const float s = ScreenScale();
    // Set before the table view is made, because the view takes this size and the row height is
    // derived from it. At scale 1, a 1280 x 720 window leaves 1060 x 620, hence rows 310 high.
    setContentSize({win.width - 220.f * s, win.height - 100.f * s});
    ENG_LOGD(kTag, "this->getContentSize().height%f", static_cast<double>(getContentSize().height));
    m_pTableView = eng::TableView::create(this, getContentSize());
    if (m_pTableView == nullptr) {
        return false;
    }
    m_pTableView->setDelegate(this);
    m_pTableView->setDirection(eng::ScrollDirection::Vertical);
    m_pTableView->setVerticalFillOrder(eng::TableFillOrder::TopDown);
    m_pTableView->setPosition({0.f, 0.f});
    addChild(m_pTableView);
    return true;
}

void CTableLayer::onEnter() {
    eng::Layer::onEnter();
}

void CTableLayer::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    // The rows are loaded once the scene transition is over.
    m_pTableView->reloadData();
}

unsigned CTableLayer::numberOfCellsInTableView(eng::TableView*) {
    return tablerules::RowCount(m_wTableCount);
}

eng::Size CTableLayer::cellSizeForTable(eng::TableView*) {
    // Half the layer's height, so two rows are visible at a time. OffsetForRow relies on this.
    return {getContentSize().width, getContentSize().height / 2};
}

// Fills a row, reusing a scrolled-out cell where there is one. Only a new cell creates its table
// items; number, data and focus entry are set for new and reused cells alike, since a reused one
// still shows its former row.
eng::TableCell* CTableLayer::tableCellAtIndex(eng::TableView* view, unsigned index) {
    eng::TableCell* cell = view->dequeueCell();
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    if (cell == nullptr) {
        cell = eng::TableCell::create();
        if (cell == nullptr) {
            return nullptr;
        }
        const float s = ScreenScale();
        for (int i = 0; i < tablerules::kTablesPerRow; ++i) {
            CTableItem* item = CTableItem::create(this);
            if (item == nullptr) {
                continue;
            }
            item->setAnchorPoint({0.5f, 0.5f});
            // Centres the items at 1/6, 3/6 and 5/6 of the width, and at h/4, the middle of a row
            // that is h/2 high.
            item->setPosition({w * static_cast<float>(2 * i + 1) / 6.f, h / 4});
            item->setScale(s);
            cell->addChild(item, 0, kTableItemTags[i]);
        }
        ENG_LOGD(kTag, "cell.y=%f", static_cast<double>(cell->getPositionY()));
    }
    CTVFocusItem* focus = m_pRoomScene->GetFocusItem();
    for (int i = 0; i < tablerules::kTablesPerRow; ++i) {
        auto* item = dynamic_cast<CTableItem*>(cell->getChildByTag(kTableItemTags[i]));
        if (item == nullptr) {
            continue;
        }
        // For row index 2 and i = 1 this gives table 7, shown as number 8, with focus position (2,
        // 3). An index past the last state gets null data.
        const int table = static_cast<int>(index) * tablerules::kTablesPerRow + i;
        item->SetTableID(static_cast<uint16_t>(table + 1));
        item->SetTableData(table < m_TableStates.GetCount() ? m_TableStates[table] : nullptr);
        if (focus != nullptr && item->GetFocusTarget() != nullptr) {
            const int x = i + 1;
            const int y = static_cast<int>(index) + 1;
            focus->AddTVFocusItemArrayN(x, y, m_pRoomScene, item->GetFocusTarget(),
                                        TV_INDEX_SELECTOR(CGameRoomScene::onTVFocusTableID), table + 1,
                                        TV_INDEX_SELECTOR(CGameRoomScene::OnFocusTableItem));
            // Gives the highlight back to the focused table when its row is rebuilt.
            if (table + 1 == m_nFocusTable) {
                focus->SetTVItemFocusState(x, y);
            }
        }
    }
    return cell;
}

tagUserData* CTableLayer::GetUserInfo(uint16_t table, uint16_t chair) const {
    if (table >= m_wTableCount || chair >= ROOM_CHAIR_COUNT) {
        return nullptr;
    }
    return m_TableStates[table]->pUserData[chair];
}

// Null empties the chair. The pointer is kept and read at every redraw, so a user's chair must be
// cleared before the record is freed. Only the row holding the table is refreshed: table 7 is in
// row 7 / 3 = 2.
void CTableLayer::SetUserInfo(uint16_t table, uint16_t chair, tagUserData* user) {
    if (table >= m_wTableCount || chair >= ROOM_CHAIR_COUNT) {
        return;
    }
    m_TableStates[table]->pUserData[chair] = user;
    m_pTableView->updateCellAtIndex(table / tablerules::kTablesPerRow);
}

void CTableLayer::onClickChair(uint16_t table, uint16_t chair) {
    if (m_pRoomScene != nullptr) {
        m_pRoomScene->onClickTable(table, chair);
    }
}

// Takes a 1-based row; one out of range leaves the scroll position alone.
void CTableLayer::showCellOfIndex(int row) {
    const int rows = static_cast<int>(numberOfCellsInTableView(m_pTableView));
    float y = 0.f;
    if (tablerules::OffsetForRow(row, rows, cellSizeForTable(m_pTableView).height, &y)) {
        m_pTableView->setContentOffset({0.f, y});
    }
}

void CTableLayer::OnFocusTableItem(int number) {
    if (number < 1 || number > m_wTableCount) {
        return;
    }
    // Stored before scrolling, so that a row built because of the scroll already finds the new
    // focus number.
    m_nFocusTable = number;
    showCellOfIndex(tablerules::RowOfTable(number));
}

// Searches only the rows now on screen, so null can also mean the table is scrolled out of view.
// Since cells are reused, a found item may stand for another table after the next scroll and
// should not be kept.
CTableItem* CTableLayer::FindTableItem(int number) const {
    for (eng::TableCell* cell : m_pTableView->getShownCells()) {
        for (int tag : kTableItemTags) {
            auto* item = dynamic_cast<CTableItem*>(cell->getChildByTag(tag));
            if (item != nullptr && item->GetTableID() == number) {
                return item;
            }
        }
    }
    return nullptr;
}
