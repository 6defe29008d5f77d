/*
 * Builds sprites from files, frames and textures, and draws numbers from a sheet of equal cells
 * laid side by side. The number features share one sheet state: setCells() says how the sheet is
 * divided, setNumberTex() then finds it and measures a cell, and makeCell() cuts single cells for
 * scores and countdowns. The order matters, because the cell width is computed from the cell
 * count. Scheduled updates drive the countdown and the sparkles, while the width and height
 * setters show part of the picture, as for a bar.
 */
#include "Widgets/SpriteImage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Widgets/UiKitDefs.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace {

constexpr const char* kTag = "CSpriteImage";
// The step between updates only; updateCountDown() subtracts the time that really passed, so late
// updates do not lengthen the countdown.
constexpr float kCountDownStep = 1.f / 60.f;
constexpr float kSparkleFadeSeconds = 0.3f;
constexpr float kSparkleMaxHold = 3.f;
constexpr float kSparkleMaxWait = 2.f;
constexpr int kSparklesPerBurst = 2;

float randomUnit() {
    return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
}

// Builds an empty CSpriteImage and runs one of the Sprite initialisers on it.
template <class Init>
CSpriteImage* build(Init init) {
    // The new object carries one reference: on failure it is released here, on success it is
    // handed to the autorelease pool, so a caller who wants to keep it must retain it or add it to
    // a parent.
    auto* sprite = new CSpriteImage();
    if (!sprite->init() || !init(sprite)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

// ---- Factories --------------------------------------------------------------

CSpriteImage* CSpriteImage::create() {
    return build([](CSpriteImage*) { return true; });
}

CSpriteImage* CSpriteImage::spriteImage() {
    return create();
}

CSpriteImage* CSpriteImage::spriteImageWithFile(const char* file) {
    if (!file) {
        return nullptr;
    }
    return build([file](CSpriteImage* s) { return s->initWithFile(file); });
}

CSpriteImage* CSpriteImage::spriteImageWithFile(const char* file, const eng::Rect& rect) {
    if (!file) {
        return nullptr;
    }
    return build([file, &rect](CSpriteImage* s) { return s->initWithFile(file, rect); });
}

// The two numbers are ignored; the result is the whole picture.
CSpriteImage* CSpriteImage::spriteImageWithFile(const char* file, int, int) {
    return spriteImageWithFile(file);
}

CSpriteImage* CSpriteImage::spriteImageWithFrameName(const char* name) {
    eng::SpriteFrame* frame =
        name ? eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name) : nullptr;
    // A null name and an unknown frame both arrive here as a null frame and give null.
    return spriteImageWithSpriteFrame(frame);
}

CSpriteImage* CSpriteImage::spriteImageWithSpriteFrame(eng::SpriteFrame* frame) {
    if (!frame) {
        return nullptr;
    }
    return build([frame](CSpriteImage* s) { return s->initWithSpriteFrame(frame); });
}

CSpriteImage* CSpriteImage::spriteImageWithTexture(eng::Texture* texture) {
    if (!texture) {
        return nullptr;
    }
    return build([texture](CSpriteImage* s) { return s->initWithTexture(texture); });
}

CSpriteImage* CSpriteImage::spriteImageWithTexture(eng::Texture* texture, const eng::Rect& rect) {
    if (!texture) {
        return nullptr;
    }
    return build([texture, &rect](CSpriteImage* s) { return s->initWithTexture(texture, rect); });
}

// Takes one of `count` equal columns over the full height. With a texture 400 pixels wide, count 4
// and index 2 give a cell 100 wide starting at x = 200. The tests come first, as a count of 0
// would divide by zero.
CSpriteImage* CSpriteImage::spriteImageWithTexture(eng::Texture* texture, int count, int index) {
    if (!texture || count <= 0 || index < 0 || index >= count) {
        return nullptr;
    }
    const float cell = static_cast<float>(texture->getPixelsWide()) / static_cast<float>(count);
    return spriteImageWithTexture(texture, eng::Rect(cell * static_cast<float>(index), 0.f, cell,
                                                     static_cast<float>(texture->getPixelsHigh())));
}

// Copies the picture, position and anchor point only; scale, colour, children and any running
// countdown stay with the original.
CSpriteImage* CSpriteImage::spriteImageCopy(CSpriteImage* other) {
    if (!other) {
        return nullptr;
    }
    CSpriteImage* copy = create();
    if (!copy) {
        return nullptr;
    }
    if (eng::SpriteFrame* frame = other->getDisplayFrame()) {
        copy->setDisplayFrame(frame);
    }
    // Texture and rectangle are set after the frame, so they have the last word if the original
    // was cut differently from its frame.
    if (other->getTexture()) {
        copy->setTexture(other->getTexture());
        copy->setTextureRect(other->getTextureRect());
    }
    copy->setPosition(other->getPosition());
    copy->setAnchorPoint(other->getAnchorPoint());
    return copy;
}

CSpriteImage* CSpriteImage::spriteImageWithScoreFile(const char* sheet, long long score,
                                                     unsigned short cellCount, unsigned short digitBase,
                                                     unsigned short signCell, float spacing) {
    CSpriteImage* sprite = create();
    if (!sprite) {
        return nullptr;
    }
    // Cells, then sheet, then score: each step uses what the one before it has set.
    sprite->setCells(cellCount, digitBase, signCell);
    sprite->setNumberTex(sheet);
    sprite->setScore(score, spacing);
    return sprite;
}

CSpriteImage* CSpriteImage::spriteImageWithCountTimeBack(const char* background, const char* sheet,
                                                         float seconds, unsigned short cellCount,
                                                         unsigned short digitBase, unsigned short signCell) {
    // A missing background or digit sheet gives null. The sprite is already autoreleased by then,
    // so nothing has to be freed on this path.
    CSpriteImage* sprite = spriteImageWithFile(background);
    if (!sprite || !sprite->startCountDown(sheet, seconds, cellCount, digitBase, signCell)) {
        return nullptr;
    }
    return sprite;
}

CSpriteImage* CSpriteImage::spriteImageWithFrameCountTimeBack(eng::SpriteFrame* background, const char* sheet,
                                                              float seconds, unsigned short cellCount,
                                                              unsigned short digitBase,
                                                              unsigned short signCell) {
    CSpriteImage* sprite = spriteImageWithSpriteFrame(background);
    if (!sprite || !sprite->startCountDown(sheet, seconds, cellCount, digitBase, signCell)) {
        return nullptr;
    }
    return sprite;
}

// ---- Pictures ---------------------------------------------------------------

void CSpriteImage::setSpriteImageWithFile(const char* file) {
    // With a null file, or one that does not load, the present picture stays.
    if (!file) {
        return;
    }
    ENG_LOGI(kTag, "图片路径file：%s", file);
    if (eng::Texture* texture = eng::TextureCache::getInstance().addImage(file)) {
        setTexture(texture);
    }
}

void CSpriteImage::setSpriteImageWithFile(const char* file, const eng::Rect& rect) {
    setSpriteImageWithFile(file);
    if (getTexture()) {
        setTextureRect(rect);
    }
}

void CSpriteImage::setSpriteImageWithTexture(eng::Texture* texture) {
    setTexture(texture);
}

void CSpriteImage::setSpriteImageWithTexture(eng::Texture* texture, const eng::Rect& rect) {
    if (!texture) {
        return;
    }
    setTexture(texture);
    setTextureRect(rect);
}

// ---- Digit sheet ------------------------------------------------------------

void CSpriteImage::setCells(unsigned short cellCount, unsigned short digitBase, unsigned short signCell) {
    m_nCellCount = cellCount;
    m_nDigitBase = digitBase;
    m_nSignCell = signCell;
}

// Looks for a sprite frame of this name first and takes the name as a file only when there is
// none. Exactly one of m_pNumberFrame and m_pNumberTexture is set on success, and the cutting code
// chooses its origin by that.
void CSpriteImage::setNumberTex(const char* name) {
    // Cleared before the search, so a null name or a failed load leaves no sheet instead of the
    // old one with wrong measures.
    m_pNumberFrame = nullptr;
    m_pNumberTexture = nullptr;
    m_fCellWidth = 0.f;
    m_fCellHeight = 0.f;
    if (!name) {
        return;
    }
    eng::Size sheet;
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name)) {
        m_pNumberFrame = frame;
        sheet = frame->getRect().size;
    } else if (eng::Texture* texture = eng::TextureCache::getInstance().addImage(name)) {
        m_pNumberTexture = texture;
        sheet = texture->getContentSize();
    } else {
        ENG_LOGW(kTag, "digit sheet %s not found", name);
        return;
    }
    // A sheet 240 wide with 12 cells gives cells 20 wide. A count of 0 leaves the width at 0.
    if (m_nCellCount > 0) {
        m_fCellWidth = sheet.width / static_cast<float>(m_nCellCount);
    }
    m_fCellHeight = sheet.height;
}

// Gives a new sprite showing one cell, or null without a sheet or for an index outside 0 to
// m_nCellCount - 1. Callers test for null and leave the cell out.
eng::Sprite* CSpriteImage::makeCell(int index) const {
    if (!hasSheet() || index < 0 || index >= m_nCellCount) {
        return nullptr;
    }
    const float x = m_fCellWidth * static_cast<float>(index);
    if (m_pNumberFrame) {
        const eng::Rect& r = m_pNumberFrame->getRect();
        // A frame is itself a part of a larger texture, so its origin is added: cell 3 of width 20
        // in a frame that starts at x = 100 is cut at x = 160.
        return eng::Sprite::createWithTexture(
            m_pNumberFrame->getTexture(), eng::Rect(r.origin.x + x, r.origin.y, m_fCellWidth, m_fCellHeight));
    }
    return eng::Sprite::createWithTexture(m_pNumberTexture.get(),
                                          eng::Rect(x, 0.f, m_fCellWidth, m_fCellHeight));
}

// Shows one cell as this sprite's own picture, without a child, and does nothing for an index out
// of range. Uses the same cell arithmetic as makeCell().
void CSpriteImage::setTextureWithSpriteFrameIndex(int index) {
    if (!hasSheet() || index < 0 || index >= m_nCellCount) {
        return;
    }
    const float x = m_fCellWidth * static_cast<float>(index);
    if (m_pNumberFrame) {
        const eng::Rect& r = m_pNumberFrame->getRect();
        setTexture(m_pNumberFrame->getTexture());
        setTextureRect(eng::Rect(r.origin.x + x, r.origin.y, m_fCellWidth, m_fCellHeight));
    } else {
        setTexture(m_pNumberTexture.get());
        setTextureRect(eng::Rect(x, 0.f, m_fCellWidth, m_fCellHeight));
    }
}

// Replaces the number by one child sprite per character, so it can be called again whenever the
// score changes. Needs the sheet to be set before; a cell that cannot be made is left out, but its
// place stays empty and still counts in the width.
void CSpriteImage::setScore(long long score, float spacing) {
    for (const auto& old : m_scoreSprites) {
        // A cell that has since been taken out or moved to another parent is left alone.
        if (old->getParent() == this) {
            old->removeFromParent();
        }
    }
    m_scoreSprites.clear();

    // The magnitude as unsigned, so the most negative score has one too.
    const unsigned long long magnitude =
        score < 0 ? 0ULL - static_cast<unsigned long long>(score) : static_cast<unsigned long long>(score);
    // The largest 64-bit magnitude has 20 digits, so 24 characters leave room for the terminator.
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%llu", magnitude);
    // Whether a sign is drawn depends on the configured sign cell and not on the score: with a
    // sign cell a positive score has the sign too, and without one a negative score shows its
    // magnitude alone.
    const int hasSign = m_nSignCell != uikit::kNoSignCell ? 1 : 0;
    const float cw = m_fCellWidth;
    const float ch = m_fCellHeight;

    if (hasSign) {
        if (eng::Sprite* sign = makeCell(m_nSignCell)) {
            sign->setPosition(eng::Vec2(cw / 2.f, ch / 2.f));
            addChild(sign);
            m_scoreSprites.emplace_back(sign);
        }
    }
    for (int i = 0; i < n; ++i) {
        const int digit = text[i] - '0';
        if (eng::Sprite* cell = makeCell(digit + m_nDigitBase)) {
            const float fi = static_cast<float>(i);
            // Positions are cell centres. For 105 with a sign, cells 20 wide and spacing 2, the
            // sign stands at x = 10 and the digits at 30, 52 and 74; the content width set below
            // is (2 + 20) × 4 = 88.
            cell->setPosition(
                eng::Vec2(cw * (fi + 0.5f + static_cast<float>(hasSign)) + fi * spacing, ch / 2.f));
            addChild(cell);
            m_scoreSprites.emplace_back(cell);
        }
    }
    setContentSize(eng::Size((spacing + cw) * static_cast<float>(n + hasSign), ch));
}

// ---- Helpers ----------------------------------------------------------------

void CSpriteImage::setWaitAction() {
    runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 360.f)));
}

void CSpriteImage::setWaitParticleAction(eng::Texture* texture) {
    if (!texture) {
        return;
    }
    // The sparkle picture is held in the same field as a digit sheet loaded from a file, so one
    // sprite should not be used for both.
    m_pNumberTexture = texture;
    // A wait of zero makes the first update produce a burst at once.
    m_fParticleWait = 0.f;
    schedule(ENG_SCHEDULE(CSpriteImage::updateParticle));
}

void CSpriteImage::updateParticle(float dt) {
    m_fParticleWait -= dt;
    if (m_fParticleWait > 0.f || !m_pNumberTexture) {
        return;
    }
    // The next burst follows after 0 to 2 seconds. A sparkle can last up to 0.3 + 3 + 0.3 = 3.6
    // seconds, so several bursts may be on screen together.
    m_fParticleWait = randomUnit() * kSparkleMaxWait;
    const eng::Size size = getContentSize();
    for (int i = 0; i < kSparklesPerBurst; ++i) {
        eng::Sprite* sparkle = eng::Sprite::createWithTexture(m_pNumberTexture.get());
        if (!sparkle) {
            return;
        }
        sparkle->setPosition(eng::Vec2(randomUnit() * size.width, randomUnit() * size.height));
        // Starts invisible, or it would flash at full strength before the fade-in takes hold. The
        // sequence ends by removing the sparkle, so they do not pile up as children.
        sparkle->setOpacity(0);
        sparkle->runAction(eng::Sequence::create(
            {eng::FadeIn::create(kSparkleFadeSeconds), eng::DelayTime::create(randomUnit() * kSparkleMaxHold),
             eng::FadeOut::create(kSparkleFadeSeconds), eng::RemoveSelf::create(true)}));
        addChild(sparkle);
    }
}

// Prepares the sheet, adds the two digits around the middle of the background and starts the
// timer. Returns false, with nothing scheduled, when the sheet or the cell of digit zero is
// missing; the factories then give null.
bool CSpriteImage::startCountDown(const char* sheet, float seconds, unsigned short cellCount,
                                  unsigned short digitBase, unsigned short signCell) {
    setCells(cellCount, digitBase, signCell);
    setNumberTex(sheet);
    if (!hasSheet()) {
        return false;
    }
    const eng::Size size = getContentSize();
    // Both start as digit zero; showCountDown() later only moves their rectangles on the sheet, so
    // no sprites are made while the time runs.
    m_pTens = makeCell(m_nDigitBase);
    m_pUnits = makeCell(m_nDigitBase);
    if (!m_pTens || !m_pUnits) {
        return false;
    }
    // Half a cell to either side of the centre makes the two digits touch there: with a background
    // 100 wide and cells 20 wide they stand at x = 40 and x = 60.
    m_pTens->setPosition(eng::Vec2(size.width / 2.f - m_fCellWidth / 2.f, size.height / 2.f));
    m_pUnits->setPosition(eng::Vec2(size.width / 2.f + m_fCellWidth / 2.f, size.height / 2.f));
    addChild(m_pTens);
    addChild(m_pUnits);
    m_fRemaining = seconds;
    // Shows the starting time at once instead of zeros until the first update.
    showCountDown();
    schedule(ENG_SCHEDULE(CSpriteImage::updateCountDown), kCountDownStep);
    return true;
}

// Either handler may be null: the tick runs at each countdown update and the other once, when the
// time is over.
void CSpriteImage::setCountDownListener(eng::Ref* target, SEL_SpriteImageHandler timeUp,
                                        SEL_SpriteImageHandler tick) {
    m_pTarget = target;
    m_pTimeUp = timeUp;
    m_pTick = tick;
}

void CSpriteImage::showCountDown() {
    // Whole seconds, rounded down and limited to two digits: 10.5 shows 10, 125 shows 99 until the
    // time falls below that, and the last second shows 00.
    int whole = static_cast<int>(m_fRemaining);
    whole = whole < 0 ? 0 : (whole > 99 ? 99 : whole);
    auto show = [this](eng::Sprite* cell, int digit) {
        const int index = digit + m_nDigitBase;
        // A digit beyond the sheet leaves the cell showing what it showed before.
        if (!cell || index >= m_nCellCount) {
            return;
        }
        const float x = m_fCellWidth * static_cast<float>(index);
        if (m_pNumberFrame) {
            const eng::Rect& r = m_pNumberFrame->getRect();
            cell->setTextureRect(eng::Rect(r.origin.x + x, r.origin.y, m_fCellWidth, m_fCellHeight));
        } else {
            cell->setTextureRect(eng::Rect(x, 0.f, m_fCellWidth, m_fCellHeight));
        }
    };
    show(m_pTens, whole / 10);
    show(m_pUnits, whole % 10);
}

// Order of the last update: the time is held at 0 and shown, the tick handler runs, the timer is
// stopped, the time-up handler runs, and the sprite removes itself from its parent.
void CSpriteImage::updateCountDown(float dt) {
    m_fRemaining -= dt;
    if (m_fRemaining < 0.f) {
        m_fRemaining = 0.f;
    }
    showCountDown();
    // A handler may remove this sprite from its parent and so drop the last reference; this keeps
    // it alive until the method ends.
    eng::Retained<CSpriteImage> self(this);
    if (m_pTarget && m_pTick) {
        (m_pTarget->*m_pTick)(this);
    }
    if (m_fRemaining <= 0.f) {
        // Stopped before the handler is called, so the time-up handler runs once.
        unschedule(ENG_SCHEDULE(CSpriteImage::updateCountDown));
        if (m_pTarget && m_pTimeUp) {
            (m_pTarget->*m_pTimeUp)(this);
        }
        removeFromParent();
    }
}

void CSpriteImage::rememberFullSize() {
    // Measured only at the first cut, because afterwards getTextureRect() gives the already
    // shortened part and the picture could not grow back.
    if (m_fFullWidth <= 0.f && m_fFullHeight <= 0.f) {
        m_fullRect = getTextureRect();
        m_fFullWidth = m_fullRect.size.width;
        m_fFullHeight = m_fullRect.size.height;
    }
}

// Keeps the right-hand part of the picture and cuts from the left. With a full rectangle at x = 10
// and 200 wide, a width of 50 shows x = 160 to 210. Values outside 0 to the full width are limited
// to it.
void CSpriteImage::setTextureWithWidth(float width) {
    rememberFullSize();
    const float w = width < 0.f ? 0.f : (width > m_fFullWidth ? m_fFullWidth : width);
    setTextureRect(eng::Rect(m_fullRect.origin.x + m_fFullWidth - w, m_fullRect.origin.y, w, m_fFullHeight));
}

void CSpriteImage::setTextureWithHeight(float height) {
    rememberFullSize();
    const float h = height < 0.f ? 0.f : (height > m_fFullHeight ? m_fFullHeight : height);
    // As for the width, but along y: the end with the larger y stays and the start is cut off. A
    // full height of 80 and a height of 20 move the start by 60.
    setTextureRect(eng::Rect(m_fullRect.origin.x, m_fullRect.origin.y + m_fFullHeight - h, m_fFullWidth, h));
}

// Acts on all children, so sparkles or other nodes added to the sprite fade along with the digits;
// the sprite's own picture is not faded here.
void CSpriteImage::setScoreFadeOut(float seconds) {
    for (eng::Node* child : getChildren()) {
        child->runAction(eng::FadeOut::create(seconds));
    }
}

// Colours the children present now; the cells that a later setScore() makes are new sprites, so
// the colour has to be set again after it.
void CSpriteImage::setScoreColor(const eng::Color3B& color) {
    for (eng::Node* child : getChildren()) {
        child->setColor(color);
    }
}
