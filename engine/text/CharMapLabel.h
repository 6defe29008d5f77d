// A label drawn from a sheet of equal character cells (digit sheets).
//
// Cells run row by row from the top-left: columns = picture width / cell
// width, rows = picture height / cell height, and character c uses cell
// c - first. A character outside the sheet (below the first character, or past
// the last whole cell) is a blank cell: it takes its width, draws nothing and
// is warned about once; nothing outside the picture is ever read. Text is
// UTF-8 and counted in characters. Content size = (cell width x characters,
// cell height); the anchor is the centre.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"

namespace eng {

class Texture;

class CharMapLabel : public Node {
public:
    // Null when the picture cannot be loaded or a cell size is not positive.
    static CharMapLabel* create(const std::string& text, const std::string& mapFile, int cellWidth,
                                int cellHeight, char32_t firstChar);
    static CharMapLabel* createWithTexture(const std::string& text, Texture* texture, int cellWidth,
                                           int cellHeight, char32_t firstChar);

    CharMapLabel() = default;

    using Node::init;
    bool init(const std::string& text, const std::string& mapFile, int cellWidth, int cellHeight,
              char32_t firstChar);
    bool init(const std::string& text, Texture* texture, int cellWidth, int cellHeight, char32_t firstChar);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }

    Texture* getTexture() const { return m_texture.get(); }
    int getCellWidth() const { return m_cellWidth; }
    int getCellHeight() const { return m_cellHeight; }
    // Number of whole cells in the picture.
    int getCellCount() const { return m_columns * m_rows; }

    // The cell a character uses, or false for a blank cell.
    bool cellRect(char32_t c, Rect* rect) const;

    void draw(DrawContext& ctx, const AffineTransform& world) override;
    std::string describe() const override;

private:
    void warnOutside(char32_t c) const;

    std::string m_text;
    std::u32string m_chars;
    Retained<Texture> m_texture;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_columns = 0;
    int m_rows = 0;
    char32_t m_first = 0;
};

}  // namespace eng
