/*
 * Draws a subtree through a mask made by a separate stencil node. The stencil is no child, so the
 * stage callbacks are passed on to it by hand and visit gives it this node's world transform.
 * Without a stencil, drawing is that of a plain node.
 */
#include "engine/widgets/ClippingNode.h"

#include "engine/render/DrawContext.h"

namespace eng {

ClippingNode* ClippingNode::create() {
    return makeAutoreleased<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil) {
    return makeAutoreleased<ClippingNode>(stencil);
}

bool ClippingNode::init() {
    return Node::init();
}

bool ClippingNode::init(Node* stencil) {
    if (!ClippingNode::init()) {
        return false;
    }
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == m_stencil.get()) {
        return;
    }
    // The old stencil leaves the stage while it is still retained; after the assignment below it
    // could already be gone.
    if (m_stencil && isRunning()) {
        m_stencil->onExitTransitionDidStart();
        m_stencil->onExit();
    }
    m_stencil = stencil;
    if (m_stencil && isRunning()) {
        m_stencil->onEnter();
        m_stencil->onEnterTransitionDidFinish();
    }
}

// The stencil is on stage with this node, so its own actions run (a moving
// or growing mask).
void ClippingNode::onEnter() {
    Node::onEnter();
    if (m_stencil) {
        m_stencil->onEnter();
    }
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (m_stencil) {
        m_stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onExitTransitionDidStart() {
    if (m_stencil) {
        m_stencil->onExitTransitionDidStart();
    }
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (m_stencil) {
        m_stencil->onExit();
    }
    Node::onExit();
}

void ClippingNode::visit(DrawContext& ctx, const AffineTransform& parentWorld) {
    if (!isVisible()) {
        return;
    }
    if (!m_stencil) {
        Node::visit(ctx, parentWorld);
        return;
    }
    // Node::visit takes parentWorld, but the stencil needs this node's own transform already
    // applied. popClip pairs with the mask, and the early returns above come before beginMask, so
    // they leave nothing open.
    const AffineTransform world = parentWorld.concat(getNodeToParentTransform());
    ctx.beginMask();
    m_stencil->visit(ctx, world);
    ctx.endMask(m_inverted, m_alphaThreshold);
    Node::visit(ctx, parentWorld);
    ctx.popClip();
}

}  // namespace eng
