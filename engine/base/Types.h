// Plain value types shared by the whole engine layer: points, sizes,
// rectangles, colours and 2D affine transforms.
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // There is no check for a zero s; the caller has to rule it out.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison with no tolerance, so results of different calculations may differ by
    // rounding, and a NaN component makes a point unequal even to itself.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // The sign tells the turn from this vector to o: (1, 0) with (0, 1) gives 1, the reverse order
    // gives -1, and parallel vectors give 0.
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
};

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// Origin is the corner with the smallest x and y, and this holds only while the size is not
// negative. With a negative width getMaxX lies below getMinX, and containsPoint is false for every
// point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }

    // Edges count as inside, as a touch on a button's border hits the button.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Two rectangles miss each other only if one ends before the other begins on some axis.
        // The comparisons are strict, so touching counts: x from 0 to 10 meets x from 10 to 15.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

// The default is white, and equality compares the exact bytes.
struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t ar, uint8_t ag, uint8_t ab) : r(ar), g(ag), b(ab) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t ar, uint8_t ag, uint8_t ab, uint8_t aa) : r(ar), g(ag), b(ab), a(aa) {}
    // Adds an alpha to an opaque colour; the colour channels are taken as they are, not multiplied
    // by it.
    constexpr Color4B(const Color3B& c, uint8_t aa) : r(c.r), g(c.g), b(c.b), a(aa) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Affine transform mapping (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    float tx = 0.f, ty = 0.f;

    // The member defaults already form the identity, so an empty initializer is enough.
    static constexpr AffineTransform identity() { return {}; }

    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Applies only the linear part (for directions and sizes).
    constexpr Vec2 applyVector(const Vec2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    // this * o: applies o first, then this.
    constexpr AffineTransform concat(const AffineTransform& o) const {
        // The result is built in a separate value because each term reads the old members. With
        // this scaling by 2 and o moving by (3, 0), tx becomes 2*3 = 6, so (1, 0) lands on (8, 0),
        // the same as moving to (4, 0) and then doubling.
        AffineTransform r;
        r.a = a * o.a + c * o.b;
        r.b = b * o.a + d * o.b;
        r.c = a * o.c + c * o.d;
        r.d = b * o.c + d * o.d;
        r.tx = a * o.tx + c * o.ty + tx;
        r.ty = b * o.tx + d * o.ty + ty;
        return r;
    }

    AffineTransform inverse() const {
        // Worked out in double, since the difference of two close float products would lose most
        // of its digits.
        const double det = double(a) * d - double(b) * c;
        // A transform that flattens the plane, such as a scale of 0 on one axis, cannot be undone.
        // The caller gets the identity and no sign of failure.
        if (det == 0.0) {
            return identity();
        }
        const double inv = 1.0 / det;
        AffineTransform r;
        r.a = float(d * inv);
        r.b = float(-b * inv);
        r.c = float(-c * inv);
        r.d = float(a * inv);
        // The offset is the negated translation put through the inverted linear part. For a scale
        // of 2 with tx 6, det is 4 and tx becomes (0 - 2*6) / 4 = -3, so 8 maps back to 0.5*8 - 3
        // = 1.
        r.tx = float((double(c) * ty - double(d) * tx) * inv);
        r.ty = float((double(b) * tx - double(a) * ty) * inv);
        return r;
    }

    // Axis-aligned bounds of a rectangle under this transform.
    Rect applyRect(const Rect& r) const {
        // All four corners are needed, since a rotation or a negative scale can make any of them
        // the extreme one. A quarter turn (a 0, b 1, c -1, d 0) takes the rectangle 0, 0, 2, 1 to
        // x from -1 to 0 and y from 0 to 2, giving -1, 0, 1, 2.
        const Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                           apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (const Vec2& q : p) {
            minX = std::fmin(minX, q.x);
            maxX = std::fmax(maxX, q.x);
            minY = std::fmin(minY, q.y);
            maxY = std::fmax(maxY, q.y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

}  // namespace eng
