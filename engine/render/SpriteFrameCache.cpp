/*
 * Keeps sprite frames by name, filled from sheets or one at a time. The sheet loaders differ in
 * where the picture comes from and meet in addFrames, which reads the sheet, settles on one
 * texture and stores a frame for each usable entry. Names are shared by all sheets, so a later
 * frame replaces an earlier one of the same name.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "engine/services/Value.h"

namespace eng {

namespace {

constexpr const char* kTag = "SpriteFrameCache";

std::string defaultTextureName(const std::string& plist) {
    const size_t dot = plist.find_last_of('.');
    const size_t slash = plist.find_last_of('/');
    // A dot before the last slash belongs to a folder: v1.2/sheet becomes v1.2/sheet.png, while
    // ui/a.plist becomes ui/a.png.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return plist + ".png";
    }
    return plist.substr(0, dot) + ".png";
}

bool frameRect(const Value& entry, Rect* out) {
    // A frame string wins over separate numbers: if it does not parse, the entry fails and width
    // and height are not tried.
    if (entry.has("frame")) {
        return Value::parseRect(entry["frame"].asString(), out);
    }
    if (entry.has("width") && entry.has("height")) {
        *out = Rect(entry["x"].asFloat(), entry["y"].asFloat(), entry["width"].asFloat(),
                    entry["height"].asFloat());
        return true;
    }
    return false;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache s_cache;
    return s_cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addFrames(plist, nullptr, {});
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return addFrames(plist, nullptr, textureFile);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture* texture) {
    if (!texture) {
        return false;
    }
    return addFrames(plist, texture, {});
}

bool SpriteFrameCache::addFrames(const std::string& plist, Texture* texture, const std::string& textureFile) {
    const Value sheet = Files::shared().readPlist(plist);
    const Value& frames = sheet["frames"];
    if (frames.type() != Value::Type::Dict) {
        ENG_LOGW(kTag, "sheet %s has no frames", plist.c_str());
        return false;
    }
    if (!texture) {
        std::string picture = textureFile;
        // A file name from the caller is used as given, while one named in the sheet is taken
        // relative to the sheet's folder.
        if (picture.empty()) {
            const std::string named = sheet["metadata"]["textureFileName"].asString();
            picture = named.empty() ? defaultTextureName(plist) : Files::folderOf(plist) + named;
        }
        texture = TextureCache::getInstance().addImage(picture);
        if (!texture) {
            ENG_LOGW(kTag, "sheet %s: picture %s not loaded", plist.c_str(), picture.c_str());
            return false;
        }
    }
    for (const auto& [name, entry] : frames.asDict()) {
        Rect rect;
        // A bad entry costs just itself, and a size of zero passes. The result is true even if all
        // entries are skipped.
        if (!frameRect(entry, &rect) || rect.size.width < 0.f || rect.size.height < 0.f) {
            ENG_LOGW(kTag, "sheet %s: bad frame %s skipped", plist.c_str(), name.c_str());
            continue;
        }
        if (SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect)) {
            m_frames[name] = frame;
        }
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame && !name.empty()) {
        m_frames[name] = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    m_frames.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const Value sheet = Files::shared().readPlist(plist);
    // Matches by name alone, so a frame that another sheet has since stored under one of these
    // names goes too.
    for (const auto& entry : sheet["frames"].asDict()) {
        m_frames.erase(entry.first);
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // A count of 1 is the map's own reference. A sprite that still remembers the frame raises
        // the count and keeps it here. Erasing returns the next position, since the erased
        // iterator can't be advanced.
        it = it->second->getReferenceCount() == 1 ? m_frames.erase(it) : std::next(it);
    }
}

void SpriteFrameCache::removeAllSpriteFrames() {
    m_frames.clear();
}

}  // namespace eng
