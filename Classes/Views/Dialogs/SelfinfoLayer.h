// CSelfinfoLayer: the account centre. It shows the logged-on player's
// avatar, VIP mark, nickname, gender, game id, score, vouchers, level and
// progress, offers a guest the road to a formal account (CZhuanZheng), and
// owns every account-changing tool request: the formal account and the name
// check (sub 209) and the avatar, password and nickname changes (sub 192),
// which its sub-dialogs call on it. Its further openers start the password,
// nickname, phone and avatar dialogs through the dialog registry.
#pragma once

#include "Views/Dialogs/DialogFrame.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"

namespace eng {
class CharMapLabel;
class Label;
class ProgressTimer;
class Sprite;
class SpriteFrame;
}  // namespace eng

class CSelfinfoLayer : public CDialogFrame, public CToolReplyListener {
public:
    static CSelfinfoLayer* create();
    static void Register();
    bool init() override;

    void onEnterTransitionDidFinish() override;

    // CToolReplyListener
    void onUpdateUserInfo() override;
    void onDestroyZhuanZheng() override;
    void onClickClose() override { CloseDialog(); }

    void updatevip(int level);
    void onSetUserFaceByID(int face);
    void ImageDownLoad(eng::Node* node, eng::SpriteFrame* frame);

    // The become-formal button.
    void onClickZhuanzheng();
    // Openers of the account sub-dialogs (no control of the centre is bound
    // to them).
    void onClickHuantouxiang();
    void onClickXiugai();
    void onClickXiugaicode();
    void onClickBindphone();

    // Senders. Each needs a logged-on user and the lobby; the formal-account
    // ones report whether the request went out.
    bool onRequestAccountFormal(const char* account, const char* password);
    bool onRequestCheckAccounts(const char* account);
    void onRequestModifyUserFace(int face);
    void onRequestModifyUserPassWord(const char* oldPassword, const char* newPassword);
    void onRequestModifyUserAccount(const char* nickname, int gender);

    SpriteButton* getFormalButton() const { return m_pFormalButton; }
    eng::Sprite* getVipMark() const { return m_pVipMark; }
    eng::Sprite* getAvatar() const { return m_pAvatar; }
    eng::ProgressTimer* getProgress() const { return m_pProgress; }

    CSelfinfoLayer() = default;

private:
    // Refuses (with its toast) for a WeChat logon.
    bool refusedForWeChat();
    void sendModify(uint32_t change, uint32_t face, uint32_t gender, const std::string& nickNameGb,
                    const std::string& oldDigest, const std::string& newDigest);

    eng::CharMapLabel* m_pGameId = nullptr;
    eng::CharMapLabel* m_pScore = nullptr;
    eng::CharMapLabel* m_pTickets = nullptr;
    eng::CharMapLabel* m_pLevel = nullptr;
    eng::ProgressTimer* m_pProgress = nullptr;
    eng::Sprite* m_pAvatar = nullptr;
    eng::Label* m_pNickName = nullptr;
    eng::Label* m_pGender = nullptr;
    SpriteButton* m_pFormalButton = nullptr;
    eng::Sprite* m_pVipMark = nullptr;
};
