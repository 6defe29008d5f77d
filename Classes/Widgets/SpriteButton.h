// SpriteButton: the push button of every dialog. A sprite that takes touches
// inside its bounding box at its own priority: a press shrinks it to 0.85 of
// its base scale, a release inside scales it back and then clicks (the press
// animation, action tag 13), with the press sound when effects are on.
// Dragging out of the box cancels the click. With the press animation off
// the button keeps its scale and a release inside clicks at the next frame.
#pragma once

#include "engine/input/TouchDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

// The click handler: a member function without arguments.
using SEL_ButtonClick = void (eng::Ref::*)();
#define BUTTON_CLICK(method) static_cast<SEL_ButtonClick>(&method)

class SpriteButton : public eng::Sprite, public eng::TouchDelegate {
public:
    // Null when the picture cannot be loaded. Callers set the scale
    // themselves and pass the same value as the base scale.
    static SpriteButton* createButtonSprite(const char* file, double baseScale, int priority);
    // The same from a sprite frame (base scale 0).
    static SpriteButton* createButtonSpriteWithSpriteFrame(eng::SpriteFrame* frame, int priority);
    using eng::Sprite::init;
    bool init(const char* file, double baseScale, int priority);
    bool init(eng::SpriteFrame* frame, int priority);

    // The click calls target->callback(); the target is not retained (it
    // usually holds the button).
    void setOnClickListener(eng::Ref* target, SEL_ButtonClick callback);
    // Off: a release plays the animation but does not click.
    void setTouchable(bool touchable) { m_bTouchable = touchable; }
    bool isTouchable() const { return m_bTouchable; }
    // On by default; the lobby's avatar has it off.
    void setPressAnimation(bool animate) { m_bPressAnimation = animate; }
    bool hasPressAnimation() const { return m_bPressAnimation; }
    bool isPressed() const { return m_bPressed; }
    double getBaseScale() const { return m_dBaseScale; }
    int getTouchPriority() const { return m_nPriority; }
    // Shows the whole picture of `file`.
    void setSpriteImageWithFile(const char* file);

    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    // Calls the listener when the button and its parent are visible, the chat
    // panel is not showing and the target exists and is visible.
    void clicked();

    SpriteButton() = default;

private:
    bool hits(const eng::Touch* touch) const;
    void scaleTo(float scale);

    int m_nPriority = 0;
    bool m_bPressed = false;
    SEL_ButtonClick m_pCallback = nullptr;
    eng::Ref* m_pTarget = nullptr;
    double m_dBaseScale = 1.0;
    bool m_bTouchable = true;
    bool m_bPressAnimation = true;
    bool m_bRegistered = false;
};
