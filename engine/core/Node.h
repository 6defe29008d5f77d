// The scene-graph node: a child list kept in drawing order (z, then arrival),
// geometry with lazily built transforms, colour and cascading opacity, stage
// hooks, and shortcuts to the Director's action manager and scheduler.
//
// Ownership: a parent retains its children and the node its user object.
// Nodes belong to the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Scheduler.h"

namespace eng {

class Action;
class ActionManager;
class DrawContext;
class Texture;
class Touch;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    virtual bool init();

    // ---- Tree -------------------------------------------------------------
    // Adding to a running parent brings the child on stage at once (enter,
    // then transition-finished unless the parent belongs to the incoming scene
    // of a running transition). A node that already has a parent is refused.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);

    // Removal from a running parent: exit-transition-start, exit, clean-up
    // when asked, then set-parent(null).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    // Removes each of `children` that is a child of this node, as
    // removeChild would one after the other (hooks in the given order), but
    // with one pass over the child list for all of them; others are skipped.
    void removeChildren(const std::vector<Node*>& children, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Removes this node from its parent (the remove-self hook: called only when
    // the node removes itself).
    virtual void removeFromParentAndCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }

    // New z; the child goes last among its equals.
    virtual void reorderChild(Node* child, int zOrder);
    void setLocalZOrder(int zOrder);
    int getLocalZOrder() const { return m_zOrder; }

    // First child with the tag, or null.
    Node* getChildByTag(int tag) const;
    // In drawing order: the index is the drawing rank.
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }

    Node* getParent() const { return m_parent; }
    // Called on every parent change, by any route (null on removal).
    virtual void setParent(Node* parent);

    int getTag() const { return m_tag; }
    virtual void setTag(int tag) { m_tag = tag; }
    // Retained by the node.
    Ref* getUserObject() const { return m_userObject.get(); }
    void setUserObject(Ref* object) { m_userObject = object; }
    void* getUserData() const { return m_userData; }
    void setUserData(void* data) { m_userData = data; }

    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    bool isRunning() const { return m_running; }

    // ---- Stage hooks (overrides must call the base) -----------------------
    // Running, own timers and actions resumed, then the children.
    virtual void onEnter();
    // Then the children; once per entry.
    virtual void onEnterTransitionDidFinish();
    // The children first.
    virtual void onExitTransitionDidStart();
    // The children, then own timers and actions paused, not running.
    virtual void onExit();
    // Stops actions and timers and unregisters touch and keypad handlers, for
    // this node and all its descendants.
    virtual void cleanup();

    // ---- Geometry ---------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }

    // Normalised (0..1 of the content size).
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchor; }
    Vec2 getAnchorPointInPoints() const;
    // When on, the position names the lower-left corner; the anchor is still
    // the centre of scale and rotation (layers and scenes).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }

    // Negative scales mirror.
    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The X scale.
    float getScale() const;
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    // Degrees, clockwise positive, read back exactly as set (never wrapped).
    // One value sets both axes; X turns the x axis, Y the y axis.
    virtual void setRotation(float degrees);
    virtual void setRotationX(float degrees);
    virtual void setRotationY(float degrees);
    // The X rotation.
    float getRotation() const;
    float getRotationX() const { return m_rotationX; }
    float getRotationY() const { return m_rotationY; }

    // Local → parent: translate(position) · rotate · scale · translate(-anchor).
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    // The content rectangle under the local transform, in the parent's space.
    Rect getBoundingBox() const;

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // ---- Colour and opacity -----------------------------------------------
    // Colour does not cascade.
    virtual void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }
    // displayed = own × parent's displayed / 255 while the parent cascades.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_opacity; }
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    // Whether this node passes its displayed opacity on (default on).
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    // Recomputes the displayed opacity from the parent's and passes it on.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);

    // ---- Actions (the Director's action manager) --------------------------
    // Returns the action; it waits while the node is off stage.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- Timers (the Director's scheduler) --------------------------------
    // Timers of a node off stage are paused; they resume on enter.
    void scheduleUpdate() { scheduleUpdateWithPriority(Scheduler::kDefaultUpdatePriority); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // The per-frame update hook.
    virtual void update(float dt) {}

    void schedule(ScheduleSelector selector) { schedule(selector, 0.f); }
    void schedule(ScheduleSelector selector, float interval);
    void schedule(ScheduleSelector selector, float interval, unsigned repeat, float delay);
    void scheduleOnce(ScheduleSelector selector, float delay);
    void unschedule(ScheduleSelector selector);
    void unscheduleAllSelectors();
    bool isScheduled(ScheduleSelector selector) const;

    // Pauses or resumes this node's timers and actions.
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // ---- Drawing ----------------------------------------------------------
    // Draws this node alone; world maps its content space to the screen.
    virtual void draw(DrawContext& ctx, const AffineTransform& world) {}
    // Children with z < 0, this node, then the rest; invisible subtrees skipped.
    virtual void visit(DrawContext& ctx, const AffineTransform& parentWorld);

    // Extra words for the tree dump (a label's text, a picture's name).
    virtual std::string describe() const { return {}; }

    // Whether the node has had its transition-finished for the current entry.
    bool hasFinishedEntering() const { return m_enterFinished; }

    // Made through create() (public for makeAutoreleased).
    Node();

protected:
    ~Node() override;

    // For draw(): the `source` rectangle of `texture` over a quad of `size`
    // whose bottom-left corner stands at `origin` of this node's space, tinted
    // with the node's colour and its displayed opacity.
    void drawTexturePiece(DrawContext& ctx, const AffineTransform& world, const Texture* texture,
                          const Rect& source, const Size& size, const Vec2& origin) const;

private:
    friend class ActionManager;

    void insertChild(Node* child, int zOrder);
    void detachChild(Node* child, bool cleanup);
    // The hooks of a child's removal up to set-parent(null); still listed.
    void leaveParent(Node* child, bool cleanup);
    void markTransformDirty();
    bool isInIncomingScene() const;

    std::vector<Node*> m_children;  // retained; z order, then arrival
    Node* m_parent = nullptr;
    int m_tag = kInvalidTag;
    int m_zOrder = 0;
    uint64_t m_arrival = 0;
    Retained<Ref> m_userObject;
    void* m_userData = nullptr;

    bool m_visible = true;
    bool m_running = false;
    bool m_enterFinished = false;
    bool m_detaching = false;  // on its way out of its parent

    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
    float m_rotationX = 0.f;
    float m_rotationY = 0.f;
    bool m_ignoreAnchor = false;
    mutable bool m_transformDirty = true;
    mutable AffineTransform m_transform;
    // The world transform is cached until any node's geometry or parent
    // changes (a global generation count).
    mutable uint64_t m_worldGeneration = 0;
    mutable AffineTransform m_world;

    Color3B m_color;
    uint8_t m_opacity = 255;
    uint8_t m_displayedOpacity = 255;
    bool m_cascadeOpacity = true;

    // The action manager that lists this node's actions, and its entry there
    // (set and cleared by that manager; a second manager finds the node by key).
    ActionManager* m_actionsOwner = nullptr;
    void* m_actionsEntry = nullptr;
};

}  // namespace eng
