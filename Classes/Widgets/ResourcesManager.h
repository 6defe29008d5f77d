// CResourcesManager: the catalogue of the game's animations and sprites,
// "content.plist". Each entry names a texture, the size of one frame and the
// number of frames laid out on it, so that the game refers to its pictures by
// name ("Animation fish3", "Sprite cannonNormal1"). One instance, made on first
// use and never freed; the catalogue is read once.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Animation.h"
#include "engine/services/Value.h"

namespace eng {
class Animate;
class Sprite;
class Texture;
}  // namespace eng

inline constexpr const char* RESOURCE_CATALOGUE_FILE = "content.plist";
inline constexpr int RESOURCE_DEFAULT_FPS = 30;

class CResConfig : public eng::Ref {
public:
    CResConfig() = default;
    int m_nGroup = 0;

protected:
    ~CResConfig() override = default;
};

class CResAnimate : public CResConfig {
public:
    CResAnimate() = default;
    bool init() { return true; }

    std::string m_strTexture;
    eng::Rect m_rect;  // one frame (and a sprite)
    int m_nFrames = 0;
    int m_nFps = 0;  // 0: RESOURCE_DEFAULT_FPS
    std::string m_strMode;
    eng::Vec2 m_hotspot;

protected:
    ~CResAnimate() override = default;
};

class CResourcesManager : public eng::Ref {
public:
    static CResourcesManager* resourcesManager();

    // The entry (auto-released), or null when there is no entry of that name
    // or the name is not an animation's. Keys missing from the entry come from
    // the entry named by its "super" (one level only).
    CResAnimate* getResConfig(const std::string& name);
    CResAnimate* getResAnimate(const std::string& name) { return getResConfig(name); }

    // The entry's frames cut from its texture, one row after another; null
    // for a null entry or a texture that does not load.
    eng::Animate* getCCAnimate(CResAnimate* entry);
    // The same by the entry's name. The frames are cut once and shared by
    // every animate of the name while the texture cache holds the same
    // texture for the entry's file (a new catalogue cuts them again).
    eng::Animate* getCCAnimate(const std::string& name);

    // The entry's texture; null without the entry or its texture.
    eng::Texture* getTexture(const std::string& name);
    // A sprite of the entry's rectangle of its texture; null without the entry.
    eng::Sprite* getSprite(const std::string& name);
    eng::Sprite* getSpriteAnimate(const std::string& /*name*/) { return nullptr; }

    // Reads another catalogue in place of the current one.
    void reloadCatalogue(const std::string& file);

    CResourcesManager() = default;

protected:
    ~CResourcesManager() override = default;

private:
    const eng::Value& entry(const std::string& name) const;

    struct CutAnimation {
        std::string texturePath;
        eng::Texture* texture = nullptr;  // held by the frames
        eng::Retained<eng::Animation> animation;
    };

    eng::Value m_catalogue;
    bool m_bLoaded = false;
    std::unordered_map<std::string, CutAnimation> m_Animations;
};

CResourcesManager* GetResourcesManager();
