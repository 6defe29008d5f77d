// CBangzhu: the lobby's help hub, a box with two live entries, the contact
// panel (CallUs) and the game screenshots (GameShow). Its further entries
// (encyclopedia, recharge history, feedback, special modes) open through
// the dialog registry; it also sends the feedback, invited-friends and
// invitation-code requests that other dialogs call on it as their parent.
#pragma once

#include <cstdint>

#include "Views/Dialogs/DialogFrame.h"
#include "Views/Dialogs/ServiceDialogs.h"

class CBangzhu : public CDialogFrame, public CFeedbackHub {
public:
    static CBangzhu* create();
    static void Register();
    bool init() override;

    void onClickHelpMenu1();
    void onClickHelpMenu2();
    void onClickHelpMenu3();
    void onClickHelpMenu4();
    void onClickHelpMenu5();
    void onClickHelpMenu6();
    void onClickHelpMenu7() {}

    // Senders; each needs a logged-on user and the lobby.
    void onSendFeedBack(const char* text) override;
    void onSendRequestShareInfo();
    void onSendShareKey(int code);
    void onSendShareGetScore(int) {}
    // Tells an open share window and invite reward list to refresh.
    void onUpdateShare();

    CBangzhu() = default;
};

// CallUs: the contact panel (its texts are pictures).
class CallUs : public CDialogFrame {
public:
    static CallUs* create();
    bool init() override;

    CallUs() = default;
};

// GameShow: one full-screen picture of the game; the first touch or key
// closes it.
class GameShow : public CDialogFrame {
public:
    static GameShow* create();
    bool init() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void TVkeyArrowClicked(int code) override;
    // The picture's scale on x and y for a window of w × h and the two
    // screen-scale factors.
    static eng::Vec2 PictureScale(float w, float h, float uniform, float other);

    GameShow() = default;
};
