// Small geometry rules the controls share: visibility up the tree and hit
// tests against a node's content rectangle in world space.
#pragma once

#include "engine/base/Types.h"

namespace eng {

class Node;

// The node and every ancestor are visible.
bool isVisibleWithAncestors(const Node* node);
// The world point falls inside the node's content rectangle (exact under
// rotated, scaled and mirrored ancestors).
bool hitsContent(const Node* node, const Vec2& worldPoint);
// The world point falls inside the local rectangle of the node.
bool hitsLocalRect(const Node* node, const Rect& local, const Vec2& worldPoint);

}  // namespace eng
