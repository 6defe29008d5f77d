/*
 * Builds a message box whose panel, menu and texts wait in retained slots and join the layer in
 * onEnter, so the box is filled between create and its first showing. Touch and remote presses
 * meet in buttonCallback: a key passes from TVkeyArrowClicked to the focus grid, whose selectors
 * activate the matching menu item. buttonCallback tells the owner first and then removes the box
 * if it closes itself. onEnter and onExit pair up the key listener, so the box hears the remote
 * only while on stage.
 */
#include "Widgets/ModalDialogLayer.h"

#include "Common/AutoScreenSize.h"
#include "Widgets/UiKitDefs.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"

namespace {

constexpr const char* kTag = "ModalDialogLayer";

float screenScale() {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}

// Swaps a retained slot: the new node is retained, the old one released.
template <class T>
void replaceRetained(T*& slot, T* node) {
    if (slot == node) {
        return;
    }
    // Retaining comes before releasing, so a new node that only the old one kept alive survives
    // the swap. A null node simply empties the slot.
    if (node) {
        node->retain();
    }
    if (slot) {
        slot->release();
    }
    slot = node;
}

}  // namespace

ModalDialogLayer* ModalDialogLayer::create() {
    return eng::makeAutoreleased<ModalDialogLayer>();
}

// The box starts with the one reference from new. A failed step releases it, which destroys it; on
// success the autorelease pool takes that reference over, so the caller must add the box to a
// parent or retain it.
ModalDialogLayer* ModalDialogLayer::create(const char* /*picture*/) {
    auto* box = new ModalDialogLayer();
    if (!box->init() || !box->initWithPanel()) {
        box->release();
        return nullptr;
    }
    box->autorelease();
    return box;
}

ModalDialogLayer::~ModalDialogLayer() {
    // The grid goes first: it gives back the scale of the button it framed.
    m_pFocusItem.reset();
    // The cast is needed because the template cannot deduce its type from a bare nullptr. Empty
    // slots are accepted, so a box whose setup stopped half way can be destroyed as well.
    replaceRetained(m_pMenu, static_cast<eng::Menu*>(nullptr));
    replaceRetained(m_pBackground, static_cast<eng::NineSlice*>(nullptr));
    replaceRetained(m_pTitle, static_cast<eng::Label*>(nullptr));
    replaceRetained(m_pContent, static_cast<eng::Label*>(nullptr));
}

bool ModalDialogLayer::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    m_pFocusItem = std::make_unique<CTVFocusItem>();
    setTouchEnabled(true);
    // The menu is only stored here. It has to exist before addButton is called, and joins the
    // layer in onEnter, when the number of buttons is known.
    setMenuButton(eng::Menu::create());
    return m_pMenu != nullptr;
}

// Needs init to have run. The panel goes into its slot while the dim layer is added at once, which
// makes it the first child, ahead of the panel, menu and texts that onEnter adds.
bool ModalDialogLayer::initWithPanel() {
    const float scale = screenScale();
    const auto& r = uikit::kDialogPanelRect;
    const auto& c = uikit::kDialogPanelInsets;
    eng::NineSlice* background = eng::NineSlice::create(
        uikit::kDialogPanelPicture, eng::Rect(r[0], r[1], r[2], r[3]), eng::Rect(c[0], c[1], c[2], c[3]));
    if (!background) {
        return false;
    }
    background->setPreferredSize(eng::Size(uikit::kModalPanelWidth, uikit::kModalPanelHeight));
    background->setScale(scale);
    setSpriteBackGround(background);

    const eng::Size win = eng::Director::shared().getWinSize();
    eng::LayerColor* dim = eng::LayerColor::create(eng::Color4B(0, 0, 0, uikit::kDialogDimOpacity),
                                                   win.width * 3.f, win.height * 3.f);
    if (!dim) {
        return false;
    }
    // Measured from its lower-left corner, the dim layer of a 1280 by 720 window runs from -1920
    // to 1920 and from -1080 to 1080, well past each window edge.
    dim->setPosition(eng::Vec2(-1.5f * win.width, -1.5f * win.height));
    addChild(dim);
    // The listener is pushed when the box comes on stage and taken out when
    // it leaves, so a box that is never shown leaves nothing behind.
    m_bListensToKeys = true;
    return true;
}

// Makes a new label on each call and swaps it into the slot. Call it before the box is shown,
// since onEnter is what places the label. If no label can be made the slot ends up empty and the
// box has no text.
void ModalDialogLayer::setContentText(const char* text, int fontSize, int padding, int paddingTop) {
    m_nContentPadding = padding;
    m_nContentPaddingTop = paddingTop;
    eng::Label* label = eng::Label::create(text ? text : "", uikit::kUiFont, static_cast<float>(fontSize),
                                           eng::Size(uikit::kModalContentWidth, uikit::kModalContentHeight),
                                           eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    if (label) {
        label->setColor(eng::Color3B(255, 255, 255));
    }
    setLabelContentText(label);
}

void ModalDialogLayer::setTitle(const char* /*title*/, int /*fontSize*/) {}

// The target is kept as a bare pointer. Retaining it would form a cycle when the owner is also the
// parent, so the owner must stay alive for as long as a button can be pressed.
void ModalDialogLayer::setCallbackFunc(eng::Ref* target, SEL_ModalCallback callback) {
    m_pCallbackTarget = target;
    m_pCallback = callback;
}

// The item reports to this box rather than to the owner, so that buttonCallback can handle the
// removal. Only the OK and close tags get a cell in the focus grid; a button with another tag
// answers to touch alone. The order of calls matters, because layoutButtons goes by it.
bool ModalDialogLayer::addButton(const char* normal, const char* selected, const char* text, int tag) {
    if (!m_pMenu || !normal || !selected) {
        return false;
    }
    eng::PictureItem* item =
        eng::PictureItem::create(normal, selected, this, ENG_MENU_HANDLER(ModalDialogLayer::buttonCallback));
    if (!item) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    item->setTag(tag);
    // Only a provisional spot: layoutButtons sets the final one when the box first enters.
    item->setPosition(eng::Vec2(win.width / 2.f, win.height / 2.f));
    const eng::Size itemSize = item->getContentSize();
    if (eng::Label* caption =
            eng::Label::create(text ? text : "", uikit::kUiFont, uikit::kButtonCaptionFontSize)) {
        caption->setColor(eng::Color3B(0, 0, 0));
        caption->setPosition(eng::Vec2(itemSize.width / 2.f, itemSize.height / 2.f));
        item->addChild(caption);
    }
    m_pMenu->addItem(item);
    if (tag == uikit::kModalOkTag) {
        m_pFocusItem->AddTVFocusItemArray(0, 1, this, item,
                                          TV_CALLFUNC_SELECTOR(ModalDialogLayer::listenCallBackOK));
        m_pFocusItem->SetDefaultFocusState(0, 1);
    } else if (tag == uikit::kModalCloseTag) {
        m_pFocusItem->AddTVFocusItemArray(0, 0, this, item,
                                          TV_CALLFUNC_SELECTOR(ModalDialogLayer::listenCallBackClose));
    }
    return true;
}

// Goes by place in the menu, not by tag. A lone button sits in the panel's corner; with two or
// more, the first goes to the bottom middle and the others to the corner with the corner picture
// on top. Add OK before close to get the usual look.
void ModalDialogLayer::layoutButtons() {
    const eng::Size win = eng::Director::shared().getWinSize();
    // The panel's upper right corner, drawn in by the insets: with a 1280 wide window and a 600
    // wide panel the right edge lies at 640 + 300 = 940. No scale is applied here because onEnter
    // scales the menu as a whole.
    const eng::Vec2 corner(win.width / 2.f + uikit::kModalPanelWidth / 2.f - uikit::kModalCornerInsetX,
                           win.height / 2.f + uikit::kModalPanelHeight / 2.f - uikit::kModalCornerInsetY);
    const std::vector<eng::Node*> items = m_pMenu->getChildren();
    if (items.size() == 1) {
        items.front()->setPosition(corner);
        return;
    }
    bool first = true;
    for (eng::Node* item : items) {
        if (first) {
            item->setPosition(eng::Vec2(win.width / 2.f, win.height / 2.f - uikit::kModalPanelHeight / 3.f +
                                                             uikit::kModalBottomButtonLift));
            first = false;
            continue;
        }
        if (eng::Sprite* mark = eng::Sprite::create(uikit::kDialogCornerPicture)) {
            mark->setPosition(eng::Vec2(uikit::kModalCornerPictureX, uikit::kModalCornerPictureY));
            item->addChild(mark);
        }
        item->setPosition(corner);
    }
}

// Each part is added only while it has no parent, so a box that leaves the stage and returns is
// not laid out twice and its buttons do not collect second corner pictures.
void ModalDialogLayer::onEnter() {
    const eng::Size win = eng::Director::shared().getWinSize();
    const float scale = screenScale();
    if (m_pBackground && !m_pBackground->getParent()) {
        m_pBackground->setPosition(eng::Vec2(win.width / 2.f, win.height / 2.f));
        addChild(m_pBackground);
    }
    if (m_pMenu && !m_pMenu->getParent()) {
        m_pMenu->setScale(scale);
        layoutButtons();
        addChild(m_pMenu);
    }
    // setTitle leaves this slot empty, so a title shows up only if one was given through
    // setLabelTitle.
    if (m_pTitle && !m_pTitle->getParent()) {
        m_pTitle->setPosition(eng::Vec2(
            win.width / 2.f, win.height / 2.f + uikit::kModalTitleTop - uikit::kModalTitleDrop * scale));
        addChild(m_pTitle);
    }
    if (m_pContent && !m_pContent->getParent()) {
        m_pContent->setScale(scale);
        m_pContent->setPosition(
            eng::Vec2(win.width / 2.f, win.height / 2.f + uikit::kModalContentLift * scale));
        addChild(m_pContent);
    }
    eng::Layer::onEnter();
    // m_bListening stops a second registration and tells onExit whether there is one to take back.
    if (m_bListensToKeys && !m_bListening) {
        CTVFocusTool::GetTVFocusTool()->setNodeListener(this,
                                                        TV_KEY_SELECTOR(ModalDialogLayer::TVkeyArrowClicked));
        m_bListening = true;
    }
}

void ModalDialogLayer::onExit() {
    ENG_LOGI(kTag, "popup on exit.");
    if (m_bListening) {
        // Out by identity: whatever opened after this box keeps its place.
        CTVFocusTool::GetTVFocusTool()->removeNodeListener(this);
        m_bListening = false;
    }
    eng::Layer::onExit();
}

// The last argument asks the dispatcher to swallow touches. Together with onTouchBegan accepting
// each one, this is what makes the box modal.
void ModalDialogLayer::registerWithTouchDispatcher() {
    eng::Director::shared().getTouchDispatcher()->addTargetedDelegate(this, uikit::kModalTouchPriority, true);
}

bool ModalDialogLayer::onTouchBegan(eng::Touch* /*touch*/) {
    ENG_LOGI(kTag, "ModalDialogLayer touch");
    return true;
}

void ModalDialogLayer::buttonCallback(eng::Ref* sender) {
    // A sender that is not a node gives null here, which is logged as -1 and passed on, so
    // handlers should check their argument.
    auto* button = dynamic_cast<eng::Node*>(sender);
    ENG_LOGI(kTag, "touch tag: %d", button ? button->getTag() : -1);
    // The owner may close itself (and this box with it) in its handler.
    eng::Retained<ModalDialogLayer> self(this);
    // The owner is held too, since its handler may drop the last other reference to it while still
    // running.
    eng::Retained<eng::Ref> owner(m_pCallbackTarget);
    if (m_pCallbackTarget && m_pCallback) {
        (m_pCallbackTarget->*m_pCallback)(button);
    }
    // Looked at after the handler, which may already have removed the box or switched auto-closing
    // off; in both cases nothing is left to do.
    if (m_bAutoClose && getParent()) {
        removeFromParentAndCleanup(true);
    }
}

// Activating the menu item sends a remote press down the same path as a touch, with the item as
// sender. The item is looked up at press time, so a missing button makes the key do nothing.
void ModalDialogLayer::listenCallBackOK() {
    if (m_pMenu) {
        if (eng::MenuItem* item = m_pMenu->getItemByTag(uikit::kModalOkTag)) {
            item->activate();
        }
    }
}

// Same route as listenCallBackOK, for the close button.
void ModalDialogLayer::listenCallBackClose() {
    if (m_pMenu) {
        if (eng::MenuItem* item = m_pMenu->getItemByTag(uikit::kModalCloseTag)) {
            item->activate();
        }
    }
}

// The code is passed on unread; which cell has the focus is known to the grid, not to this box.
void ModalDialogLayer::TVkeyArrowClicked(int code) {
    if (m_pFocusItem) {
        m_pFocusItem->OnActionTVFocusItem(code);
    }
}

// Like the three setters below, this changes only the slot. The node joins the layer at the next
// onEnter, so set it before the box is shown. After a null menu, addButton refuses every button.
void ModalDialogLayer::setMenuButton(eng::Menu* menu) {
    replaceRetained(m_pMenu, menu);
}

void ModalDialogLayer::setSpriteBackGround(eng::NineSlice* background) {
    replaceRetained(m_pBackground, background);
}

void ModalDialogLayer::setLabelTitle(eng::Label* title) {
    replaceRetained(m_pTitle, title);
}

void ModalDialogLayer::setLabelContentText(eng::Label* content) {
    replaceRetained(m_pContent, content);
}
