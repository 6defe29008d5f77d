// CSpriteImage: the sprite of the UI kit with small factories, numbers drawn
// from a digit sheet (a picture cut into equal cells side by side), and a few
// helpers: a spinning wait, sparkles, a two-digit count-down, clipping to the
// right or bottom part, and fading or colouring every child.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

// Count-down handlers: receive the sprite.
using SEL_SpriteImageHandler = void (eng::Ref::*)(eng::Node* sprite);
#define SPRITE_IMAGE_HANDLER(method) static_cast<SEL_SpriteImageHandler>(&method)

class CSpriteImage : public eng::Sprite {
public:
    // ---- Factories (null when the picture cannot be had) -------------------
    static CSpriteImage* create();
    static CSpriteImage* spriteImage();
    static CSpriteImage* spriteImageWithFile(const char* file);
    static CSpriteImage* spriteImageWithFile(const char* file, const eng::Rect& rect);
    static CSpriteImage* spriteImageWithFile(const char* file, int, int);
    static CSpriteImage* spriteImageWithFrameName(const char* name);
    static CSpriteImage* spriteImageWithSpriteFrame(eng::SpriteFrame* frame);
    static CSpriteImage* spriteImageWithTexture(eng::Texture* texture);
    static CSpriteImage* spriteImageWithTexture(eng::Texture* texture, const eng::Rect& rect);
    // Cell `index` of `count` equal cells side by side.
    static CSpriteImage* spriteImageWithTexture(eng::Texture* texture, int count, int index);
    // The other's frame, picture, rectangle, position and anchor.
    static CSpriteImage* spriteImageCopy(CSpriteImage* other);

    // A number of digit cells: the sheet is cut into cellCount cells, digit 0
    // is cell digitBase, signCell (255: none) is shown in front.
    static CSpriteImage* spriteImageWithScoreFile(const char* sheet, long long score,
                                                  unsigned short cellCount, unsigned short digitBase,
                                                  unsigned short signCell, float spacing);

    // A background with the whole seconds left as two digits of the sheet,
    // counting down every 1/60 s; at zero the time-up handler runs and the
    // sprite removes itself.
    static CSpriteImage* spriteImageWithCountTimeBack(const char* background, const char* sheet,
                                                      float seconds, unsigned short cellCount,
                                                      unsigned short digitBase, unsigned short signCell);
    static CSpriteImage* spriteImageWithFrameCountTimeBack(eng::SpriteFrame* background, const char* sheet,
                                                           float seconds, unsigned short cellCount,
                                                           unsigned short digitBase, unsigned short signCell);

    // ---- Pictures -----------------------------------------------------------
    void setSpriteImageWithFile(const char* file);
    void setSpriteImageWithFile(const char* file, const eng::Rect& rect);
    void setSpriteImageWithTexture(eng::Texture* texture);
    void setSpriteImageWithTexture(eng::Texture* texture, const eng::Rect& rect);

    // ---- Digit sheet ----------------------------------------------------------
    void setCells(unsigned short cellCount, unsigned short digitBase, unsigned short signCell);
    // The sheet from the sprite-frame cache by name, else the picture file.
    void setNumberTex(const char* name);
    // Shows cell `index` of the sheet.
    void setTextureWithSpriteFrameIndex(int index);
    // Lays the score out as digit sprites (replacing earlier ones).
    void setScore(long long score, float spacing);
    float getCellWidth() const { return m_fCellWidth; }
    float getCellHeight() const { return m_fCellHeight; }
    // The digit (and sign) sprites of the last score, left to right.
    const std::vector<eng::Retained<eng::Sprite>>& getScoreSprites() const { return m_scoreSprites; }

    // ---- Helpers --------------------------------------------------------------
    // Turns 360° a second, forever.
    void setWaitAction();
    // Sparkles of the texture over the node.
    void setWaitParticleAction(eng::Texture* texture);
    void updateParticle(float dt);
    void setCountDownListener(eng::Ref* target, SEL_SpriteImageHandler timeUp, SEL_SpriteImageHandler tick);
    float getRemainingSeconds() const { return m_fRemaining; }
    void updateCountDown(float dt);
    // Shows the right-most w, or the bottom h, of the full picture.
    void setTextureWithWidth(float width);
    void setTextureWithHeight(float height);
    void setScoreFadeOut(float seconds);
    void setScoreColor(const eng::Color3B& color);

    CSpriteImage() = default;

private:
    eng::Sprite* makeCell(int index) const;
    bool hasSheet() const { return (m_pNumberFrame || m_pNumberTexture) && m_nCellCount > 0; }
    bool startCountDown(const char* sheet, float seconds, unsigned short cellCount, unsigned short digitBase,
                        unsigned short signCell);
    void showCountDown();
    void rememberFullSize();

    eng::Retained<eng::SpriteFrame> m_pNumberFrame;
    eng::Retained<eng::Texture> m_pNumberTexture;  // also the sparkle picture
    unsigned short m_nCellCount = 0;
    unsigned short m_nDigitBase = 0;
    unsigned short m_nSignCell = 255;
    float m_fCellWidth = 0.f;
    float m_fCellHeight = 0.f;
    eng::Sprite* m_pTens = nullptr;   // child
    eng::Sprite* m_pUnits = nullptr;  // child
    float m_fRemaining = 0.f;
    eng::Ref* m_pTarget = nullptr;  // not retained
    SEL_SpriteImageHandler m_pTimeUp = nullptr;
    SEL_SpriteImageHandler m_pTick = nullptr;
    float m_fFullWidth = 0.f;
    float m_fFullHeight = 0.f;
    eng::Rect m_fullRect;
    std::vector<eng::Retained<eng::Sprite>> m_scoreSprites;  // children
    float m_fParticleWait = 0.f;
};
