/*
 * Keeps the text of a field, shows it through a child label and turns touches and key input into
 * edits. A tap ends in beginEditing, which attaches the box to the shared text input; typed input
 * then arrives through insertText, deleteBackward and insertReturn, which do nothing unless
 * m_editing is set. Changes of text or style go through refreshLabel, which picks string, font and
 * colour together. m_registered mirrors whether the touch dispatcher holds this box.
 */
#include "engine/widgets/EditBox.h"

#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/text/Label.h"
#include "engine/widgets/WidgetConstants.h"
#include "engine/widgets/WidgetGeometry.h"

namespace eng {
namespace {

// Room between the box's edge and its text.
constexpr float kTextInset = 6.f;
constexpr const char* kDefaultFont = "Arial";

}  // namespace

EditBox* EditBox::create(const Size& size, NineSlice* background) {
    return makeAutoreleased<EditBox>(size, background);
}

EditBox::~EditBox() {
    // beginEditing hands this box to the shared text input, so the place is given back before the
    // object is gone.
    TextInput::shared().detach(this);
}

bool EditBox::init(const Size& size, NineSlice* background) {
    if (!Node::init()) {
        return false;
    }
    m_fontName = kDefaultFont;
    m_placeholderFontName = kDefaultFont;
    m_touchPriority = kDefaultWidgetTouchPriority;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    if (background) {
        // A background that already has a parent makes creation fail instead of being taken away
        // from that parent.
        if (background->getParent()) {
            return false;
        }
        m_background = background;
        background->setAnchorPoint(Vec2(0.f, 0.f));
        background->setPosition(Vec2(0.f, 0.f));
        addChild(background, -1);
    }
    m_label = Label::create("", m_fontName, m_fontSize, Size(), TextHAlignment::Left, TextVAlignment::Center);
    if (!m_label) {
        return false;
    }
    m_label->setAnchorPoint(Vec2(0.f, 0.5f));
    addChild(m_label.get());
    // Comes after both children exist, because the override below sizes the background and places
    // the label.
    setContentSize(size);
    refreshLabel();
    return true;
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (m_background) {
        m_background->setPreferredSize(size);
    }
    if (m_label) {
        // The inset is taken off both sides: a width of 200 leaves 188 for the text, and 12 or
        // less leaves 0 rather than a negative width.
        const float width = size.width > 2 * kTextInset ? size.width - 2 * kTextInset : 0.f;
        m_label->setDimensions(Size(width, size.height));
        m_label->setPosition(Vec2(kTextInset, size.height * 0.5f));
    }
}

std::string EditBox::getShownText() const {
    // Tested before the password flag, so a placeholder stays readable in a password field.
    if (m_text.empty()) {
        return m_placeholder;
    }
    if (m_inputFlag == EditBoxInputFlag::Password) {
        return edit::passwordDots(m_text);
    }
    return m_text;
}

void EditBox::refreshLabel() {
    if (!m_label) {
        return;
    }
    const bool placeholder = m_text.empty();
    m_label->setFontName(placeholder ? m_placeholderFontName : m_fontName);
    m_label->setFontSize(placeholder ? m_placeholderFontSize : m_fontSize);
    m_label->setColor(placeholder ? m_placeholderColor : m_fontColor);
    m_label->setString(getShownText());
}

void EditBox::setText(const std::string& text) {
    m_text = text;
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    m_placeholder = text;
    refreshLabel();
}

void EditBox::setFont(const std::string& fontName, float fontSize) {
    m_fontName = fontName;
    m_fontSize = fontSize;
    refreshLabel();
}

void EditBox::setFontName(const std::string& fontName) {
    setFont(fontName, m_fontSize);
}

void EditBox::setFontSize(float fontSize) {
    setFont(m_fontName, fontSize);
}

void EditBox::setFontColor(const Color3B& color) {
    m_fontColor = color;
    refreshLabel();
}

void EditBox::setPlaceholderFont(const std::string& fontName, float fontSize) {
    m_placeholderFontName = fontName;
    m_placeholderFontSize = fontSize;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    m_placeholderColor = color;
    refreshLabel();
}

void EditBox::setInputFlag(EditBoxInputFlag flag) {
    m_inputFlag = flag;
    refreshLabel();
}

// ---- Touches -------------------------------------------------------------------

void EditBox::setTouchEnabled(bool enabled) {
    if (enabled == m_touchEnabled) {
        return;
    }
    m_touchEnabled = enabled;
    TouchDispatcher* dispatcher = Director::shared().getTouchDispatcher();
    // Off stage just the flag is stored and onEnter registers later. m_registered keeps the box
    // from being added twice or removed without having been added.
    if (isRunning() && enabled && !m_registered) {
        dispatcher->addTargetedDelegate(this, m_touchPriority, true);
        m_registered = true;
    } else if (!enabled && m_registered) {
        dispatcher->removeDelegate(this);
        m_registered = false;
    }
}

void EditBox::setTouchPriority(int priority) {
    m_touchPriority = priority;
    if (m_registered) {
        Director::shared().getTouchDispatcher()->setPriority(this, priority);
    }
}

void EditBox::onEnter() {
    if (m_touchEnabled && !m_registered) {
        Director::shared().getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, true);
        m_registered = true;
    }
    Node::onEnter();
}

void EditBox::onExit() {
    Node::onExit();
    if (m_registered) {
        Director::shared().getTouchDispatcher()->removeDelegate(this);
        m_registered = false;
    }
    // Forgetting the touch makes a late ended call for it return without opening the editor.
    m_touch = nullptr;
    // Leaving the stage while editing still gives up the input place and reports ended.
    endEditing();
}

bool EditBox::inside(const Touch* touch) const {
    return hitsContent(this, touch->getLocation());
}

bool EditBox::onTouchBegan(Touch* touch) {
    if (!touch || !inside(touch)) {
        return false;
    }
    m_touch = touch;
    return true;
}

void EditBox::onTouchMoved(Touch* touch) {}

void EditBox::onTouchEnded(Touch* touch) {
    // Ignores a touch that onTouchBegan did not claim, or one dropped since by a cancel or by
    // leaving the stage.
    if (!touch || touch != m_touch.get()) {
        return;
    }
    m_touch = nullptr;
    if (inside(touch)) {
        beginEditing();
    }
}

void EditBox::onTouchCancelled(Touch* touch) {
    if (touch == m_touch.get()) {
        m_touch = nullptr;
    }
}

// ---- Editing -------------------------------------------------------------------

void EditBox::beginEditing() {
    if (m_editing) {
        return;
    }
    // Keeps the box alive through the delegate call, whose handler may drop the last other
    // reference.
    Retained<EditBox> self(this);
    TextInput::shared().attach(this);
    m_editing = true;
    if (m_delegate) {
        m_delegate->editBoxEditingBegan(this);
    }
}

void EditBox::endEditing() {
    if (!m_editing) {
        return;
    }
    Retained<EditBox> self(this);
    // Cleared before detach, so if that calls detachedFromInput, the nested endEditing returns at
    // once and ended is reported a single time.
    m_editing = false;
    TextInput::shared().detach(this);
    if (m_delegate) {
        m_delegate->editBoxEditingEnded(this);
    }
}

void EditBox::detachedFromInput() {
    endEditing();
}

void EditBox::changeTypedText(std::string text) {
    // Input that changes nothing, such as a letter in a numeric field, typing into a full field or
    // a delete on empty text, is not reported.
    if (text == m_text) {
        return;
    }
    m_text = std::move(text);
    refreshLabel();
    if (m_delegate) {
        // The handler may set the text back; it gets a copy.
        const std::string reported = m_text;
        m_delegate->editBoxTextChanged(this, reported);
    }
}

void EditBox::insertText(const std::string& text) {
    if (!m_editing) {
        return;
    }
    changeTypedText(edit::typedInto(m_inputMode, m_maxLength, m_text, text));
}

void EditBox::deleteBackward() {
    if (!m_editing) {
        return;
    }
    changeTypedText(std::string(edit::withoutLastCodePoint(m_text)));
}

void EditBox::insertReturn() {
    if (!m_editing) {
        return;
    }
    Retained<EditBox> self(this);
    // Ended is reported before returned. The delegate is read again afterwards, so one that clears
    // itself during ended gets no returned call.
    endEditing();
    if (m_delegate) {
        m_delegate->editBoxReturned(this);
    }
}

std::string EditBox::describe() const {
    return "edit \"" + getShownText() + "\"";
}

}  // namespace eng
