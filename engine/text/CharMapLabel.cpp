/*
 * Draws text as a row of equal cells cut from one picture. Both init overloads end in the one that
 * takes a texture, which checks the cell size, derives the grid from the picture and only then
 * sets the text, because the content size is computed from the cell size. Drawing maps each
 * decoded character to a source rectangle through cellRect and places it by its index in the text,
 * so a character without a cell still leaves its gap.
 */
#include "engine/text/CharMapLabel.h"

#include <mutex>
#include <set>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/text/Utf8.h"

namespace eng {

namespace {

constexpr const char* kTag = "charmap";

}  // namespace

CharMapLabel* CharMapLabel::create(const std::string& text, const std::string& mapFile, int cellWidth,
                                   int cellHeight, char32_t firstChar) {
    return makeAutoreleased<CharMapLabel>(text, mapFile, cellWidth, cellHeight, firstChar);
}

CharMapLabel* CharMapLabel::createWithTexture(const std::string& text, Texture* texture, int cellWidth,
                                              int cellHeight, char32_t firstChar) {
    return makeAutoreleased<CharMapLabel>(text, texture, cellWidth, cellHeight, firstChar);
}

bool CharMapLabel::init(const std::string& text, const std::string& mapFile, int cellWidth, int cellHeight,
                        char32_t firstChar) {
    Texture* texture = TextureCache::getInstance().addImage(mapFile);
    if (!texture) {
        ENG_LOGW(kTag, "character map %s not loaded", mapFile.c_str());
        return false;
    }
    return init(text, texture, cellWidth, cellHeight, firstChar);
}

bool CharMapLabel::init(const std::string& text, Texture* texture, int cellWidth, int cellHeight,
                        char32_t firstChar) {
    // Cell sizes of zero or less must stop here, because the grid is found by dividing by them.
    if (!texture || cellWidth <= 0 || cellHeight <= 0) {
        ENG_LOGW(kTag, "character map needs a picture and cells of positive size (%d x %d)", cellWidth,
                 cellHeight);
        return false;
    }
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_texture = texture;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    // Integer division drops a partial cell at the right or bottom edge: a picture 105 pixels wide
    // with 10 pixel cells has 10 columns.
    m_columns = texture->getPixelsWide() / cellWidth;
    m_rows = texture->getPixelsHigh() / cellHeight;
    m_first = firstChar;
    setString(text);
    return true;
}

void CharMapLabel::setString(const std::string& text) {
    m_text = text;
    m_chars = text::decodeUtf8(text);
    setContentSize(Size(float(m_cellWidth) * float(m_chars.size()), float(m_cellHeight)));
}

bool CharMapLabel::cellRect(char32_t c, Rect* rect) const {
    if (c < m_first)
        return false;
    // The subtraction is unsigned and would wrap for a character below the first one, hence the
    // earlier test. With first '0' and 10 columns, ';' has index 11, which is column 1 of row 1.
    const uint64_t index = uint64_t(c - m_first);
    // A picture smaller than one cell has a count of 0, so every index leaves here before the
    // modulo and division by m_columns.
    if (index >= uint64_t(getCellCount()))
        return false;
    const int column = int(index % uint64_t(m_columns));
    const int row = int(index / uint64_t(m_columns));
    *rect =
        Rect(float(column * m_cellWidth), float(row * m_cellHeight), float(m_cellWidth), float(m_cellHeight));
    return true;
}

void CharMapLabel::warnOutside(char32_t c) const {
    // Once per picture and character for the whole run.
    static std::mutex mutex;
    static std::set<std::pair<std::string, char32_t>> warned;
    const std::string path = m_texture ? m_texture->getPath() : std::string();
    // The set is shared by all labels, so lookup and insertion happen under one lock; emplace
    // reports false when the pair was already there.
    std::lock_guard<std::mutex> lock(mutex);
    if (!warned.emplace(path, c).second)
        return;
    ENG_LOGW(kTag, "character U+%04X is not in the map %s; drawn as a blank cell", unsigned(c), path.c_str());
}

void CharMapLabel::draw(DrawContext& ctx, const AffineTransform& world) {
    if (!m_texture)
        return;
    for (size_t i = 0; i < m_chars.size(); ++i) {
        Rect source;
        if (!cellRect(m_chars[i], &source)) {
            warnOutside(m_chars[i]);
            continue;
        }
        drawTexturePiece(ctx, world, m_texture.get(), source, Size(float(m_cellWidth), float(m_cellHeight)),
                         Vec2(float(i) * float(m_cellWidth), 0.f));
    }
}

std::string CharMapLabel::describe() const {
    return "\"" + m_text + "\"";
}

}  // namespace eng
