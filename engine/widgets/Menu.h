// Menus and their items.
//
// A Menu is a window-sized layer at the origin, so its items' positions are
// window positions. It takes touches at priority -128 and swallows them. A
// down is claimed only on an enabled item (the top-most first) while the
// menu, the item and all their ancestors are visible; the item under the
// finger is selected while it moves; the up unselects the item and then
// activates it; a cancel only unselects.
//
// Items call back a member function of a Ref-derived target, or a function.
// The target is not retained between calls (it usually owns the menu); it
// and the item are held during the call, so a handler may close its dialog.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Layer.h"

namespace eng {

class MenuItem;

// A handler receiving the item (as its sender).
using MenuHandler = void (Ref::*)(Ref* sender);
// Turns &Class::method into a MenuHandler.
#define ENG_MENU_HANDLER(method) static_cast<::eng::MenuHandler>(&method)

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    static MenuItem* create();
    static MenuItem* create(Ref* target, MenuHandler handler);
    static MenuItem* create(Callback callback);
    using Node::init;
    bool init() override;
    bool init(Ref* target, MenuHandler handler);

    void setTarget(Ref* target, MenuHandler handler);
    void setCallback(Callback callback);

    // Calls the handler; a disabled item does nothing.
    virtual void activate();
    // Selection shows the selected look. It persists until unselected, from
    // code or by the menu.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return m_selected; }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // The content rectangle in the parent's space.
    Rect rect() const { return getBoundingBox(); }

    // Made through create() (public for makeAutoreleased).
    MenuItem() = default;

protected:
    ~MenuItem() override = default;

private:
    Ref* m_target = nullptr;  // not retained
    MenuHandler m_handler = nullptr;
    Callback m_callback;
    bool m_selected = false;
    bool m_enabled = true;
};

// An item shown by nodes: normal, selected (optional) and disabled
// (optional), e.g. two nine-slices. The content size is the normal node's;
// the nodes sit at the item's lower-left corner.
class NodeItem : public MenuItem {
public:
    static NodeItem* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static NodeItem* create(Node* normal, Node* selected, Ref* target, MenuHandler handler);
    static NodeItem* create(Node* normal, Node* selected, Node* disabled, Ref* target, MenuHandler handler);
    using MenuItem::init;
    bool init(Node* normal, Node* selected, Node* disabled, Ref* target, MenuHandler handler);

    void setNormalImage(Node* node);
    void setSelectedImage(Node* node);
    void setDisabledImage(Node* node);
    Node* getNormalImage() const { return m_normal.get(); }
    Node* getSelectedImage() const { return m_selectedImage.get(); }
    Node* getDisabledImage() const { return m_disabled.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // Made through create() (public for makeAutoreleased).
    NodeItem() = default;

protected:
    ~NodeItem() override = default;
    // Shows the node that fits the item's state.
    void updateLook();

private:
    void replaceImage(Retained<Node>& slot, Node* node);

    Retained<Node> m_normal;
    Retained<Node> m_selectedImage;
    Retained<Node> m_disabled;
};

// An item shown by pictures (files under the resource root). Creation fails
// when the normal or a named selected or disabled picture cannot be had.
class PictureItem : public NodeItem {
public:
    static PictureItem* create(const std::string& normalFile, const std::string& selectedFile,
                               const std::string& disabledFile = std::string());
    static PictureItem* create(const std::string& normalFile, const std::string& selectedFile, Ref* target,
                               MenuHandler handler);
    static PictureItem* create(const std::string& normalFile, const std::string& selectedFile,
                               const std::string& disabledFile, Ref* target, MenuHandler handler);
    using NodeItem::init;
    bool init(const std::string& normalFile, const std::string& selectedFile, const std::string& disabledFile,
              Ref* target, MenuHandler handler);

    // Made through create() (public for makeAutoreleased).
    PictureItem() = default;

protected:
    ~PictureItem() override = default;
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    using Layer::init;
    bool init() override;
    bool init(const std::vector<MenuItem*>& items);

    void addItem(MenuItem* item) { addChild(item); }
    // The first item with the tag, or null.
    MenuItem* getItemByTag(int tag) const;

    // A disabled menu claims no touches (its items keep their own state).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // The item the current touch holds, or null.
    MenuItem* getSelectedItem() const { return m_current.get(); }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;

    // Made through create() (public for makeAutoreleased).
    Menu() = default;

protected:
    ~Menu() override = default;

private:
    // The top-most enabled, visible item under the world point, or null.
    MenuItem* itemAt(const Vec2& worldPoint) const;
    void dropTouch();

    Retained<MenuItem> m_current;
    Retained<Touch> m_touch;
    bool m_enabled = true;
};

}  // namespace eng
