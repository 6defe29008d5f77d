/*
 * Answers visibility by walking up the parents, and hits by bringing the world point into the
 * node's own space.
 */
#include "engine/widgets/WidgetGeometry.h"

#include "engine/core/Node.h"

namespace eng {

bool isVisibleWithAncestors(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    // A null node skips the loop and counts as not visible.
    return node != nullptr;
}

bool hitsLocalRect(const Node* node, const Rect& local, const Vec2& worldPoint) {
    if (!node) {
        return false;
    }
    return local.containsPoint(node->convertToNodeSpace(worldPoint));
}

bool hitsContent(const Node* node, const Vec2& worldPoint) {
    // Needed here too, because the size is read before hitsLocalRect makes its own check.
    if (!node) {
        return false;
    }
    const Size& size = node->getContentSize();
    return hitsLocalRect(node, Rect(0.f, 0.f, size.width, size.height), worldPoint);
}

}  // namespace eng
