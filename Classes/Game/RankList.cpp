/*
 * Builds a panel of fixed rows whose labels start hidden, then fills and shows them when a ranking
 * record arrives. init creates every node once, and UpdateRankList changes only texts and
 * visibility, so it can run again for each new record. The request for the list goes out as the
 * panel registers for touches, and a touch on the visible panel closes it. The label arrays hold
 * plain pointers to children of the panel, which keep their nodes alive.
 */
#include "Game/RankList.h"

#include "Game/CannonManager.h"
#include "Game/GameManager.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kTitle = "image/Rank/byphbtitle.png";
constexpr const char* kRowPicture = "image/Rank/D.png";
constexpr const char* kScoreDigits = "image/Rank/fonts_ranknum.png";
constexpr int kScoreCellWidth = 12;
constexpr int kScoreCellHeight = 16;
// The digit picture's cells follow character order from '+', so ',' is cell 1 and '0' is cell 5,
// which starts 5 * 12 = 60 pixels in when the cells lie in one row.
constexpr char32_t kScoreFirstChar = U'+';
constexpr const char* kMedals[] = {"image/bisai/jl1.png", "image/bisai/jl2.png", "image/bisai/jl3.png"};
constexpr float kMedalScale = 0.532f;
constexpr float kRowStep = 47.f;

}  // namespace

CFishRankList* CFishRankList::create() {
    return eng::makeAutoreleased<CFishRankList>();
}

bool CFishRankList::init() {
    if (!initFrame(DialogFrameStyle::WithoutClose())) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    const float cx = win.width / 2.f;
    const float cy = win.height / 2.f;
    if (eng::Sprite* title = eng::Sprite::create(kTitle)) {
        title->setAnchorPoint(eng::Vec2(0.5f, 0.f));
        title->setPosition(eng::Vec2(cx, cy + 184.f));
        addChild(title);
    }
    for (int i = 0; i < gamedialogs::kRankRows; ++i) {
        // Rows run downwards from the top: row 2 sits 2 * 47 = 94 below row 0.
        const float dy = kRowStep * static_cast<float>(i);
        if (eng::Sprite* row = eng::Sprite::create(kRowPicture)) {
            row->setPosition(eng::Vec2(cx, cy + 157.f - dy));
            addChild(row);
        }
        const size_t r = static_cast<size_t>(i);
        m_pNickname[r] = eng::Label::create("", "simhei", 16, eng::Size(140.f, 20.f));
        m_pScore[r] =
            eng::CharMapLabel::create("0", kScoreDigits, kScoreCellWidth, kScoreCellHeight, kScoreFirstChar);
        m_pReward[r] =
            eng::Label::create("", "simhei", 16, eng::Size(250.f, 20.f), eng::TextHAlignment::Left);
        // Title, row and medal pictures may be missing, but a missing label fails the whole panel,
        // because UpdateRankList uses all three labels of a row without a null check.
        if (m_pNickname[r] == nullptr || m_pScore[r] == nullptr || m_pReward[r] == nullptr) {
            return false;
        }
        m_pNickname[r]->setPosition(eng::Vec2(cx - 154.f, cy + 156.f - dy));
        m_pScore[r]->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        m_pScore[r]->setPosition(eng::Vec2(cx + 122.f, cy + 156.f - dy));
        // Anchored at its left edge, so rewards of different lengths begin at the same x.
        m_pReward[r]->setAnchorPoint(eng::Vec2(0.f, 0.5f));
        m_pReward[r]->setPosition(eng::Vec2(cx + 277.f, cy + 156.f - dy));
        for (eng::Node* label :
             {static_cast<eng::Node*>(m_pNickname[r]), static_cast<eng::Node*>(m_pScore[r]),
              static_cast<eng::Node*>(m_pReward[r])}) {
            // Nothing shows in a row until a record marks it as shown, so the placeholder "0"
            // score is not seen.
            label->setVisible(false);
            addChild(label, 1);
        }
    }
    // The medals use the same row step as the rows, which puts them beside the first three places.
    for (size_t m = 0; m < 3; ++m) {
        if (eng::Sprite* medal = eng::Sprite::create(kMedals[m])) {
            medal->setScale(kMedalScale);
            medal->setPosition(eng::Vec2(cx - 320.f, cy + 158.f - kRowStep * static_cast<float>(m)));
            addChild(medal, 1);
        }
    }
    return true;
}

void CFishRankList::registerWithTouchDispatcher() {
    // Entering the stage asks for the list.
    if (CGameManager* game = CGameManager::GetInstance()) {
        game->SendRequestRankList(true);
    }
    CDialogFrame::registerWithTouchDispatcher();
}

bool CFishRankList::onTouchBegan(eng::Touch* /*touch*/) {
    // A panel the controls have hidden leaves the touches to the game.
    if (!isVisible()) {
        return false;
    }
    CloseDialog();
    // Returning true claims the touch that closed the panel.
    return true;
}

void CFishRankList::UpdateRankList(const CMD_S_RankList& record) {
    const CGameManager* game = CGameManager::GetInstance();
    const CCannonManager* cannons = game != nullptr ? game->GetCannonManager() : nullptr;
    // RankRows is given null texts when there is no game or no cannon manager.
    const auto rows = gamedialogs::RankRows(record, cannons != nullptr ? cannons->RankListTexts() : nullptr);
    // The row number indexes the label arrays directly, so RankRows must not return more than
    // kRankRows rows.
    for (size_t i = 0; i < rows.size(); ++i) {
        const gamedialogs::RankRow& row = rows[i];
        // A row that is not shown keeps its old texts but is hidden below, so a shorter list
        // leaves no stale entries on screen.
        if (row.shown) {
            m_pNickname[i]->setString(row.nickname);
            m_pReward[i]->setString(row.reward);
            m_pScore[i]->setString(row.score);
        }
        m_pNickname[i]->setVisible(row.shown);
        m_pReward[i]->setVisible(row.shown);
        m_pScore[i]->setVisible(row.shown);
    }
}
