// The room's message list and where its view attaches. The room scene owns
// the list; system messages with the list flag are appended by the room's
// message handler, horn lines by the chat side's check. The view in the
// room's chat panel (made by the registered RoomMessageViewFactory) reads
// the lines and watches the revision.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Node;
}
class CGameRoomScene;

class CRoomMessageList {
public:
    // Appends one UTF-8 line.
    void Add(std::string utf8) {
        m_lines.push_back(std::move(utf8));
        ++m_revision;
    }
    const std::vector<std::string>& Lines() const { return m_lines; }
    size_t Size() const { return m_lines.size(); }
    // Raised by every change, so a view knows when to reload.
    uint32_t Revision() const { return m_revision; }

private:
    std::vector<std::string> m_lines;
    uint32_t m_revision = 0;
};

// Makes the list's view for the room's chat panel (placed at (5, 5) inside
// it; width and height are the panel's); null: no view.
using RoomMessageViewFactory = eng::Node* (*)(CGameRoomScene& room, CRoomMessageList& list, float width,
                                              float height);
void SetRoomMessageViewFactory(RoomMessageViewFactory factory);
RoomMessageViewFactory GetRoomMessageViewFactory();

// The check for horn lines, run every 3 s from the room logon's finish on
// while the room stands (the chat side takes unshown horn records into the
// list). Null: no check.
using RoomHornCheck = void (*)(CGameRoomScene& room, CRoomMessageList& list);
void SetRoomHornCheck(RoomHornCheck check);
RoomHornCheck GetRoomHornCheck();
