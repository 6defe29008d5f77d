// The engine's own sample: a headless run of a few frames.
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

int main(int argc, char** argv) {
    ENG_LOGI("sample", "engine sample: headless run (%d arguments)", argc - 1);
    eng::AutoreleasePool::shared().drain();
    std::printf("engine sample: done\n");
    return 0;
}
