// The static-creator pattern for classes whose constructors are protected:
//     return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithFile(file); });
// The object is handed to the release pool when its init succeeds and
// deleted (null returned) when it fails.
#pragma once

namespace eng {

template <class T, class Init>
T* finishCreate(T* object, Init&& init) {
    if (init(object)) {
        object->autorelease();
        return object;
    }
    object->release();
    return nullptr;
}

}  // namespace eng
