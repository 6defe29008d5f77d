// Arbitrary room-server messages through the room's message handler, several
// per input so that users arrive, move and leave across messages. The input
// is a run of {u16 main, u16 sub, u16 size, size bytes} (a short last record
// takes what is left). The host keeps a table view and a game, and checks
// after every message that nothing points at a record that has left the room
// and that the own record is the logged-on user's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "Common/GlobalUnits.h"
#include "Views/Scenes/Gamescene/MatchRules.h"
#include "Views/Scenes/Gamescene/RoomGameLink.h"
#include "Views/Scenes/Gamescene/RoomMessage.h"
#include "engine/base/Log.h"
#include "engine/services/Settings.h"

namespace {

constexpr uint32_t kMe = 1001;

void Check(bool ok) {
    if (!ok) {
        abort();
    }
}

class Game : public CRoomGameSink {
public:
    bool OnRoomGameMessage(uint16_t main, uint16_t, const void* data, uint16_t size) override {
        Check(main >= ROOM_MAIN_GAME && main <= ROOM_MAIN_GAME_EXTRA && size <= ROOM_GAME_PAYLOAD_MAX);
        Check((size == 0) == (data == nullptr));
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (uint16_t i = 0; i < size; ++i) {
            m_sum = uint8_t(m_sum + bytes[i]);
        }
        return true;
    }
    void OnRoomTableUser(const tagUserData& user) override { Check(user.szNickName[31] == '\0'); }
    void OnRoomBankResult(const void* data, size_t size) override { Check(data != nullptr && size == 148); }

private:
    uint8_t m_sum = 0;
};

class Host : public CRoomHost {
public:
    explicit Host(const tagRoomState& state) : m_state(state) {}
    void DestroyGameSocket() override {}
    void SendLeftGamePacket() override {}
    void ReturnToLobby(int, const std::string& text) override { CheckText(text); }
    void ShowToast(const std::string& text) override { CheckText(text); }
    void ShowWaiting(const std::string& text) override { CheckText(text); }
    void ClearNoticeLayer() override {}
    void ShowRoomControls() override {}
    void OnRoomOption() override {
        Check(m_state.wTableCount <= ROOM_MAX_TABLES);
        // The table view is built once, with the count of the first option,
        // and keeps that count whatever later options say.
        if (!m_bViewBuilt) {
            m_wViewTables = m_state.wTableCount;
            m_bViewBuilt = true;
        }
    }
    void OnRoomTitle() override {}
    void UpdateUserScoreInfo() override {}
    void UpdateServerOnline(size_t users) override { Check(users == m_state.Users.GetActiveUserCount()); }
    void SetTVListenAction() override {}
    void ShowChatHost() override {}
    void ScheduleQuickSitDown() override {}
    void StartLobbyMsgCheck() override {}
    bool HasTableView() const override { return true; }
    void SetTableUser(uint16_t table, uint16_t chair, tagUserData* user) override {
        // The view ignores places it does not have.
        if (table >= m_wViewTables || chair >= ROOM_CHAIR_COUNT) {
            return;
        }
        if (user == nullptr) {
            m_view.erase({table, chair});
        } else {
            m_view[{table, chair}] = user;
        }
    }
    tagUserData* GetTableUser(uint16_t table, uint16_t chair) const override {
        auto it = m_view.find({table, chair});
        return it != m_view.end() ? it->second : nullptr;
    }
    void StartGameClient(bool) override { Check(m_state.pMeUserData != nullptr); }
    CRoomGameSink* GameSink() const override { return const_cast<Game*>(&m_game); }
    bool IsGameViewVisible() const override { return true; }
    void AddRoomMessage(const std::string& text) override {
        CheckText(text);
        Check(!text.empty());
    }
    // The match panel's, the award box's and the reward table's texts of the
    // kept records.
    void OnMatchMessage(uint16_t) override {
        const tagRoomMatchData& match = m_state.Match;
        if (match.llStartLeftSeconds >= 0) {
            Check(matchrules::StartLeftText(match.llStartLeftSeconds).size() == 5);
        }
        if (match.Signup.lStartSeconds >= 1) {
            CheckText(matchrules::SignupLeftText(match.Signup.lStartSeconds));
        }
        for (int i = 0; i < 4; ++i) {
            Check(matchrules::AwardLineText(match.AwardLines, i).size() <= 3 * 99);
        }
        const int rows = matchrules::RewardRowCount(match.RewardTable);
        Check(rows >= 0 && rows <= CMD_GR_MatchRewardTable::kMaxRows);
        for (int rank = 1; rank <= 3; ++rank) {
            CheckText(matchrules::RewardLineText(match.RewardTable, rank));
        }
        for (int cell = 0; cell < rows; ++cell) {
            const int rank = matchrules::RankOfCell(rows, cell);
            Check(rank >= 1 && rank <= rows);
            Check(matchrules::RowRankText(match.RewardTable, rank).size() < 64);
        }
        Check(matchrules::AwardTitle(match.Result).size() <= 127);
        for (int i = 0; i < 3; ++i) {
            CheckText(matchrules::AwardText(match.Result, i));
        }
        CheckText(matchrules::RankText(match.lMyRank));
    }
    void ApplyMatchState() override {
        matchrules::SignUpButton button{};
        const bool signedUp =
            m_state.pMeUserData != nullptr && matchrules::IsSignedUp(m_state.pMeUserData->dwUserRight);
        if (matchrules::SignUpButtonFor(m_state.Match.wMatchState, signedUp, &button)) {
            Check(button.picture != nullptr);
        }
    }

    // Every pointer the host holds is a record still in the room.
    void CheckPointers() const {
        for (const auto& [place, user] : m_view) {
            Check(Listed(user));
        }
        if (m_state.pMeUserData != nullptr) {
            Check(Listed(m_state.pMeUserData));
            Check(m_state.pMeUserData->dwUserID == kMe);
        }
    }

private:
    static void CheckText(const std::string& text) {
        // Texts are read within their message (at most 8192 GB2312 bytes).
        Check(text.size() <= 3 * 8192);
    }
    bool Listed(const tagUserData* user) const {
        for (uint16_t i = 0; i < m_state.Users.GetActiveUserCount(); ++i) {
            if (m_state.Users.EnumUserItem(i) == user) {
                return true;
            }
        }
        return false;
    }
    const tagRoomState& m_state;
    std::map<std::pair<uint16_t, uint16_t>, tagUserData*> m_view;
    uint16_t m_wViewTables = 0;
    bool m_bViewBuilt = false;
    Game m_game;
};

uint16_t ReadU16(const uint8_t* data) {
    return static_cast<uint16_t>(data[0] | (data[1] << 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        eng::setLogToStderr(false);
        eng::Settings::shared().useMemory();
        return true;
    }();
    (void)once;
    g_GlobalUnits.m_dwUserID = static_cast<int32_t>(kMe);
    g_GlobalUnits.m_bRestrictedMode = 0;
    tagRoomState state;
    Host host(state);
    size_t at = 0;
    while (at + 6 <= size) {
        const uint16_t main = ReadU16(data + at);
        const uint16_t sub = ReadU16(data + at + 2);
        const size_t length = std::min<size_t>(ReadU16(data + at + 4), size - at - 6);
        at += 6;
        // The payload in a buffer of its own size, so a read past it is caught.
        uint8_t* copy = length > 0 ? static_cast<uint8_t*>(std::malloc(length)) : nullptr;
        if (copy != nullptr) {
            std::memcpy(copy, data + at, length);
        }
        HandleRoomMessage(host, state, g_GlobalUnits, main, sub, copy, length);
        std::free(copy);
        at += length;
        host.CheckPointers();
        Check(state.wTableCount <= ROOM_MAX_TABLES);
    }
    return 0;
}
