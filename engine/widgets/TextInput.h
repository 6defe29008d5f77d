// The one text-input target: the edit box being edited. The desktop front
// end and the test harness hand it typed text, erases and the return key;
// a box that begins editing takes the place and ends the previous one.
#pragma once

#include <string>

namespace eng {

class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual void insertReturn() = 0;
    // The target lost its place (another began editing, or editing ended
    // from outside).
    virtual void detachedFromInput() = 0;
};

class TextInput {
public:
    static TextInput& shared();

    // Makes the target the current one; the previous target is told first.
    void attach(TextInputTarget* target);
    // Clears the place when this target holds it (the target is not told).
    void detach(TextInputTarget* target);
    TextInputTarget* current() const { return m_current; }
    bool isEditing() const { return m_current != nullptr; }

    // Input from the keyboard; nothing happens without a target. The target
    // (when it is a Ref) is held during the call.
    void insertText(const std::string& text);
    void deleteBackward();
    void insertReturn();
    // Ends editing from outside (focus lost, the keyboard closed).
    void endEditing();

private:
    TextInput() = default;
    TextInputTarget* m_current = nullptr;  // not retained; targets detach on their way out
};

}  // namespace eng
