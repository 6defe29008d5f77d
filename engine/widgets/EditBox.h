// A one-box text field: a background (a nine-slice, or none), the text or
// the placeholder drawn inside it, a password drawn as dots.
//
// Touches: a down inside the box claims it, an up inside opens editing. The
// box registers its own handler (priority 0 by default) and also offers the
// same calls to parents that forward their touches. Visibility is not
// looked at, so a hidden box still opens (parents decide).
//
// Editing makes the box the one text-input target. Typed text follows the
// input mode and the maximum length (code points); every change is reported.
// Text set from code ignores the maximum length and reports nothing, so a
// changed handler may cut the text and write it back.
#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/widgets/EditRules.h"
#include "engine/widgets/TextInput.h"

namespace eng {

class EditBox;
class Label;
class NineSlice;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingBegan(EditBox* box) {}
    virtual void editBoxEditingEnded(EditBox* box) {}
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {}
    virtual void editBoxReturned(EditBox* box) {}
};

class EditBox : public Node, public TouchDelegate, public TextInputTarget {
public:
    // The background is stretched to the size; null draws none.
    static EditBox* create(const Size& size, NineSlice* background = nullptr);
    using Node::init;
    bool init(const Size& size, NineSlice* background);

    // ---- Text -------------------------------------------------------------
    // Ignores the maximum length and the input mode; reports nothing.
    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return m_placeholder; }

    void setFont(const std::string& fontName, float fontSize);
    void setFontName(const std::string& fontName);
    void setFontSize(float fontSize);
    void setFontColor(const Color3B& color);
    const Color3B& getFontColor() const { return m_fontColor; }
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    const Color3B& getPlaceholderFontColor() const { return m_placeholderColor; }

    // Code points of typed text; 0 or less: no limit.
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    int getMaxLength() const { return m_maxLength; }
    void setInputMode(EditBoxInputMode mode) { m_inputMode = mode; }
    EditBoxInputMode getInputMode() const { return m_inputMode; }
    void setInputFlag(EditBoxInputFlag flag);
    EditBoxInputFlag getInputFlag() const { return m_inputFlag; }
    void setReturnType(EditBoxReturnType type) { m_returnType = type; }
    EditBoxReturnType getReturnType() const { return m_returnType; }

    // Not retained (the delegate usually owns the box).
    void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return m_delegate; }

    // The label showing the text or the placeholder.
    Label* getShownLabel() const { return m_label.get(); }
    // What the box shows now: the text (dots for a password) or the placeholder.
    std::string getShownText() const;
    NineSlice* getBackground() const { return m_background.get(); }

    // ---- Touches ----------------------------------------------------------
    // Default on, priority 0; applies at once while on stage.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }

    // Also the calls forwarding parents make.
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    // ---- Editing ----------------------------------------------------------
    // Takes the text-input place (ending the previous box's editing) and
    // reports began; nothing when already editing.
    void beginEditing();
    // Gives the place back and reports ended; nothing when not editing.
    void endEditing();
    bool isEditing() const { return m_editing; }

    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void insertReturn() override;
    void detachedFromInput() override;

    void setContentSize(const Size& size) override;
    void onEnter() override;
    void onExit() override;
    std::string describe() const override;

    // Made through create() (public for makeAutoreleased).
    EditBox() = default;

protected:
    ~EditBox() override;

private:
    void refreshLabel();
    bool inside(const Touch* touch) const;
    void changeTypedText(std::string text);

    std::string m_text;
    std::string m_placeholder;
    std::string m_fontName;
    float m_fontSize = 20.f;
    std::string m_placeholderFontName;
    float m_placeholderFontSize = 20.f;
    Color3B m_fontColor = Color3B::white();
    Color3B m_placeholderColor = Color3B(128, 128, 128);
    int m_maxLength = 0;
    EditBoxInputMode m_inputMode = EditBoxInputMode::Any;
    EditBoxInputFlag m_inputFlag = EditBoxInputFlag::Normal;
    EditBoxReturnType m_returnType = EditBoxReturnType::Default;
    EditBoxDelegate* m_delegate = nullptr;

    Retained<NineSlice> m_background;
    Retained<Label> m_label;  // a child
    Retained<Touch> m_touch;
    bool m_touchEnabled = true;
    int m_touchPriority = 0;
    bool m_registered = false;
    bool m_editing = false;
};

}  // namespace eng
