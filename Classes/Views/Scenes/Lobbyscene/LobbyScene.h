// CLobbyScene: a placeholder lobby until the real lobby arrives. It takes
// the quit record that the logon finish hands over, shows the logged-on
// nickname and says in the log that the placeholder lobby was entered.
#pragma once

#include <cstdint>

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

// What the lobby does first when it is entered (tagQuitRoomInfo::nMsgType).
enum Msg_Type {
    MSG_TYPE_NONE = 0,
    MSG_TYPE_TEXT = 1,
    MSG_TYPE_OPEN_SHOP = 4,
    MSG_TYPE_FIRST_ENTRY = 5,
    MSG_TYPE_ENTER_SERVER = 6,
};

// The record handed to the lobby by the logon scene and the room scene.
struct tagQuitRoomInfo {
    int32_t nMsgType;
    uint16_t wReserved;
    uint16_t wServerID;
    char szMessage[128];  // UTF-8, empty for none
};
static_assert(sizeof(tagQuitRoomInfo) == 136);

class CLobbyScene : public eng::Layer {
public:
    // The tag of the nickname label.
    static constexpr int kNickNameTag = 1;

    static eng::Scene* scene(const tagQuitRoomInfo& info);
    static CLobbyScene* create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    const tagQuitRoomInfo& getQuitRoomInfo() const { return m_QuitRoomInfo; }

    CLobbyScene() = default;

protected:
    ~CLobbyScene() override = default;

private:
    tagQuitRoomInfo m_QuitRoomInfo{};
};
