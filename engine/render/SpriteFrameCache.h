// Named sprite frames, mostly from sheet files. A sheet is a property list:
//
//   <dict>
//     <key>frames</key>
//     <dict>
//       <key>fish9_01.png</key>
//       <dict><key>frame</key><string>{{0,0},{64,48}}</string></dict>
//       ...
//     </dict>
//     <key>metadata</key>
//     <dict><key>textureFileName</key><string>fish9.png</string></dict>
//   </dict>
//
// A frame may give x, y, width and height as numbers instead of "frame".
// The picture is the one named in metadata (beside the sheet), else the
// sheet's name with ".png" in place of ".plist". Main thread only.
#pragma once

#include <map>
#include <string>

#include "engine/base/Ref.h"

namespace eng {

class SpriteFrame;
class Texture;

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // False (nothing added) when the sheet is missing or malformed or its
    // picture cannot be loaded.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when absent.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    // Drops the frames of a sheet.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeUnusedSpriteFrames();
    void removeAllSpriteFrames();
    size_t frameCount() const { return m_frames.size(); }

private:
    bool addFrames(const std::string& plist, Texture* texture, const std::string& textureFile);

    std::map<std::string, Retained<SpriteFrame>> m_frames;
};

}  // namespace eng
