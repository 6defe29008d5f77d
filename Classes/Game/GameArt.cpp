#include "Game/GameArt.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <random>
#include <unordered_map>

#include "Widgets/ResourcesManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/text/CharMapLabel.h"

namespace gameart {
namespace {

// The animations of the live scope by name (null: the name has none).
std::unordered_map<std::string, eng::Retained<eng::Animation>>* g_shared = nullptr;

}  // namespace

SharedAnimations::SharedAnimations() {
    if (g_shared == nullptr) {
        g_shared = new std::unordered_map<std::string, eng::Retained<eng::Animation>>();
        m_bOutermost = true;
    }
}

SharedAnimations::~SharedAnimations() {
    if (m_bOutermost) {
        delete g_shared;
        g_shared = nullptr;
    }
}

eng::Action* RunForever(eng::Node* node, const std::string& name, int tag) {
    eng::Animate* animate = Once(name);
    if (node == nullptr || animate == nullptr) {
        return nullptr;
    }
    eng::Action* action = eng::RepeatForever::create(animate);
    if (action != nullptr) {
        action->setTag(tag);
        node->runAction(action);
    }
    return action;
}

eng::Animate* Once(const std::string& name) {
    if (g_shared == nullptr) {
        return GetResourcesManager()->getCCAnimate(name);
    }
    auto found = g_shared->find(name);
    if (found != g_shared->end()) {
        return found->second ? eng::Animate::create(found->second.get()) : nullptr;
    }
    eng::Animate* animate = GetResourcesManager()->getCCAnimate(name);
    g_shared->emplace(name,
                      eng::Retained<eng::Animation>(animate != nullptr ? animate->getAnimation() : nullptr));
    return animate;
}

eng::Sprite* AnimatedSprite(const std::string& name) {
    eng::Sprite* sprite = eng::Sprite::create();
    if (sprite != nullptr) {
        RunForever(sprite, name);
    }
    return sprite;
}

eng::CharMapLabel* Digits(const std::string& sheet, const std::string& text) {
    CResourcesManager* resources = GetResourcesManager();
    CResAnimate* entry = resources->getResConfig(sheet);
    eng::Texture* texture = resources->getTexture(sheet);
    if (entry == nullptr || texture == nullptr) {
        return nullptr;
    }
    return eng::CharMapLabel::createWithTexture(text, texture, static_cast<int>(entry->m_rect.size.width),
                                                static_cast<int>(entry->m_rect.size.height), U'0');
}

std::string Format(const char* fmt, ...) {
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return n < 0 ? std::string()
                 : std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

}  // namespace gameart

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator(static_cast<uint32_t>(std::time(nullptr)));
    return generator;
}

}  // namespace

int GameRandom() {
    return static_cast<int>(Generator()() & 0x7FFFFFFFu);
}

void SeedGameRandom(uint32_t seed) {
    Generator().seed(seed);
}
