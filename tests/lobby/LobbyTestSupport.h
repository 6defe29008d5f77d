// Shared pieces of the lobby tests: stand-in dialogs that record what the
// tool channel tells them, openers that add them to the lobby, and a fixture
// that runs a logged-on lobby in the engine harness.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"
#include "engine/core/Layer.h"
#include "engine/test/EngineHarness.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"

namespace lobbytest {

// A dialog of the lobby that records the calls of the tool channel.
class RecordingDialog : public eng::Layer, public CToolReplyListener {
public:
    // Callers hand the result straight to addChild and keep no pointer to it; they reach the
    // dialog later through its tag, as Dialog() does.
    static RecordingDialog* create() { return eng::makeAutoreleased<RecordingDialog>(); }
    // Calls stand in order of arrival, and tests compare the whole vector, so an extra, missing or
    // reordered call fails. Recorded arguments follow the name after a space:
    // onUpdateJiekuan(5000, 2) becomes "onUpdateJiekuan 5000 2".
    std::vector<std::string> calls;
    void UpdateBankScoreInfo() override { calls.push_back("UpdateBankScoreInfo"); }
    void onUpdateJiekuan(int debt, int left) override {
        calls.push_back("onUpdateJiekuan " + std::to_string(debt) + " " + std::to_string(left));
    }
    void onReloadData() override { calls.push_back("onReloadData"); }
    void ClearWnd() override { calls.push_back("ClearWnd"); }
    void onUpdateUserInfo() override { calls.push_back("onUpdateUserInfo"); }
    void onDestroyZhuanZheng() override { calls.push_back("onDestroyZhuanZheng"); }
    void onClickClose() override { calls.push_back("onClickClose"); }
    void AddLotteryArrayInfo(const CMD_GP_RequestPCLotteryRecord*) override {
        calls.push_back("AddLotteryArrayInfo");
    }
    // The first argument is left out of the record, so an expectation can't depend on it.
    void onUpdateLotteryTime(int, bool free) override {
        calls.push_back(std::string("onUpdateLotteryTime ") + (free ? "free" : "paid"));
    }
    // Unlike AddLotteryArrayInfo, this reads through its pointer, so r must not be null.
    void onStartRollLottery(const CMD_GP_RequestDaZhuanPanInfo* r) override {
        calls.push_back("onStartRollLottery " + std::to_string(r->nPrizeType));
    }
    RecordingDialog() = default;
};

// What the openers did (reset by the fixture).
struct OpenLog {
    // Holds services in the order they were opened, with duplicates kept, which is what count()
    // relies on.
    std::vector<LobbyService> opened;
    // The z order given to the latest opener; -1 means that no opener has run since the last
    // reset.
    int z = -1;
    int count(LobbyService service) const {
        int n = 0;
        for (LobbyService s : opened) {
            n += s == service ? 1 : 0;
        }
        return n;
    }
};
// One object serves all sources that include this header, so its content outlives a test until
// UnregisterServices clears it.
inline OpenLog& Opened() {
    static OpenLog log;
    return log;
}

// An opener that adds a recording dialog with the service's tag.
template <LobbyService S, int Tag>
bool OpenRecording(CLobbyScene& lobby, int z) {
    Opened().opened.push_back(S);
    Opened().z = z;
    // The tag is how tests find the dialog again. There is no check for an existing child, so
    // opening a service twice adds two dialogs with the same tag.
    lobby.addChild(RecordingDialog::create(), z, Tag);
    return true;
}

// An opener that only records.
template <LobbyService S>
bool OpenNothing(CLobbyScene&, int z) {
    // No child is added here, so a test can see this opening only through Opened().
    Opened().opened.push_back(S);
    Opened().z = z;
    return true;
}

inline void RegisterRecordingServices() {
    CLobbyScene::RegisterService(LobbyService::Bank, &OpenRecording<LobbyService::Bank, TOOL_DIALOG_BANK>);
    CLobbyScene::RegisterService(LobbyService::Exchange,
                                 &OpenRecording<LobbyService::Exchange, TOOL_DIALOG_EXCHANGE>);
    CLobbyScene::RegisterService(LobbyService::AccountCentre,
                                 &OpenRecording<LobbyService::AccountCentre, TOOL_DIALOG_ACCOUNT>);
    CLobbyScene::RegisterService(LobbyService::SignInWheel,
                                 &OpenRecording<LobbyService::SignInWheel, TOOL_DIALOG_WHEEL>);
    CLobbyScene::RegisterService(LobbyService::DailyGift,
                                 &OpenRecording<LobbyService::DailyGift, TOOL_DIALOG_DAILY_GIFT>);
    CLobbyScene::RegisterService(LobbyService::PayGift,
                                 &OpenRecording<LobbyService::PayGift, CLobbyScene::TAG_PAY_GIFT>);
    CLobbyScene::RegisterService(LobbyService::Adverts,
                                 &OpenRecording<LobbyService::Adverts, CLobbyScene::TAG_ADVERTS>);
    CLobbyScene::RegisterService(LobbyService::Shop, &OpenNothing<LobbyService::Shop>);
    CLobbyScene::RegisterService(LobbyService::RoomScene, &OpenNothing<LobbyService::RoomScene>);
    CLobbyScene::RegisterService(LobbyService::HornLink, &OpenNothing<LobbyService::HornLink>);
}

// Walks the enum by number rather than by name, so it also clears services that a single test
// registered itself. This needs the values to run from 0 without gaps up to Count.
inline void UnregisterServices() {
    for (int i = 0; i < static_cast<int>(LobbyService::Count); ++i) {
        CLobbyScene::RegisterService(static_cast<LobbyService>(i), nullptr);
    }
    Opened() = OpenLog();
}

// A GB2312 copy of a UTF-8 text into a fixed field.
inline void PutGb(char* field, size_t capacity, const char* utf8) {
    // The cut below counts bytes, and a Chinese character takes two in GB2312: two characters need
    // a capacity of 5 to fit whole with their terminator. The capacity must be at least 1, or
    // capacity - 1 wraps around.
    const std::string gb = u2a(utf8);
    std::memset(field, 0, capacity);
    std::memcpy(field, gb.data(), std::min(gb.size(), capacity - 1));
}

class LobbyFixture : public eng::test::EngineTest {
protected:
    void SetUp() override {
        eng::test::EngineTest::SetUp();
        // Clearing before registering drops openers and log entries left by an earlier test, so
        // counts start from zero.
        UnregisterServices();
        RegisterRecordingServices();
    }
    void TearDown() override {
        UnregisterServices();
        eng::test::EngineTest::TearDown();
    }

    // The logged-on user as the logon leaves it.
    static void LogOn(uint32_t userId, int32_t score, int32_t bank) {
        // g_GlobalUnits outlives a test, so the fields that earlier tests may have changed are set
        // back here. Others, such as m_szPassword and m_bGuestAccount, are not touched: a test
        // that depends on one must set it after this call.
        g_GlobalUnits.m_dwUserID = static_cast<int32_t>(userId);
        g_GlobalUnits.m_lScore = score;
        g_GlobalUnits.m_lBankScore = bank;
        g_GlobalUnits.m_bShopRefreshScore = 0;
        g_GlobalUnits.m_bPayGiftTaken = 0;
        g_GlobalUnits.m_nPayGiftCount = 0;
        g_GlobalUnits.m_wFaceID = 0;
        g_GlobalUnits.m_szCustomFaceURL[0] = '\0';
        g_GlobalUnits.m_pCurrentServer = nullptr;
        PutGb(g_GlobalUnits.m_szNickName, sizeof(g_GlobalUnits.m_szNickName), "玩家");
        std::strcpy(g_GlobalUnits.m_szAccounts, "player");
    }

    // Runs the lobby scene with this quit-room message, then looks the lobby up by type in the
    // running tree. No frame is stepped in between, and a failed lookup shows as null.
    CLobbyScene* EnterLobby(int kind, const char* text = "", uint16_t serverId = 0) {
        tagQuitRoomInfo info;
        std::memset(&info, 0, sizeof(info));
        info.nMsgType = kind;
        info.wServerID = serverId;
        // strncpy adds no terminator when the text fills the count; the last byte is still zero
        // from the memset above.
        std::strncpy(info.szMessage, text, sizeof(info.szMessage) - 1);
        engine().runScene(CLobbyScene::scene(info));
        return engine().findByType<CLobbyScene>();
    }

    // Searches the nodes of the whole engine for an exact, complete match. Both label classes are
    // tried because numbers may be drawn by a CharMapLabel, so "3000" is found as well as a toast
    // text.
    bool HasLabel(const std::string& text) {
        return engine().findIf([&](eng::Node* n) {
            if (auto* label = dynamic_cast<eng::Label*>(n)) {
                return label->getString() == text;
            }
            auto* digits = dynamic_cast<eng::CharMapLabel*>(n);
            return digits != nullptr && digits->getString() == text;
        }) != nullptr;
    }

    // Null when no child has the tag or when the child is not a RecordingDialog.
    RecordingDialog* Dialog(CLobbyScene* lobby, int tag) {
        return dynamic_cast<RecordingDialog*>(lobby->getChildByTag(tag));
    }

    // Frames with a moment for the server threads between them.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 3000) {
        // Servers answer from their own threads and need real time; without the pause all frames
        // could pass before a reply arrives. The default limit comes to at least three seconds.
        return engine().runUntilPausing(condition, maxFrames, std::chrono::milliseconds(1));
    }
    // For checks that something does not happen: there is no condition to wait for, so a late
    // packet is given some frames to show up.
    void Settle(int frames = 30) { engine().stepFramesPausing(frames, std::chrono::milliseconds(1)); }
};

}  // namespace lobbytest
