// Hit-test shapes: the turned rectangle with which bullets, nets and blade
// swipes hit fish, the segment-against-rectangle test of the blade, and a
// triangle of the same kind.
#pragma once

#include "Game/MathAide.h"

struct segment {
    FPoint start;
    FPoint end;
};

class BoundingBox {
public:
    BoundingBox() = default;
    BoundingBox(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);

    // The corners of a width x height rectangle turned by `angle` radians
    // about (cx, cy): 0 = (-w/2, -h/2), 1 = (w/2, -h/2), 2 = (w/2, h/2),
    // 3 = (-w/2, h/2) before turning.
    void CreateBoundingBox(float width, float height, float cx, float cy, float angle);
    // True when the point lies inside or on the border.
    bool ComputeCollision(float x, float y) const;

    FPoint Corner(int i) const;

    float x0 = 0.f, y0 = 0.f;
    float x1 = 0.f, y1 = 0.f;
    float x2 = 0.f, y2 = 0.f;
    float x3 = 0.f, y3 = 0.f;
};

class BoundingTriangle {
public:
    BoundingTriangle() = default;

    // Corners at size * sqrt(3) / 3 from the centre.
    void CreateBoundingTriangle(float size, float cx, float cy, float angle);
    void CreateBoundingTriangleWithRadius(float radius, float cx, float cy, float angle);
    bool ComputeCollision(float x, float y) const;

    float x0 = 0.f, y0 = 0.f;
    float x1 = 0.f, y1 = 0.f;
    float x2 = 0.f, y2 = 0.f;
};

// Whether the segment touches the axis-parallel rectangle spanned by the two
// corner points p and q (in any order), borders included.
bool segmentRectCollision(FPoint p, FPoint q, segment s);
// Whether two segments cross or touch.
bool segcrossSimple(segment a, segment b);
bool inRectangle(FPoint p, FPoint topLeft, FPoint bottomRight);
