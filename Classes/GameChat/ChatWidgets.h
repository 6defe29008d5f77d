// Pieces the chat's list pages share: the touch group with its list view,
// the avatar with its frame and the two yellow labels of a user row, a row
// wrapped in a layout tagged with its user, and the lookups by that tag.
#pragma once

#include <string>

#include "engine/core/Node.h"

namespace eng {
class Label;
class Menu;
class MenuItem;
class Sprite;
namespace ui {
class ListView;
class TouchGroup;
class Widget;
}  // namespace ui
}  // namespace eng

namespace chatwidgets {

// A touch group at (0, 5) of width 400 and `height` on `page`, holding a
// vertical list of the same size.
eng::ui::ListView* AddListPage(eng::Node* page, float height, eng::ui::TouchGroup** group = nullptr);

struct UserRow {
    eng::Sprite* avatar = nullptr;
    eng::Sprite* frame = nullptr;
    eng::Label* nick = nullptr;
    eng::Label* id = nullptr;
};
// The avatar at `at` with its frame, the nickname label at (100, 60) and the
// id label at (100, idY) of a 400 x 100 row.
UserRow AddUserRow(eng::Node* row, float idY, const eng::Vec2& at = {8.f, 8.f});
// Shows the face of a level text on the avatar (unchanged when the picture
// does not load).
void SetFace(eng::Sprite* avatar, const std::string& level);
// A menu at the origin (z 1) with image items at their places.
eng::Menu* AddButtons(eng::Node* row, std::initializer_list<eng::MenuItem*> items);
eng::MenuItem* ImageItem(const char* picture, const eng::Vec2& at, eng::Ref* target,
                         void (eng::Ref::*handler)(eng::Ref*));

// `row` wrapped in a layout of its size tagged `tag` and appended.
void AppendRow(eng::ui::ListView* list, eng::Node* row, int tag);
// Removes every entry tagged `tag`; true when one went.
bool RemoveRows(eng::ui::ListView* list, int tag);
// The first entry tagged `tag`, or null.
eng::ui::Widget* FindRow(eng::ui::ListView* list, int tag);

}  // namespace chatwidgets
