/*
 * Turns names into pictures through a catalogue that is read on first use. Public calls go through
 * entry(), which finds the dictionary of a name; getResConfig() turns it into a CResAnimate, and
 * getCCAnimate() cuts the texture into frames from that. The by-name getCCAnimate() also keeps the
 * cut frames in m_Animations, so that repeated requests share one Animation while its texture is
 * still the one in the texture cache. reloadCatalogue() replaces the dictionary and drops those
 * cuts together, since both are keyed by the same names.
 */
#include "Widgets/ResourcesManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Widgets/SpriteImage.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/render/Animation.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"

namespace {

constexpr const char* kTag = "resources";

// The value of a key in the entry, or in its super entry when the entry
// lacks it.
const eng::Value& Lookup(const eng::Value& own, const eng::Value& super, const char* key) {
    // Presence decides, not the value: a key written as 0 in the entry still hides the one in the
    // super entry.
    if (own.has(key)) {
        return own[key];
    }
    return super.has(key) ? super[key] : eng::Value::null();
}

}  // namespace

CResourcesManager* CResourcesManager::resourcesManager() {
    static CResourcesManager* instance = new CResourcesManager();
    return instance;
}

CResourcesManager* GetResourcesManager() {
    return CResourcesManager::resourcesManager();
}

// The cuts go first because they are found by name alone, and the same name may describe another
// sheet in the new catalogue.
void CResourcesManager::reloadCatalogue(const std::string& file) {
    m_Animations.clear();
    m_catalogue = eng::Files::shared().readPlist(file);
    // Set even when the file gave no dictionary, so that entry() does not read a bad file again at
    // every lookup; names then simply find nothing.
    m_bLoaded = true;
    if (m_catalogue.type() != eng::Value::Type::Dict) {
        ENG_LOGE(kTag, "catalogue %s is not a dictionary", file.c_str());
    }
}

// Loads the catalogue at the first lookup, hence the const_cast. The reference returned for a
// found name points into m_catalogue, so it must not be kept across reloadCatalogue().
const eng::Value& CResourcesManager::entry(const std::string& name) const {
    if (!m_bLoaded) {
        const_cast<CResourcesManager*>(this)->reloadCatalogue(RESOURCE_CATALOGUE_FILE);
    }
    if (m_catalogue.type() != eng::Value::Type::Dict || !m_catalogue.has(name)) {
        return eng::Value::null();
    }
    const eng::Value& found = m_catalogue[name];
    return found.type() == eng::Value::Type::Dict ? found : eng::Value::null();
}

CResAnimate* CResourcesManager::getResConfig(const std::string& name) {
    const eng::Value& own = entry(name);
    // The name itself marks an animation: "Animation fish3" passes, while "Sprite cannonNormal1"
    // gives null even though its entry exists.
    if (own.type() != eng::Value::Type::Dict || name.find("Animation") == std::string::npos) {
        return nullptr;
    }
    const eng::Value& super = own.has("super") ? entry(own["super"].asString()) : eng::Value::null();

    CResAnimate* res = eng::makeAutoreleased<CResAnimate>();
    if (res == nullptr) {
        return nullptr;
    }
    res->m_nGroup = Lookup(own, super, "resgroup").asInt();
    res->m_strTexture = Lookup(own, super, "texture").asString();
    res->m_rect = Lookup(own, super, "rect").asRect();
    res->m_nFrames = Lookup(own, super, "frames").asInt();
    // The fraction is cut off, so 12.5 becomes 12 and 0.5 becomes 0, which getCCAnimate() then
    // treats as the default rate.
    res->m_nFps = static_cast<int>(Lookup(own, super, "fps").asFloat());
    res->m_hotspot = Lookup(own, super, "hotspot").asPoint();
    res->m_strMode = Lookup(own, super, "mode").asString();
    return res;
}

eng::Animate* CResourcesManager::getCCAnimate(CResAnimate* res) {
    if (res == nullptr) {
        return nullptr;
    }
    eng::Texture* texture = eng::TextureCache::getInstance().addImage(res->m_strTexture);
    if (texture == nullptr) {
        ENG_LOGE(kTag, "animation texture %s does not load", res->m_strTexture.c_str());
        return nullptr;
    }
    eng::Animation* animation = eng::Animation::create();
    const int fps = res->m_nFps > 0 ? res->m_nFps : RESOURCE_DEFAULT_FPS;
    animation->setDelayPerUnit(1.f / static_cast<float>(fps));
    animation->setRestoreOriginalFrame(true);

    // Frames run left to right, then down a row. As many frames go in a row as
    // the texture is wide, so a sheet padded on the right or with a partly
    // filled last row is cut the same way as an exactly filled one.
    const float w = res->m_rect.size.width;
    const float h = res->m_rect.size.height;
    const float textureWidth = texture->getContentSize().width;
    int perRow = res->m_nFrames;
    // A texture 512 wide with frames 100 wide holds 5 in a row, so frame 7 is column 2 of row 1
    // and starts at x = 200, y = h. When the width is not positive or exceeds the texture, all
    // frames stay in one row.
    if (w > 0.f && textureWidth >= w) {
        perRow = std::max(1, static_cast<int>(std::floor(textureWidth / w)));
    }
    for (int i = 0; i < res->m_nFrames; ++i) {
        const eng::Rect rect{{w * static_cast<float>(i % perRow), h * static_cast<float>(i / perRow)},
                             {w, h}};
        animation->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture, rect));
    }
    return eng::Animate::create(animation);
}

eng::Animate* CResourcesManager::getCCAnimate(const std::string& name) {
    auto it = m_Animations.find(name);
    if (it != m_Animations.end()) {
        const CutAnimation& cut = it->second;
        const std::string key = eng::Files::shared().fullPath(cut.texturePath);
        // The kept frames hold their texture, so its address cannot be reused while the cut exists
        // and comparing pointers is enough. A different or absent texture in the cache means the
        // cut is out of date and is made again below.
        if (eng::TextureCache::getInstance().getTextureForKey(key) == cut.texture) {
            return eng::Animate::create(cut.animation.get());
        }
        m_Animations.erase(it);
    }
    CResAnimate* res = getResAnimate(name);
    eng::Animate* animate = getCCAnimate(res);
    if (animate != nullptr) {
        // A non-null animate implies a non-null res, as getCCAnimate() gives null for a null
        // entry.
        const std::string key = eng::Files::shared().fullPath(res->m_strTexture);
        eng::Texture* texture = eng::TextureCache::getInstance().getTextureForKey(key);
        // An animation without frames is not kept, because nothing in it would hold the texture
        // that the pointer comparison relies on.
        if (texture != nullptr && animate->getAnimation()->getFrameCount() > 0) {
            m_Animations[name] = CutAnimation{res->m_strTexture, texture, animate->getAnimation()};
        }
    }
    return animate;
}

// Unlike getResConfig(), this reads the entry's own keys and does not follow "super".
eng::Texture* CResourcesManager::getTexture(const std::string& name) {
    const eng::Value& own = entry(name);
    if (own.type() != eng::Value::Type::Dict || !own.has("texture")) {
        return nullptr;
    }
    return eng::TextureCache::getInstance().addImage(own["texture"].asString());
}

eng::Sprite* CResourcesManager::getSprite(const std::string& name) {
    const eng::Value& own = entry(name);
    if (own.type() != eng::Value::Type::Dict) {
        return nullptr;
    }
    const std::string texture = own["texture"].asString();
    return CSpriteImage::spriteImageWithFile(texture.c_str(), own["rect"].asRect());
}
