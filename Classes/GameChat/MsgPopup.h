// MsgPopup: the chat panel's toast, one short message that rises, stays about
// a second and fades over the panel's content. One instance per process.
#pragma once

#include "engine/core/Layer.h"

class MsgPopup : public eng::Layer {
public:
    static MsgPopup* getSingletonPtr();
    static MsgPopup* create();
    // Shows the text on the chat panel when the panel is open and visible;
    // a toast still showing is replaced.
    void CreatMsgPopup(const char* text);
    // The end of the animation: the toast's pictures go and the layer leaves
    // the panel, so nothing of it is left for the next one.
    void hide(eng::Node* node);

    MsgPopup() = default;

    static MsgPopup* pMsgPopup;
};
