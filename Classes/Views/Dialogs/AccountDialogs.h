// The account centre's sub-dialogs: the password change (`CXgmm`, and
// `Xgyhmm`, the same dialog opened from the bank), the nickname and gender
// (`CXgxx`), the phone binding with an SMS code (`bangding`) and the avatar
// chooser (`CHuanTouXiang`). Each opens over its parent through the dialog
// registry and sends its change through the lobby's tool channel (the phone
// binding through the user web service); the rules are DialogRules'.
#pragma once

#include <string>

#include "Views/Dialogs/DialogFrame.h"
#include "Views/Dialogs/DialogRules.h"
#include "engine/widgets/EditBox.h"

namespace eng {
class HttpClient;
class HttpResponse;
class Label;
class Sprite;
}  // namespace eng

// The player's current values as the change records repeat them.
dialogrules::UserSnapshot CurrentUser();

class CXgmm : public CDialogFrame, public eng::EditBoxDelegate {
public:
    static CXgmm* create() { return eng::makeAutoreleased<CXgmm>(); }
    static void Register();

    bool init() override;
    void onClicktijiao();

    void editBoxEditingBegan(eng::EditBox* box) override;
    void editBoxEditingEnded(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturned(eng::EditBox* box) override;

    eng::EditBox* getOldBox() const { return m_pOldBox; }
    eng::EditBox* getNewBox() const { return m_pNewBox; }
    eng::EditBox* getConfirmBox() const { return m_pConfirmBox; }
    eng::Label* getMismatchLabel() const { return m_pMismatchLabel; }
    // The old-password mark's picture ("" when none).
    const std::string& oldMarkPicture() const { return m_sOldMark; }

    // The old-password box's mark.
    static constexpr int TAG_OLD_MARK = 3;

    CXgmm() = default;

private:
    eng::Label* m_pMismatchLabel = nullptr;
    eng::EditBox* m_pOldBox = nullptr;
    eng::EditBox* m_pNewBox = nullptr;
    eng::EditBox* m_pConfirmBox = nullptr;
    std::string m_sOldMark;
};

// The password change as the bank opens it.
class Xgyhmm : public CXgmm {
public:
    static Xgyhmm* create() { return eng::makeAutoreleased<Xgyhmm>(); }
    static void Register();
    Xgyhmm() = default;
};

class CXgxx : public CDialogFrame, public eng::EditBoxDelegate {
public:
    static CXgxx* create() { return eng::makeAutoreleased<CXgxx>(); }
    static void Register();

    bool init() override;
    void onClicksexMan();
    void onClicksexWoman();
    void onClicktijiao();

    void editBoxEditingBegan(eng::EditBox* box) override;
    void editBoxEditingEnded(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturned(eng::EditBox* box) override;

    eng::EditBox* getNickBox() const { return m_pNickBox; }
    bool femaleChosen() const;

    CXgxx() = default;

private:
    eng::EditBox* m_pNickBox = nullptr;
    SpriteButton* m_pMaleMark = nullptr;
    SpriteButton* m_pFemaleMark = nullptr;
};

class bangding : public CDialogFrame, public eng::EditBoxDelegate {
public:
    static bangding* create() { return eng::makeAutoreleased<bangding>(); }
    static void Register();

    bool init() override;
    void onClickhuoqu();
    void onSendReqeustCode();
    void onClickTijiao();
    void onSendPhoneBind(int gameId, const char* phone, const char* token, const char* code);
    void onSendCheckBindState();
    void updatedajishi(float dt);
    void fasongxiaoxi(char*, char*) {}
    void onClickClose() override;

    void onHttpRequestCompletedBindCode(eng::HttpClient* client, eng::HttpResponse* response);
    void onHttpRequestCompletedBindResult(eng::HttpClient* client, eng::HttpResponse* response);
    void onHttpRequestCompletedBindState(eng::HttpClient* client, eng::HttpResponse* response);

    void editBoxEditingBegan(eng::EditBox* box) override;
    void editBoxEditingEnded(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturned(eng::EditBox* box) override;

    eng::EditBox* getCodeBox() const { return m_pCodeBox; }
    eng::EditBox* getPhoneBox() const { return m_pPhoneBox; }
    eng::Label* getCountdownLabel() const { return m_pCountdownLabel; }
    SpriteButton* getCodeButton() const { return m_pCodeButton; }
    const std::string& token() const { return m_sToken; }
    const std::string& confirmedPhone() const { return m_sPhone; }
    const dialogrules::SmsCountdown& countdown() const { return m_Countdown; }

    bangding() = default;

private:
    // The reply body when the exchange succeeded and may be read.
    static bool ReadReply(eng::HttpResponse* response, dialogrules::UserServiceReply* reply);

    eng::EditBox* m_pCodeBox = nullptr;
    eng::EditBox* m_pPhoneBox = nullptr;
    std::string m_sToken;  // the SMS token, at most 127 bytes
    std::string m_sPhone;  // the number the service confirmed, at most 11 bytes
    eng::Label* m_pCountdownLabel = nullptr;
    SpriteButton* m_pCodeButton = nullptr;
    dialogrules::SmsCountdown m_Countdown;
};

class CHuanTouXiang : public CDialogFrame {
public:
    static CHuanTouXiang* create(int level) { return eng::makeAutoreleased<CHuanTouXiang>(level); }
    static void Register();

    using CDialogFrame::init;
    bool init(int level);
    void OnClickItemID(eng::Ref* sender);
    void onClickTijiao();

    int pickedAvatar() const { return m_nPicked; }
    eng::Sprite* getSelectionFrame() const { return m_pSelection; }
    // The avatar buttons' container; a grid point (x, y) is at (x, height - 55 - y) in it.
    eng::Node* getGrid() const { return m_pGrid; }

    CHuanTouXiang() = default;

private:
    eng::Node* m_pGrid = nullptr;
    eng::Sprite* m_pSelection = nullptr;
    int m_nLevel = 0;
    int m_nPicked = -1;
};
