// Shows its children only where its stencil node draws (or only where it does
// not, when inverted). The stencil lives in this node's space and is not one
// of its children. With an alpha threshold of 1 every covered pixel counts;
// below 1 only pixels whose alpha is above it. Nested clipping nodes
// intersect. Default anchor (0, 0).
#pragma once

#include "engine/core/Node.h"

namespace eng {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);

    // Retained; null shows the children unclipped.
    void setStencil(Node* stencil);
    Node* getStencil() const { return m_stencil.get(); }
    void setInverted(bool inverted) { m_inverted = inverted; }
    bool isInverted() const { return m_inverted; }
    void setAlphaThreshold(float threshold) { m_alphaThreshold = threshold; }
    float getAlphaThreshold() const { return m_alphaThreshold; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    void visit(DrawContext& ctx, const AffineTransform& parentWorld) override;

public:
    // Made through create() (public for makeAutoreleased).
    ClippingNode() = default;

protected:
    ~ClippingNode() override = default;

private:
    Retained<Node> m_stencil;
    bool m_inverted = false;
    float m_alphaThreshold = 1.f;
};

}  // namespace eng
