// Small service dialogs of the lobby that no live control opens:
// IOSGameHaoPinLayer, the rating prompt (a picture with a close button and a
// button that leads to the app store), and fanKui, the feedback dialog of the
// help hub (a hidden edit box whose text shows in a label, and a submit
// button that hands the text to the hub).
#pragma once

#include <string>

#include "Views/Dialogs/DialogFrame.h"
#include "engine/widgets/EditBox.h"

namespace eng {
class Label;
}

// A picture dialog (the rating prompt, the first-recharge offer): no panel,
// the remote starting on its second button, and its picture at the window
// centre (null when it is missing).
DialogFrameStyle PictureDialogStyle();
eng::Sprite* AddCentredPicture(eng::Node& dialog, const char* file);

// What the feedback dialog's parent offers: the help hub sends the text.
class CFeedbackHub {
public:
    virtual ~CFeedbackHub() = default;
    virtual void onSendFeedBack(const char* text) = 0;
};

class IOSGameHaoPinLayer : public CDialogFrame {
public:
    static IOSGameHaoPinLayer* create();
    static void Register();
    bool init() override;

    void onClickOk();
    void LoadSources();

    IOSGameHaoPinLayer() = default;
};

class fanKui : public CDialogFrame, public eng::EditBoxDelegate {
public:
    static constexpr float kPanelWidth = 555.f;
    static constexpr float kPanelHeight = 400.f;
    static constexpr int kMaxInputLength = 200;
    static constexpr const char* kPlaceholder = "点击输入信息";

    static fanKui* create();
    static void Register();
    bool init() override;

    void onClickTijiao();

    // The edit box's events: the text goes to the echo label; all only log.
    void editBoxEditingBegan(eng::EditBox* box) override;
    void editBoxEditingEnded(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturned(eng::EditBox* box) override;

    // Every touch also goes to the hidden edit box, so a tap on the text area
    // opens the keyboard.
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    eng::EditBox* getEditBox() const { return m_pEditBox; }
    eng::Label* getEchoLabel() const { return m_pEcho; }

    fanKui() = default;

private:
    eng::EditBox* m_pEditBox = nullptr;
    eng::Label* m_pEcho = nullptr;
};
