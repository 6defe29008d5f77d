// The input box of the logon scene's account dialogs (the logon dialog and
// the registration dialog): the input frame, black text in the dialogs'
// font, a grey placeholder, a length limit and Done as the return key; a
// password box hides its text on a single line.
#pragma once

#include "engine/widgets/EditBox.h"

namespace logonboxes {

struct AccountBoxSpec {
    eng::Size size;
    const char* placeholder = "";
    bool password = false;
    int maxLength = 0;
    // Ahead of the dialog's own touch handler, which swallows the rest.
    int touchPriority = 0;
};

// Null when the box cannot be made; the caller places it.
eng::EditBox* MakeAccountBox(const AccountBoxSpec& spec, eng::EditBoxDelegate* delegate);

}  // namespace logonboxes
