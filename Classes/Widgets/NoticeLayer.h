// CNoticeLayer: a short notice over a node, always kept under tag 100 of that
// node (z order 100); a new notice replaces the old one. Either a toast that
// rises, stays about a second and fades away, or a waiting box with a
// spinning picture that takes every touch until its parent removes it or 30 s
// have passed. After its box has gone the empty layer stays under tag 100
// until the next notice replaces it.
#pragma once

#include "engine/base/Types.h"
#include "engine/core/Layer.h"

enum CNoticeStatus { NOTICE_TOAST = 1, NOTICE_WAITING = 2 };

class CNoticeLayer : public eng::Layer {
public:
    // Removes `parent`'s older notice (when parent is given) and builds the
    // new one, not yet added: callers add it to parent with z order and tag
    // 100. `size` is the box (callers give 350 × 80), `scale` its scale.
    static CNoticeLayer* create(eng::Node* parent, CNoticeStatus status, const char* text, double scale,
                                const eng::Size& size);
    // The one way scenes and dialogs show a notice: a new notice of the
    // usual box (350 × 80) at `scale` under tag and z order 100 of `parent`,
    // replacing the older one. Null when it could not be built.
    static CNoticeLayer* Show(eng::Node* parent, CNoticeStatus status, const char* text, double scale);
    // Removes `parent`'s notice (a waiting box stops blocking at once);
    // nothing when there is none.
    static void Clear(eng::Node* parent);

    using eng::Layer::init;
    bool init(CNoticeStatus status, const char* text, double scale, const eng::Size& size);

    CNoticeStatus getStatus() const { return m_status; }
    // The box (null once it has gone).
    eng::Node* getBox() const;
    // Whether the layer still takes every touch (a waiting box before its end).
    bool isBlockingTouches() const { return m_status == NOTICE_WAITING && isTouchEnabled(); }

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;

    CNoticeLayer() = default;

private:
    void buildToast(eng::Node* box, const char* text, const eng::Size& size);
    void buildWaiting(eng::Node* box, const char* text, const eng::Size& size);
    void onWaitingTimeout(float dt);

    CNoticeStatus m_status = NOTICE_TOAST;
};
