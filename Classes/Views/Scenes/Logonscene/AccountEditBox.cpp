/*
 * Makes one engine edit box from a spec, setting its looks and limits first and its delegate and
 * touch priority last, and hands it back without a position or parent.
 */
#include "Views/Scenes/Logonscene/AccountEditBox.h"

#include "engine/render/NineSlice.h"

namespace logonboxes {

eng::EditBox* MakeAccountBox(const AccountBoxSpec& spec, eng::EditBoxDelegate* delegate) {
    eng::NineSlice* back = eng::NineSlice::create("image/UI/Res_Inputbk.png");
    eng::EditBox* edit = eng::EditBox::create(spec.size, back);
    if (edit == nullptr) {
        return nullptr;
    }
    edit->setFont("simhei", 30.f);
    edit->setFontColor({0, 0, 0});
    edit->setPlaceHolder(spec.placeholder);
    edit->setPlaceholderFontColor({120, 131, 136});
    edit->setMaxLength(spec.maxLength);
    edit->setReturnType(eng::EditBoxReturnType::Done);
    // Without these two calls a box keeps the engine's default input flag and mode, as the account
    // box does.
    if (spec.password) {
        edit->setInputFlag(eng::EditBoxInputFlag::Password);
        edit->setInputMode(eng::EditBoxInputMode::SingleLine);
    }
    edit->setDelegate(delegate);
    edit->setTouchPriority(spec.touchPriority);
    return edit;
}

}  // namespace logonboxes
