// CFishRankList: the room's top ten over the game (the in-game controls'
// child under tag 99). It asks the server for the list when it enters the
// stage, fills its ten rows (nickname, score with commas, the configuration's
// text beside the place) from each GAME_S_RANK_TOP10, and closes at the next
// touch. Nicknames are plain labels: whatever a player put in a name, markup
// braces included, shows as it is.
#pragma once

#include <array>

#include "Game/GameDialogRules.h"
#include "Views/Dialogs/DialogFrame.h"

namespace eng {
class CharMapLabel;
class Label;
}  // namespace eng
struct CMD_S_RankList;

class CFishRankList : public CDialogFrame {
public:
    static CFishRankList* create();

    bool init() override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;

    void UpdateRankList(const CMD_S_RankList& record);

    // The row's labels (tests).
    eng::Label* NicknameLabel(int row) const { return m_pNickname[static_cast<size_t>(row)]; }
    eng::CharMapLabel* ScoreLabel(int row) const { return m_pScore[static_cast<size_t>(row)]; }
    eng::Label* RewardLabel(int row) const { return m_pReward[static_cast<size_t>(row)]; }

    CFishRankList() = default;

private:
    std::array<eng::Label*, gamedialogs::kRankRows> m_pNickname{};
    std::array<eng::CharMapLabel*, gamedialogs::kRankRows> m_pScore{};
    std::array<eng::Label*, gamedialogs::kRankRows> m_pReward{};
};
