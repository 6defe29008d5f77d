/*
 * Turns touches into selected and activated items. A down looks up an item through itemAt() and
 * stores it with the touch, moves pass the selection from item to item, and the up clears both
 * before it runs the item's handlers. MenuItem keeps state and handlers; NodeItem adds up to three
 * child nodes and picks the visible one again after a state change; PictureItem loads sprites and
 * hands them to NodeItem. While m_touch is set, m_current may be null, because the finger can rest
 * between items.
 */
#include "engine/widgets/Menu.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/widgets/WidgetConstants.h"
#include "engine/widgets/WidgetGeometry.h"

namespace eng {

// ---- MenuItem -------------------------------------------------------------------

MenuItem* MenuItem::create() {
    return makeAutoreleased<MenuItem>();
}

MenuItem* MenuItem::create(Ref* target, MenuHandler handler) {
    return makeAutoreleased<MenuItem>(target, handler);
}

MenuItem* MenuItem::create(Callback callback) {
    MenuItem* item = create();
    if (item) {
        item->setCallback(std::move(callback));
    }
    return item;
}

bool MenuItem::init() {
    return init(nullptr, nullptr);
}

bool MenuItem::init(Ref* target, MenuHandler handler) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTarget(target, handler);
    return true;
}

// The handler is called on the target through a cast member pointer, so the target must really be
// of the class the handler belongs to. With either one null, activate() skips this call.
void MenuItem::setTarget(Ref* target, MenuHandler handler) {
    m_target = target;
    m_handler = handler;
}

void MenuItem::setCallback(Callback callback) {
    m_callback = std::move(callback);
}

// Both ways of calling back may be set; the function then runs first and the target's handler
// second.
void MenuItem::activate() {
    if (!m_enabled) {
        return;
    }
    // The item and its target live through the call even when the handler
    // removes them.
    Retained<MenuItem> self(this);
    Retained<Ref> target(m_target);
    if (m_callback) {
        // A copy is called, so a callback that replaces itself through setCallback() does not
        // destroy the function that is still running.
        Callback callback = m_callback;
        callback(this);
    }
    if (target && m_handler) {
        (target.get()->*m_handler)(this);
    }
}

void MenuItem::selected() {
    m_selected = true;
}

void MenuItem::unselected() {
    m_selected = false;
}

void MenuItem::setEnabled(bool enabled) {
    m_enabled = enabled;
}

// ---- NodeItem -------------------------------------------------------------------

NodeItem* NodeItem::create(Node* normal, Node* selected, Node* disabled) {
    return makeAutoreleased<NodeItem>(normal, selected, disabled, nullptr, nullptr);
}

NodeItem* NodeItem::create(Node* normal, Node* selected, Ref* target, MenuHandler handler) {
    return makeAutoreleased<NodeItem>(normal, selected, nullptr, target, handler);
}

NodeItem* NodeItem::create(Node* normal, Node* selected, Node* disabled, Ref* target, MenuHandler handler) {
    return makeAutoreleased<NodeItem>(normal, selected, disabled, target, handler);
}

bool NodeItem::init(Node* normal, Node* selected, Node* disabled, Ref* target, MenuHandler handler) {
    if (!normal || !MenuItem::init(target, handler)) {
        return false;
    }
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Swaps one picture. Null empties the slot, and a node that already has a parent is refused,
// leaving the old picture in place. The same check refuses one node offered for two slots, since
// the first slot has made it a child of this item.
void NodeItem::replaceImage(Retained<Node>& slot, Node* node) {
    // Without this test, setting the current picture again would reach the parent check and log a
    // warning.
    if (slot.get() == node) {
        return;
    }
    if (node && node->getParent()) {
        ENG_LOGW("MenuItem", "an item picture already has a parent; not used");
        return;
    }
    if (slot) {
        removeChild(slot.get(), true);
    }
    slot = node;
    if (node) {
        node->setAnchorPoint(Vec2(0.f, 0.f));
        node->setPosition(Vec2(0.f, 0.f));
        addChild(node);
    }
    updateLook();
}

void NodeItem::setNormalImage(Node* node) {
    replaceImage(m_normal, node);
    if (m_normal) {
        setContentSize(m_normal->getContentSize());
    }
}

void NodeItem::setSelectedImage(Node* node) {
    replaceImage(m_selectedImage, node);
}

void NodeItem::setDisabledImage(Node* node) {
    replaceImage(m_disabled, node);
}

// Disabled comes before selected: an item that is both shows its disabled node, or the normal one
// when it has none, but not the selected one.
void NodeItem::updateLook() {
    Node* shown = m_normal.get();
    if (!isEnabled()) {
        if (m_disabled) {
            shown = m_disabled.get();
        }
    } else if (isSelected() && m_selectedImage) {
        shown = m_selectedImage.get();
    }
    for (Node* n : {m_normal.get(), m_selectedImage.get(), m_disabled.get()}) {
        if (n) {
            n->setVisible(n == shown);
        }
    }
}

void NodeItem::selected() {
    // The base call goes first because updateLook() reads the flag it sets.
    MenuItem::selected();
    updateLook();
}

void NodeItem::unselected() {
    MenuItem::unselected();
    updateLook();
}

void NodeItem::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateLook();
}

// ---- PictureItem ----------------------------------------------------------------

PictureItem* PictureItem::create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile) {
    return makeAutoreleased<PictureItem>(normalFile, selectedFile, disabledFile, nullptr, nullptr);
}

PictureItem* PictureItem::create(const std::string& normalFile, const std::string& selectedFile, Ref* target,
                                 MenuHandler handler) {
    return makeAutoreleased<PictureItem>(normalFile, selectedFile, std::string(), target, handler);
}

PictureItem* PictureItem::create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, Ref* target, MenuHandler handler) {
    return makeAutoreleased<PictureItem>(normalFile, selectedFile, disabledFile, target, handler);
}

bool PictureItem::init(const std::string& normalFile, const std::string& selectedFile,
                       const std::string& disabledFile, Ref* target, MenuHandler handler) {
    Sprite* normal = Sprite::create(normalFile);
    Sprite* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    Sprite* disabled = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
    // An empty name also gives a null sprite, so the names are tested again to tell a picture left
    // out from one that failed to load.
    if (!normal || (!selectedFile.empty() && !selected) || (!disabledFile.empty() && !disabled)) {
        return false;
    }
    return NodeItem::init(normal, selected, disabled, target, handler);
}

// ---- Menu -----------------------------------------------------------------------

Menu* Menu::create() {
    return makeAutoreleased<Menu>();
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return makeAutoreleased<Menu>(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return makeAutoreleased<Menu>(items);
}

bool Menu::init() {
    return init(std::vector<MenuItem*>());
}

bool Menu::init(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) {
        return false;
    }
    setPosition(Vec2(0.f, 0.f));
    setTouchPriority(kMenuTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    for (MenuItem* item : items) {
        if (item) {
            addChild(item);
        }
    }
    return true;
}

// Looks at direct children only; a child with the tag that is no MenuItem is passed over and the
// search goes on.
MenuItem* Menu::getItemByTag(int tag) const {
    for (Node* child : getChildren()) {
        if (child->getTag() == tag) {
            if (auto* item = dynamic_cast<MenuItem*>(child)) {
                return item;
            }
        }
    }
    return nullptr;
}

// Walks the children from last to first, so the later of two overlapping items wins. Hidden and
// disabled items are skipped rather than blocking, which lets an item beneath them be hit.
MenuItem* Menu::itemAt(const Vec2& worldPoint) const {
    const std::vector<Node*>& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && hitsContent(item, worldPoint)) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // A second finger is refused while the first is held, so one menu follows one touch at a time.
    if (!m_enabled || m_touch || !isVisibleWithAncestors(this)) {
        return false;
    }
    MenuItem* item = itemAt(touch->getLocation());
    if (!item) {
        return false;
    }
    m_touch = touch;
    m_current = item;
    item->selected();
    return true;
}

// Sliding from item A over a gap to item B unselects A, holds nothing in the gap, then selects B.
// An item disabled under the finger is no longer found by itemAt(), so the next move drops it.
void Menu::onTouchMoved(Touch* touch) {
    if (touch != m_touch.get()) {
        return;
    }
    MenuItem* item = itemAt(touch->getLocation());
    if (item == m_current.get()) {
        return;
    }
    if (m_current) {
        m_current->unselected();
    }
    m_current = item;
    if (item) {
        item->selected();
    }
}

void Menu::onTouchEnded(Touch* touch) {
    if (touch != m_touch.get()) {
        return;
    }
    // The members are cleared before the handler runs, so a handler that takes the menu off the
    // stage finds no touch left to drop. The local reference keeps the item alive, and no member
    // of the menu is used after activate(). The item chosen by the down or the last move is used;
    // the place of the up is not tested.
    Retained<MenuItem> item = m_current;
    m_current = nullptr;
    m_touch = nullptr;
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    if (touch != m_touch.get()) {
        return;
    }
    dropTouch();
}

void Menu::dropTouch() {
    Retained<MenuItem> item = m_current;
    m_current = nullptr;
    m_touch = nullptr;
    if (item) {
        item->unselected();
    }
}

// The item is unselected while m_current still holds it, before the base class takes it out.
// m_touch stays set, so a later move can select another item.
void Menu::removeChild(Node* child, bool cleanup) {
    if (child && child == m_current.get()) {
        // The touch goes on, but no longer holds an item.
        m_current->unselected();
        m_current = nullptr;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    // A touch kept past this point would make onTouchBegan() refuse each new down when the menu is
    // shown again.
    dropTouch();
    Layer::onExit();
}

}  // namespace eng
