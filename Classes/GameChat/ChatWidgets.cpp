/*
 * Builds the parts of a chat list page and finds its rows again by tag. A page starts with
 * AddListPage; a row's content comes from AddUserRow, SetFace and AddButtons, and AppendRow then
 * puts the finished row into the list. RemoveRows and FindRow rely on the tag that AppendRow
 * writes on the layout around the row. No state is kept here between calls: everything lives in
 * the nodes passed in.
 */
#include "GameChat/ChatWidgets.h"

#include "GameChat/ChatDefs.h"
#include "GameChat/ChatRules.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ui/ListView.h"
#include "engine/widgets/ui/TouchGroup.h"

namespace chatwidgets {

eng::ui::ListView* AddListPage(eng::Node* page, float height, eng::ui::TouchGroup** group) {
    auto* touch = eng::ui::TouchGroup::create();
    touch->setPosition({0.f, 5.f});
    touch->setContentSize({400.f, height});
    touch->setTouchPriority(chatdefs::kTouchPriority);
    page->addChild(touch);
    auto* list = eng::ui::ListView::create();
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setEnabled(true);
    list->setSize({400.f, height});
    list->setPosition({0.f, 0.f});
    touch->addWidget(list);
    if (group != nullptr) {
        *group = touch;
    }
    return list;
}

UserRow AddUserRow(eng::Node* row, float idY, const eng::Vec2& at) {
    UserRow parts;
    row->setContentSize({400.f, 100.f});
    parts.avatar = eng::Sprite::create("image/selfinfo/rw0.png");
    if (parts.avatar != nullptr) {
        parts.avatar->setAnchorPoint({0.f, 0.f});
        parts.avatar->setPosition(at);
        row->addChild(parts.avatar);
    }
    parts.frame = eng::Sprite::create("image/Chat/faceback.png");
    if (parts.frame != nullptr) {
        parts.frame->setAnchorPoint({0.f, 0.f});
        parts.frame->setPosition(at);
        // Scaling starts from the bottom left anchor, so the frame grows up and to the right of
        // `at`: a side of 55 becomes 70.
        parts.frame->setScale(14.f / 11.f);
        row->addChild(parts.frame);
    }
    // Read in step with `labels`: index 0 is the nickname at y 60, index 1 the id at idY, so both
    // arrays must keep the same order.
    const float ys[2] = {60.f, idY};
    eng::Label** labels[2] = {&parts.nick, &parts.id};
    for (int i = 0; i < 2; ++i) {
        *labels[i] = eng::Label::create("", chatdefs::kFont, 16.f, {200.f, 35.f}, eng::TextHAlignment::Left,
                                        eng::TextVAlignment::Center);
        if (*labels[i] != nullptr) {
            (*labels[i])->setColor({255, 255, 0});
            (*labels[i])->setAnchorPoint({0.f, 0.f});
            (*labels[i])->setPosition({100.f, ys[i]});
            row->addChild(*labels[i]);
        }
    }
    return parts;
}

void SetFace(eng::Sprite* avatar, const std::string& level) {
    // AddUserRow leaves the avatar null when its picture cannot be created.
    if (avatar == nullptr) {
        return;
    }
    if (eng::Texture* texture = eng::TextureCache::getInstance().addImage(chatrules::FacePicture(level))) {
        avatar->setTexture(texture);
    }
}

eng::Menu* AddButtons(eng::Node* row, std::initializer_list<eng::MenuItem*> items) {
    auto* menu = eng::Menu::create();
    for (eng::MenuItem* item : items) {
        // ImageItem can return null, and skipping it keeps the row's other buttons.
        if (item != nullptr) {
            menu->addChild(item);
        }
    }
    menu->setPosition({0.f, 0.f});
    menu->setTouchPriority(chatdefs::kTouchPriority);
    row->addChild(menu, 1);
    return menu;
}

eng::MenuItem* ImageItem(const char* picture, const eng::Vec2& at, eng::Ref* target,
                         void (eng::Ref::*handler)(eng::Ref*)) {
    eng::MenuItem* item = eng::PictureItem::create(picture, picture, target, handler);
    if (item != nullptr) {
        item->setAnchorPoint({0.f, 0.f});
        item->setPosition(at);
    }
    return item;
}

void AppendRow(eng::ui::ListView* list, eng::Node* row, int tag) {
    auto* layout = eng::ui::Layout::create();
    // The row must have its content size before this call, since the entry takes its size from it.
    layout->setSize(row->getContentSize());
    layout->setAnchorPoint({0.f, 0.f});
    layout->setTag(tag);
    // The row carries the same tag as its layout, so a caller can get from the entry FindRow
    // returns to the row with getChildByTag.
    layout->addChild(row, 0, tag);
    list->pushBackCustomItem(layout);
}

bool RemoveRows(eng::ui::ListView* list, int tag) {
    bool removed = false;
    // Runs backwards because a removal shifts the later entries down. With matches at 0 and 1, a
    // forward loop would remove the first and step over the second.
    for (int i = static_cast<int>(list->getItemCount()) - 1; i >= 0; --i) {
        eng::ui::Widget* item = list->getItem(i);
        if (item != nullptr && item->getTag() == tag) {
            list->removeItem(i);
            list->refreshView();
            removed = true;
        }
    }
    return removed;
}

eng::ui::Widget* FindRow(eng::ui::ListView* list, int tag) {
    for (eng::ui::Widget* item : list->getItems()) {
        if (item->getTag() == tag) {
            return item;
        }
    }
    return nullptr;
}

}  // namespace chatwidgets
