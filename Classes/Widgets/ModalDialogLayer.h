// ModalDialogLayer: the message box with up to two picture buttons (OK, tag
// 0, and close, tag 1) over a dim layer. It takes every touch below it,
// reports the pressed button to its owner and then removes itself, and can be
// driven by the remote control (enter presses the focused button, the arrows
// move between them).
//
//     ModalDialogLayer* box = ModalDialogLayer::create("");
//     box->setContentText(text, 32, 60, 40);
//     box->setCallbackFunc(this, MODAL_CALLBACK(MyLayer::onBoxButton));
//     box->addButton("image/UI/btOk.png", "image/UI/btOk.png", "", 0);
//     box->addButton("image/UI/btClose.png", "image/UI/btClose.png", "", 1);
//     addChild(box, 10, kMyBoxTag);
#pragma once

#include <memory>

#include "Widgets/TVFocus.h"
#include "engine/core/Layer.h"

namespace eng {
class Label;
class Menu;
class NineSlice;
}  // namespace eng

// The owner's handler: receives the pressed button (its tag tells which).
using SEL_ModalCallback = void (eng::Ref::*)(eng::Node* button);
#define MODAL_CALLBACK(method) static_cast<SEL_ModalCallback>(&method)

class ModalDialogLayer : public eng::Layer {
public:
    // An empty box: focus grid, touches, an empty button menu.
    static ModalDialogLayer* create();
    // The box with its panel and dim layer, driven by the remote while it is
    // on stage. The picture argument is not used.
    static ModalDialogLayer* create(const char* picture);
    bool init() override;
    bool initWithPanel();

    // The content text (white, "simhei" at fontSize); the two further values
    // are kept only.
    void setContentText(const char* text, int fontSize, int padding, int paddingTop);
    // Titles are not shown.
    void setTitle(const char* title, int fontSize);
    void setCallbackFunc(eng::Ref* target, SEL_ModalCallback callback);
    // A button of two pictures with a black caption; tag 0 becomes the default
    // focus at cell (0, 1), tag 1 sits at cell (0, 0). False when a picture
    // cannot be had.
    bool addButton(const char* normal, const char* selected, const char* text, int tag);
    void setAutoClose(bool autoClose) { m_bAutoClose = autoClose; }
    bool isAutoClose() const { return m_bAutoClose; }

    // Button handling: the owner's callback, then removal when auto-closing.
    void buttonCallback(eng::Ref* sender);
    void listenCallBackOK();
    void listenCallBackClose();
    // Remote keys from the focus tool.
    void TVkeyArrowClicked(int code);

    CTVFocusItem* getFocusItem() const { return m_pFocusItem.get(); }

    virtual eng::Menu* getMenuButton() const { return m_pMenu; }
    virtual void setMenuButton(eng::Menu* menu);
    virtual eng::NineSlice* getSpriteBackGround() const { return m_pBackground; }
    virtual void setSpriteBackGround(eng::NineSlice* background);
    virtual eng::Label* getLabelTitle() const { return m_pTitle; }
    virtual void setLabelTitle(eng::Label* title);
    virtual eng::Label* getLabelContentText() const { return m_pContent; }
    virtual void setLabelContentText(eng::Label* content);

    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;

    ModalDialogLayer() = default;

protected:
    ~ModalDialogLayer() override;

private:
    void layoutButtons();

    std::unique_ptr<CTVFocusItem> m_pFocusItem;
    int m_nContentPadding = 0;
    int m_nContentPaddingTop = 0;
    bool m_bAutoClose = true;
    // Set by create(picture): the box takes the remote's keys while on stage.
    bool m_bListensToKeys = false;
    bool m_bListening = false;
    eng::Ref* m_pCallbackTarget = nullptr;  // the owner, usually the parent
    SEL_ModalCallback m_pCallback = nullptr;
    eng::Menu* m_pMenu = nullptr;             // retained
    eng::NineSlice* m_pBackground = nullptr;  // retained
    eng::Label* m_pTitle = nullptr;           // retained
    eng::Label* m_pContent = nullptr;         // retained
};
