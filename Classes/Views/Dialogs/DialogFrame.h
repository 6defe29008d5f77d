// CDialogFrame: the base of every lobby dialog. It gives each dialog the same
// frame and the same behaviour:
//
// - a dim colour layer (black, opacity 153 unless the style says otherwise)
//   three window sizes wide and high at minus 1.5 window sizes, so it covers
//   the screen wherever the dialog is moved or scaled;
// - optionally the panel, the nine-slice "image/Logon/bk.png" (or the style's
//   own skin) of the style's size centred on the window, optionally scaled by
//   the screen's uniform scale, with the title picture at (panel width / 2,
//   panel height - 28), anchor (0.5, 1), and the corner ornament
//   "image/selfinfo/GBD.png" and the close button "image/UI/btClose.png" at
//   the panel's top-right corner (window centre + half the panel - (19, 29.5)
//   and - (19, 26)); the close button calls `onClickClose` and is a focus cell;
// - one targeted touch handler at priority -128 that claims and swallows every
//   touch, so nothing below the dialog is touched while it stands (its own
//   push buttons, at the same priority and registered later, are asked first);
// - a focus grid for the remote's arrows and enter: the dialog's key listener
//   is pushed when it enters the stage and taken out (by identity) when it
//   leaves, so the newest dialog gets the keys and a dialog that closes out of
//   order leaves nothing behind. The back key is not the dialog's: it stays
//   with the running scene (the lobby's return box), as for every dialog;
// - toasts and the waiting box on the dialog through the shared notice helper
//   (`CNoticeLayer::Show`, under tag and z order 100, at the screen scale);
// - closing: the touch handler goes, then the dialog leaves its parent with
//   clean-up (`CloseDialog`);
// - tool requests through the lobby it stands on (`SendToolRequest`): the
//   lobby is found up the parent chain, so a dialog over a dialog sends
//   through the same lobby.
//
// A dialog derives from it, builds the frame first in its init and then adds
// its own nodes:
//
//     class CBangzhu : public CDialogFrame {
//     public:
//         static CBangzhu* create() { return eng::makeAutoreleased<CBangzhu>(); }
//         bool init() override {
//             DialogFrameStyle style;
//             style.panelSize = {588.f, 346.f};
//             style.title = "image/GameHelp/ghtitle.png";
//             style.closeFocus = {1, 1};
//             if (!initFrame(style)) return false;
//             AddButton(this, "image/GameHelp/callus.png", at, BUTTON_CLICK(CBangzhu::onClickHelpMenu4), 1,
//             2); return true;
//         }
//     };
//
// A dialog that also waits for tool replies inherits CToolReplyListener
// (ToolReply.h) as well; since both bases name `onClickClose`, it declares
// `void onClickClose() override;` (usually `CloseDialog()`), which serves
// both.
#pragma once

#include <cstdint>
#include <memory>

#include "Widgets/SpriteButton.h"
#include "Widgets/TVFocus.h"
#include "Widgets/UiKitDefs.h"
#include "engine/base/Types.h"
#include "engine/core/Layer.h"

namespace eng {
class NineSlice;
class Sprite;
}  // namespace eng
class CLobbyScene;

// A focus grid cell; x below 0 means none.
struct DialogFocusCell {
    int x = -1;
    int y = -1;
};

// A panel's nine-slice: the picture, the part of it used and the centre that
// stretches (picture pixels). The lobby panel unless given.
struct DialogPanelSkin {
    const char* picture = uikit::kDialogPanelPicture;
    eng::Rect rect{uikit::kDialogPanelRect[0], uikit::kDialogPanelRect[1], uikit::kDialogPanelRect[2],
                   uikit::kDialogPanelRect[3]};
    eng::Rect centre{uikit::kDialogPanelInsets[0], uikit::kDialogPanelInsets[1], uikit::kDialogPanelInsets[2],
                     uikit::kDialogPanelInsets[3]};
};

// What the frame builds.
struct DialogFrameStyle {
    // Opacity of the dim layer (the shop and the sign-in wheel use 204).
    unsigned char dimOpacity = uikit::kDialogDimOpacity;
    // The panel's size; zero for no panel (then no title and no corner
    // buttons either: the dialog builds its own).
    eng::Size panelSize{0.f, 0.f};
    // The panel's picture.
    DialogPanelSkin panelSkin;
    // Scale the panel alone by the screen's uniform scale, about the window
    // centre (for panels without the corner buttons, which do not follow).
    bool scalePanel = false;
    // The title picture on the panel, or null.
    const char* title = nullptr;
    // The corner ornament and the close button at the panel's top right.
    bool closeButton = true;
    // The close button's focus cell (none when x < 0).
    DialogFocusCell closeFocus{0, 0};
    // The default focus cell (none when x < 0); the close button's cell
    // when not given. It is marked when the dialog first enters the stage.
    DialogFocusCell defaultFocus{-1, -1};
    // Scale the whole dialog by the screen's uniform scale.
    bool scaleWhole = false;
    // Take the remote's keys while on stage.
    bool listenKeys = true;

    // A frame without the corner buttons (and so without the close button's
    // focus cell), for dialogs that close by their own buttons or a touch.
    static DialogFrameStyle WithoutClose(DialogFocusCell defaultFocus = {}) {
        DialogFrameStyle style;
        style.closeButton = false;
        style.closeFocus = {-1, -1};
        style.defaultFocus = defaultFocus;
        return style;
    }
};

class CDialogFrame : public eng::Layer {
public:
    // Frame geometry.
    static constexpr float kTitleDrop = 28.f;
    static constexpr float kCornerInsetX = uikit::kModalCornerInsetX;
    static constexpr float kCornerOrnamentInsetY = 29.5f;
    static constexpr float kCloseInsetY = uikit::kModalCornerInsetY;

    // Builds the frame; call it first from the dialog's init. False when the
    // layer or a required node could not be made.
    bool initFrame(const DialogFrameStyle& style);

    // The panel (null without one), its title, the close button.
    eng::NineSlice* getPanel() const { return m_pPanel; }
    eng::Sprite* getTitle() const { return m_pTitle; }
    SpriteButton* getCloseButton() const { return m_pCloseButton; }
    CTVFocusItem* getFocusItem() const { return m_pFocusItem.get(); }
    // Where the panel's top-right corner buttons stand, in the dialog's
    // coordinates (the window centre plus half the panel less the insets).
    eng::Vec2 cornerPoint(float insetY) const;

    // A push button of `picture` (scale `scale`, priority -128) at `at` on
    // `parent` that calls `click` on this dialog; with a focus cell (fx, fy)
    // when fx >= 0. Null, with a log line, when the picture is missing.
    SpriteButton* AddButton(eng::Node* parent, const char* picture, const eng::Vec2& at,
                            SEL_ButtonClick click, int fx = -1, int fy = -1, float scale = 1.f, int z = 1);

    // A sprite of `picture` (scale `scale`) at `at` on `parent`. Null, with a
    // log line, when the picture is missing.
    static eng::Sprite* AddPicture(eng::Node* parent, const char* picture, const eng::Vec2& at, int z = 1,
                                   float scale = 1.f);

    // Notices on this dialog (under tag 100), at the screen's uniform scale
    // unless a scale is given.
    void ShowToast(const char* text);
    void ShowToast(const char* text, double scale);
    void ShowWaiting(const char* text);
    void ClearNotice();

    // Drops the touch handler and removes the dialog from its parent with
    // clean-up. The dialog may be gone when this returns.
    void CloseDialog();
    // The close button; the default closes the dialog.
    virtual void onClickClose() { CloseDialog(); }

    // The remote's keys while the dialog is the newest listener; the default
    // hands them to the focus grid.
    virtual void TVkeyArrowClicked(int code);
    bool isListeningKeys() const { return m_bListening; }

    // The lobby this dialog stands on: the nearest lobby up the parent
    // chain, null when there is none.
    CLobbyScene* FindLobby() const;
    // Hands a tool request (main 4, `sub`, a copy of the record) to the
    // lobby's request slot and connects. Sent only when the dialog stands on
    // a lobby and, when `needsLogon`, a user is logged on; returns whether it
    // was sent.
    bool SendToolRequest(uint16_t sub, const void* record, uint16_t size, bool needsLogon = true);

    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    // Every touch that begins is the dialog's.
    bool onTouchBegan(eng::Touch* touch) override;

    CDialogFrame() = default;

protected:
    ~CDialogFrame() override;

private:
    std::unique_ptr<CTVFocusItem> m_pFocusItem;
    eng::NineSlice* m_pPanel = nullptr;  // a child
    eng::Sprite* m_pTitle = nullptr;     // a child of the panel
    SpriteButton* m_pCloseButton = nullptr;
    eng::Size m_panelSize{0.f, 0.f};
    DialogFocusCell m_defaultFocus;
    bool m_bListenKeys = true;
    bool m_bListening = false;
};
