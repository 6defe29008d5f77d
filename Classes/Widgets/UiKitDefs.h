// Numbers and names shared by the UI kit: notice and dialog tags, pictures,
// fonts, geometry and timings of the notices, the message box, the push
// button and the focus frame.
#pragma once

namespace uikit {

// ---- Tags -----------------------------------------------------------------
// Every notice sits under this tag of its parent, at this z order.
inline constexpr int kNoticeTag = 100;
inline constexpr int kNoticeZOrder = 100;
// The chat panel among the children of the Director's notification node.
inline constexpr int kChatPanelTag = 10;
// The focus frame among the children of the focused node.
inline constexpr int kFocusFrameTag = 100;
// The press animation of a push button.
inline constexpr int kButtonPressActionTag = 13;
// The display sprite of a touch-routing target.
inline constexpr int kGameTouchDisplayTag = 80;

// ---- Touch ----------------------------------------------------------------
// Dialogs and boxes that take every touch.
inline constexpr int kModalTouchPriority = -128;

// ---- Fonts ----------------------------------------------------------------
inline constexpr const char* kUiFont = "simhei";
inline constexpr float kNoticeFontSize = 20.f;
inline constexpr float kButtonCaptionFontSize = 20.f;

// ---- Notices --------------------------------------------------------------
inline constexpr const char* kNoticeBoxPicture = "image/UI/notice9Sprite.png";
inline constexpr float kNoticeBoxRect[4] = {0.f, 0.f, 38.f, 38.f};
inline constexpr float kNoticeBoxInsets[4] = {10.f, 10.f, 10.f, 10.f};
inline constexpr const char* kNoticeSpinnerPicture = "image/UI/loading.png";
// The size callers give a notice box.
inline constexpr float kNoticeBoxWidth = 350.f;
inline constexpr float kNoticeBoxHeight = 80.f;
// The toast stands this far below the window centre and rises by it.
inline constexpr float kToastRise = 50.f;
inline constexpr float kToastRiseSeconds = 0.2f;
inline constexpr float kToastFadeInSeconds = 0.2f;
inline constexpr float kToastHoldSeconds = 1.0f;
inline constexpr float kToastFadeOutSeconds = 0.2f;
// The toast's label is this much smaller than the box on each axis.
inline constexpr float kToastLabelMargin = 20.f;
// The waiting box: spinner centre x, label box, label offset from the centre.
inline constexpr float kWaitingSpinnerX = 40.f;
inline constexpr float kWaitingSpinnerTurnSeconds = 1.f;
inline constexpr float kWaitingLabelWidth = 250.f;
inline constexpr float kWaitingLabelHeight = 60.f;
inline constexpr float kWaitingLabelOffsetX = 40.f;
// A waiting box nobody removes stops blocking after this.
inline constexpr float kWaitingTimeoutSeconds = 30.f;
// The enter key clears a scene's check layer (tag 101) after this delay.
inline constexpr float kCheckLayerDelay = 3.f;

// ---- Message box ----------------------------------------------------------
inline constexpr const char* kDialogPanelPicture = "image/Logon/bk.png";
inline constexpr float kDialogPanelRect[4] = {0.f, 0.f, 481.f, 156.f};
inline constexpr float kDialogPanelInsets[4] = {40.f, 80.f, 401.f, 36.f};
inline constexpr float kModalPanelWidth = 430.f;
inline constexpr float kModalPanelHeight = 244.f;
inline constexpr unsigned char kDialogDimOpacity = 153;
// The close button's offset in from the panel's top-right corner.
inline constexpr float kModalCornerInsetX = 19.f;
inline constexpr float kModalCornerInsetY = 26.f;
// The first of several buttons stands this far above the panel's bottom third.
inline constexpr float kModalBottomButtonLift = 20.f;
inline constexpr const char* kDialogCornerPicture = "image/selfinfo/GBD.png";
inline constexpr float kModalCornerPictureX = 40.f;
inline constexpr float kModalCornerPictureY = 34.f;
inline constexpr float kModalTitleTop = 122.f;
inline constexpr float kModalTitleDrop = 35.f;
inline constexpr float kModalContentWidth = 360.f;
inline constexpr float kModalContentHeight = 110.f;
inline constexpr float kModalContentLift = 5.f;
inline constexpr const char* kOkButtonPicture = "image/UI/btOk.png";
inline constexpr const char* kCloseButtonPicture = "image/UI/btClose.png";
// Button tags of the message box (the owner reads them from the sender).
inline constexpr int kModalOkTag = 0;
inline constexpr int kModalCloseTag = 1;

// ---- Push button ----------------------------------------------------------
inline constexpr float kButtonPressScale = 0.85f;
inline constexpr float kButtonReenterScale = 0.95f;
inline constexpr float kButtonScaleSeconds = 0.1f;
inline constexpr const char* kButtonPressSound = "Sounds/effect/press.wav";

// ---- Focus frame ----------------------------------------------------------
inline constexpr const char* kFocusFramePicture = "image/UI/TVFocus.png";
inline constexpr float kFocusFrameRect[4] = {0.f, 0.f, 40.f, 40.f};
inline constexpr float kFocusFrameInsets[4] = {15.f, 15.f, 10.f, 10.f};
inline constexpr float kFocusScale = 1.1f;
inline constexpr int kFocusGridSize = 50;

// ---- Digits ---------------------------------------------------------------
// The sign cell value that means "no sign".
inline constexpr unsigned short kNoSignCell = 255;

}  // namespace uikit
