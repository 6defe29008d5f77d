/*
 * Builds two picture pages that the sub-dialog registry opens. The encyclopedia is its own table's
 * data source: reloadData makes the table ask for row count, cell size and cells, and each cell
 * keeps a fixed group of halos, frames and labels while its fish pictures are rebuilt for the row
 * it now shows. The special modes page puts a paged strip of cards on its panel, and the strip
 * answers touches by moving highlight sprites. Both pages tolerate missing artwork by leaving out
 * the piece concerned.
 */
#include "Views/Dialogs/HelpPages.h"

#include <cstdio>

#include "Common/StaticData.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/services/Files.h"
#include "engine/text/BitmapLabel.h"

namespace {

// Halos, frames, labels and fish all use this step, so the separately built groups line up: four
// slots sit at x 0, 165, 330 and 495.
constexpr float kSlotStep = 165.f;
constexpr float kTextWidth = 175.f;

// Register hands this to the registry as a function pointer, so the page is created when it is
// opened and not at registration.
bool OpenEncyclopedia(eng::Node& parent) {
    return dialogs::AddSubDialog(parent, CBaikeLayer::create(), SubDialog::HelpEncyclopedia);
}

bool OpenSpecialModes(eng::Node& parent) {
    return dialogs::AddSubDialog(parent, teshuLayer::create(), SubDialog::HelpSpecialModes);
}

bool PictureExists(const std::string& name) {
    return eng::Files::shared().exists(name);
}

}  // namespace

// ---- Fish encyclopedia -----------------------------------------------------------

CBaikeLayer* CBaikeLayer::create() {
    return eng::makeAutoreleased<CBaikeLayer>();
}

void CBaikeLayer::Register() {
    dialogs::RegisterSubDialog(SubDialog::HelpEncyclopedia, &OpenEncyclopedia);
}

bool CBaikeLayer::init() {
    DialogFrameStyle style;
    style.panelSize = {kPanelWidth, kPanelHeight};
    style.title = "image/baike/yuleibk.png";
    style.closeFocus = {-1, -1};
    style.listenKeys = false;
    if (!initFrame(style)) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    setContentSize({kTableWidth, kTableHeight});
    m_pTableView = eng::TableView::create(this, {kTableWidth, kTableHeight});
    if (m_pTableView == nullptr) {
        return false;
    }
    m_pTableView->setDirection(eng::ScrollDirection::Vertical);
    m_pTableView->setVerticalFillOrder(eng::TableFillOrder::TopDown);
    m_pTableView->setTouchPriority(uikit::kModalTouchPriority - 1);
    // The table is a child of the layer, not of the panel, so its place is worked out from the
    // window's centre.
    m_pTableView->setPosition({win.width / 2 - 335.f, win.height / 2 - 226.f});
    addChild(m_pTableView, 3);
    // Comes after the direction and fill order are set, since the rows are laid out by them.
    m_pTableView->reloadData();
    return true;
}

unsigned CBaikeLayer::numberOfCellsInTableView(eng::TableView*) {
    return servicerules::ENCYCLOPEDIA_ROWS;
}

// Half the table's height, 390 / 2 = 195, so two rows fit in view at once.
eng::Size CBaikeLayer::cellSizeForTable(eng::TableView*) {
    return {kTableWidth, kTableHeight / 2};
}

// Builds the part of a row that is the same for every row, which is why the argument is unused;
// tableCellAtIndex later sets the texts and the visibility. The child tags interleave: halos take
// 1, 3, 5, 7, frames 2, 4, 6, and labels start at 8, so none collide with four slots.
eng::Node* CBaikeLayer::addfeiyuansu(int) {
    eng::Node* group = eng::Node::create();
    if (group == nullptr) {
        return nullptr;
    }
    for (int slot = 0; slot < servicerules::ENCYCLOPEDIA_SLOTS; ++slot) {
        const float x = kSlotStep * static_cast<float>(slot);
        if (eng::Sprite* halo = eng::Sprite::create("image/baike/G.png")) {
            halo->setPosition({x, 0.f});
            group->addChild(halo, 0, 1 + 2 * slot);
        }
        // Slot 0 gets no frame here because the row background is the same YDK.png picture and
        // already frames it.
        if (slot > 0) {
            if (eng::Sprite* frame = eng::Sprite::create("image/baike/YDK.png")) {
                frame->setPosition({x, 0.f});
                group->addChild(frame, 0, 2 * slot);
            }
        }
        if (eng::BitmapLabel* text = eng::BitmapLabel::create("", "fonts/baike3.fnt", kTextWidth)) {
            text->setColor({0, 255, 255});
            text->setPosition({x, -100.f});
            group->addChild(text, 2, TAG_FIRST_TEXT + slot);
        }
    }
    return group;
}

// Makes the fish of one row as a fresh group. The base is divided back into a row, so base 8 with
// four slots gives row 2. A fish without a picture file leaves its slot empty and the others keep
// their places.
eng::Node* CBaikeLayer::addyutupian(int base) {
    eng::Node* group = eng::Node::create();
    if (group == nullptr) {
        return nullptr;
    }
    const int row = base / servicerules::ENCYCLOPEDIA_SLOTS;
    for (int slot = 0; slot < servicerules::ENCYCLOPEDIA_SLOTS; ++slot) {
        const std::string picture = servicerules::FishPicture(servicerules::FishNumber(row, slot));
        if (!PictureExists(picture)) {
            continue;
        }
        if (eng::Sprite* fish = eng::Sprite::create(picture)) {
            fish->setPosition({kSlotStep * static_cast<float>(slot), 0.f});
            group->addChild(fish, 0, TAG_FIRST_TEXT + slot);
        }
    }
    return group;
}

// Gives out a cell for a row, reusing one that scrolled away when the table has it. Only a new
// cell gets the background and the frame group; everything that depends on the row is set on each
// call, because a reused cell still carries the content of its former row.
eng::TableCell* CBaikeLayer::tableCellAtIndex(eng::TableView* table, unsigned index) {
    const int row = static_cast<int>(index);
    const int base = servicerules::ENCYCLOPEDIA_SLOTS * row;
    eng::TableCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = eng::TableCell::create();
        eng::Sprite* background = eng::Sprite::create("image/baike/YDK.png");
        if (background == nullptr) {
            return cell;
        }
        background->setPosition({81.f, 110.f});
        cell->addChild(background, 0, TAG_ROW_BACKGROUND);
        if (eng::Node* frames = addfeiyuansu(base)) {
            frames->setPosition({80.5f, 62.f});
            background->addChild(frames, 0, TAG_FRAMES);
        }
    }
    eng::Node* background = cell->getChildByTag(TAG_ROW_BACKGROUND);
    eng::Node* frames = background != nullptr ? background->getChildByTag(TAG_FRAMES) : nullptr;
    // A cell whose background or frame group could not be made is given out as it is; this also
    // covers such a cell when it comes back from the table.
    if (frames == nullptr) {
        return cell;
    }
    // Without this removal the former row's fish would stay beneath the new ones.
    if (eng::Node* old = background->getChildByTag(TAG_PICTURES)) {
        old->removeFromParentAndCleanup(true);
    }
    if (eng::Node* pictures = addyutupian(base)) {
        pictures->setPosition({80.5f, 62.f});
        background->addChild(pictures, 1, TAG_PICTURES);
    }
    for (int slot = 0; slot < servicerules::ENCYCLOPEDIA_SLOTS; ++slot) {
        const int number = servicerules::FishNumber(row, slot);
        // Slot 0 counts as shown even without a picture, since its frame is the row background and
        // is not hidden. The other slots are set both ways, so a slot hidden for one row reappears
        // for the next.
        const bool shown = slot == 0 || PictureExists(servicerules::FishPicture(number));
        eng::Node* halo = frames->getChildByTag(1 + 2 * slot);
        if (slot > 0) {
            if (halo != nullptr) {
                halo->setVisible(shown);
            }
            if (eng::Node* frame = frames->getChildByTag(2 * slot)) {
                frame->setVisible(shown);
            }
        }
        // One turn for each halo however often the cell is given out.
        if (halo != nullptr && halo->getActionByTag(TAG_HALO_TURN) == nullptr) {
            eng::Action* turn =
                eng::RepeatForever::create(eng::RotateBy::create(servicerules::HALO_TURN_SECONDS, 360.f));
            // The tag is what the check above looks up; without it every reuse would start another
            // rotation on the same halo.
            turn->setTag(TAG_HALO_TURN);
            halo->runAction(turn);
        }
        // Set for every slot, hidden or not, so no description of a former row remains. The cast
        // yields null when the label could not be created, and the slot is then passed over.
        if (auto* text = dynamic_cast<eng::BitmapLabel*>(frames->getChildByTag(TAG_FIRST_TEXT + slot))) {
            text->setString(StaticData::GetValueOfKey(servicerules::FishTextKey(number).c_str(),
                                                      servicerules::ENCYCLOPEDIA_TEXTS));
        }
    }
    return cell;
}

// ---- Special play modes ----------------------------------------------------------

teshulistView* teshulistView::create(int count) {
    return eng::makeAutoreleased<teshulistView>(count);
}

// Called by initStrip for each index from 0. Three numbered pictures are laid over the card at
// heights measured from its middle; index 2, for instance, puts wfitem2.png 70 above it. A missing
// file drops that picture only, while a missing card background drops the whole card.
eng::Sprite* teshulistView::getSpriteByLevel(int index) {
    eng::Sprite* card = eng::Sprite::create("image/teshuwanfa/k.png");
    if (card == nullptr) {
        return nullptr;
    }
    const eng::Size size = card->getContentSize();
    const struct {
        const char* pattern;
        float dy;
    } parts[] = {
        {"image/teshuwanfa/wfitem%d.png", 70.f},
        {"image/teshuwanfa/wfwzh%d.png", -5.f},
        {"image/teshuwanfa/wz%d.png", -83.f},
    };
    for (const auto& part : parts) {
        char name[64];
        std::snprintf(name, sizeof(name), part.pattern, index);
        if (!PictureExists(name)) {
            continue;
        }
        if (eng::Sprite* picture = eng::Sprite::create(name)) {
            picture->setPosition({size.width / 2, size.height / 2 + part.dy});
            card->addChild(picture);
        }
    }
    return card;
}

// Moves the highlight with this tag to a card, or just removes it when `hit` is null. The old one
// goes first, so at most one exists per tag. The highlight shares the container with the cards, so
// it takes the card's position unchanged and scrolls along.
void teshulistView::mark(GameTouch* hit, int tag) {
    eng::Node* container = getContainLayer();
    if (container == nullptr) {
        return;
    }
    if (eng::Node* old = container->getChildByTag(tag)) {
        old->removeFromParentAndCleanup(true);
    }
    if (hit == nullptr) {
        return;
    }
    if (eng::Sprite* highlight = eng::Sprite::create("image/Shop/ShopItem.png")) {
        highlight->setPosition(hit->getPosition());
        container->addChild(highlight, 2, tag);
    }
}

// The press mark lasts from the press to the next event, while the tap mark stays until another
// card is tapped. The end event that follows a tap therefore clears the press mark and leaves the
// tap mark alone.
void teshulistView::touchEventAction(GameTouch* hit, int type) {
    CPagedStrip::touchEventAction(hit, type);
    if (type == 0) {
        mark(hit, TAG_PRESS_MARK);
        return;
    }
    mark(nullptr, TAG_PRESS_MARK);
    if (type == 1 && hit != nullptr) {
        mark(hit, TAG_TAP_MARK);
    }
}

teshuLayer* teshuLayer::create() {
    return eng::makeAutoreleased<teshuLayer>();
}

void teshuLayer::Register() {
    dialogs::RegisterSubDialog(SubDialog::HelpSpecialModes, &OpenSpecialModes);
}

bool teshuLayer::init() {
    DialogFrameStyle style;
    style.panelSize = {kPanelWidth, kPanelHeight};
    style.title = "image/teshuwanfa/tswf.png";
    style.closeFocus = {-1, -1};
    style.listenKeys = false;
    if (!initFrame(style)) {
        return false;
    }
    // A strip that could not be created arrives here as null; setStrip then keeps none, and the
    // return below reports the failure.
    setStrip(teshulistView::create(servicerules::SPECIAL_MODE_COUNT), getPanel(),
             {kPanelWidth / 2 - servicerules::SPECIAL_MODE_STRIP.width / 2, 50.f});
    return getStrip() != nullptr;
}
