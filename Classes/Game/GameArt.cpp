/*
 * Builds animated sprites and digit labels from catalogue entries, formats short strings and
 * supplies random numbers. AnimatedSprite goes through RunForever, which wraps the single run from
 * Once in an endless repeat. The random functions share one generator, so a seed set through
 * SeedGameRandom governs every later GameRandom call.
 */
#include "Game/GameArt.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <random>

#include "Widgets/ResourcesManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/text/CharMapLabel.h"

namespace gameart {
eng::Action* RunForever(eng::Node* node, const std::string& name, int tag) {
    eng::Animate* animate = Once(name);
    if (node == nullptr || animate == nullptr) {
        return nullptr;
    }
    eng::Action* action = eng::RepeatForever::create(animate);
    if (action != nullptr) {
        // Tagged before it is run, so the action already carries its tag when the node receives
        // it.
        action->setTag(tag);
        node->runAction(action);
    }
    return action;
}

eng::Animate* Once(const std::string& name) {
    return GetResourcesManager()->getCCAnimate(name);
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
    // The entry's rectangle is used as the size of one character cell, and the cells count up from
    // '0'.
    return eng::CharMapLabel::createWithTexture(text, texture, static_cast<int>(entry->m_rect.size.width),
                                                static_cast<int>(entry->m_rect.size.height), U'0');
}

std::string Format(const char* fmt, ...) {
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so a 300-character result must be
    // held to the 255 characters that fit before the terminator. A negative return means a
    // formatting error and gives an empty string.
    return n < 0 ? std::string()
                 : std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

}  // namespace gameart

namespace {

std::mt19937& Generator() {
    // Seeded from the clock on first use. When SeedGameRandom makes that first call, its own seed
    // replaces the clock's at once.
    static std::mt19937 generator(static_cast<uint32_t>(std::time(nullptr)));
    return generator;
}

}  // namespace

int GameRandom() {
    // Dropping the top bit leaves 0 to 2147483647, which fits a non-negative int.
    return static_cast<int>(Generator()() & 0x7FFFFFFFu);
}

void SeedGameRandom(uint32_t seed) {
    Generator().seed(seed);
}
