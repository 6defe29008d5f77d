/*
 * Passes keyboard input to at most one target. Both attach and endEditing change the current
 * target before telling the old one, so a target that calls detach while being told cannot clear
 * its successor.
 */
#include "engine/widgets/TextInput.h"

#include "engine/base/Ref.h"

namespace eng {
namespace {

// Holds the target through a call that may remove it.
Retained<Ref> hold(TextInputTarget* target) {
    // A target that is not a Ref gives an empty holder, and the call goes ahead without holding
    // it.
    return Retained<Ref>(dynamic_cast<Ref*>(target));
}

}  // namespace

TextInput& TextInput::shared() {
    static TextInput input;
    return input;
}

void TextInput::attach(TextInputTarget* target) {
    // Attaching the current target again must not tell it that it lost its place.
    if (target == m_current) {
        return;
    }
    TextInputTarget* previous = m_current;
    m_current = target;
    if (previous) {
        Retained<Ref> keep = hold(previous);
        previous->detachedFromInput();
    }
}

void TextInput::detach(TextInputTarget* target) {
    if (target && target == m_current) {
        m_current = nullptr;
    }
}

void TextInput::insertText(const std::string& text) {
    // The local copy stays the same even if the call attaches or detaches a target.
    if (TextInputTarget* target = m_current) {
        Retained<Ref> keep = hold(target);
        target->insertText(text);
    }
}

void TextInput::deleteBackward() {
    if (TextInputTarget* target = m_current) {
        Retained<Ref> keep = hold(target);
        target->deleteBackward();
    }
}

void TextInput::insertReturn() {
    if (TextInputTarget* target = m_current) {
        Retained<Ref> keep = hold(target);
        target->insertReturn();
    }
}

void TextInput::endEditing() {
    if (TextInputTarget* target = m_current) {
        m_current = nullptr;
        Retained<Ref> keep = hold(target);
        target->detachedFromInput();
    }
}

}  // namespace eng
