/*
 * Keeps the node tree and carries stage hooks, geometry, opacity and drawing along it. A parent
 * owns one reference per child and keeps the list sorted by z order, equals in order of arrival;
 * m_parent is a plain back pointer. Enter and exit hooks walk retained snapshots and test each
 * child again, as user code may change the tree meanwhile. Opacity is pushed down on change, while
 * world transforms are computed on request and checked against a shared generation counter. Timers
 * and actions live in the Director's services and pause while the node is off stage.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/DrawContext.h"

namespace eng {

namespace {

// Shared by all parents and only ever growing. A reordered child draws a new number, as if it had
// just arrived.
uint64_t s_nextArrival = 1;
// Bumped by every change that can move a node on screen; world transforms
// cached under an older value are stale.
uint64_t s_geometryGeneration = 1;

// Sine and cosine of a clockwise angle in degrees, exact on the quarter turns
// so that a node turned 180° maps points without rounding noise.
void sinCosDegrees(float degrees, double& s, double& c) {
    // fmod keeps the sign of its input: -90 stays -90, and adding 360 gives 270, which meets its
    // exact case below.
    double turn = std::fmod(double(degrees), 360.0);
    if (turn < 0.0) {
        turn += 360.0;
    }
    if (turn == 0.0) {
        s = 0.0, c = 1.0;
    } else if (turn == 90.0) {
        s = 1.0, c = 0.0;
    } else if (turn == 180.0) {
        s = 0.0, c = -1.0;
    } else if (turn == 270.0) {
        s = -1.0, c = 0.0;
    } else {
        const double r = turn * M_PI / 180.0;
        s = std::sin(r);
        c = std::cos(r);
    }
}

// A retained copy of a child list, so that hooks may change the tree while it
// is walked.
std::vector<Retained<Node>> snapshot(const std::vector<Node*>& children) {
    return std::vector<Retained<Node>>(children.begin(), children.end());
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    if (!Director::shared().isMainThread()) {
        ENG_LOGE("node",
                 "a node was destroyed off the main thread; post its last release to the main thread");
    }
    // Children held elsewhere outlive this node, so their back pointer is cleared before the
    // reference goes. They get neither onExit nor cleanup from here.
    for (Node* child : m_children) {
        child->setParent(nullptr);
        child->release();
    }
    m_children.clear();
}

Node* Node::create() {
    return makeAutoreleased<Node>();
}

bool Node::init() {
    return true;
}

// ---- Tree -------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The full form overwrites the tag, so the child's present one is passed through. A null child
    // goes on to be refused there.
    addChild(child, 0, child ? child->m_tag : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder) {
    addChild(child, zOrder, child ? child->m_tag : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        ENG_LOGE("node", "addChild: null child");
        return;
    }
    if (child->m_parent) {
        ENG_LOGE("node", "addChild: the child already has a parent; refused");
        return;
    }
    // The walk begins at this node, so adding a node to itself is caught too. A cycle would make
    // the recursive walks endless.
    for (const Node* up = this; up; up = up->m_parent) {
        if (up == child) {
            ENG_LOGE("node", "addChild: a node cannot become its own descendant; refused");
            return;
        }
    }
    // The list holds raw pointers; this reference belongs to the child's entry and is given back
    // when the entry is removed or the parent is destroyed.
    child->retain();
    child->setTag(tag);
    insertChild(child, zOrder);
    child->setParent(this);
    // Passing 255 leaves the child's own opacity undimmed when this node does not cascade.
    child->updateDisplayedOpacity(m_cascadeOpacity ? m_displayedOpacity : 255);

    if (m_running) {
        // onEnter may remove the child again. The reference keeps it valid for the test below,
        // which then withholds the finish hook.
        Retained<Node> hold(child);
        child->onEnter();
        // Inside the incoming scene of a running transition the finish comes
        // with that scene's own.
        if (child->m_parent == this && child->m_running && !child->m_enterFinished && !isInIncomingScene()) {
            child->onEnterTransitionDidFinish();
        }
    }
}

// Touches no reference count, so that reorderChild can put back an entry it has just erased.
void Node::insertChild(Node* child, int zOrder) {
    child->m_zOrder = zOrder;
    child->m_arrival = s_nextArrival++;
    ++s_geometryGeneration;
    // Most children go last among equals: no search then.
    if (m_children.empty() || m_children.back()->m_zOrder <= zOrder) {
        m_children.push_back(child);
        return;
    }
    // Finds the first child with a greater z order, so the new one goes behind its equals: z 1
    // among 0, 1, 1, 2 lands at index 3.
    auto at = std::upper_bound(m_children.begin(), m_children.end(), zOrder,
                               [](int z, const Node* n) { return z < n->m_zOrder; });
    m_children.insert(at, child);
}

void Node::removeChild(Node* child, bool cleanup) {
    // m_detaching is set while a child's exit hooks run. A removal of the same child from inside
    // them stops here, or it would exit and be released twice.
    if (!child || child->m_parent != this || child->m_detaching) {
        return;
    }
    detachChild(child, cleanup);
}

// First half of a removal: hooks, cleanup and the parent pointer. The list entry stays for the
// callers to take out once the user code has run.
void Node::leaveParent(Node* child, bool cleanup) {
    child->m_detaching = true;
    if (m_running && child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the timers and actions stay with the node, paused by onExit, and go on when
    // it enters a stage again.
    if (cleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
}

void Node::detachChild(Node* child, bool cleanup) {
    Retained<Node> hold(child);
    leaveParent(child, cleanup);
    // Searched only now, because the hooks may have changed the list and an iterator taken before
    // them could be invalid.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) {
        m_children.erase(it);
        child->release();
    }
    child->m_detaching = false;
    ++s_geometryGeneration;
    // With no parent left to dim it, the node shows its own opacity again.
    child->updateDisplayedOpacity(255);
}

// Works like removeChild for each entry, but closes the gaps in one pass at the end instead of
// searching and shifting the list every time.
void Node::removeChildren(const std::vector<Node*>& children, bool cleanup) {
    std::vector<Retained<Node>> leaving;
    leaving.reserve(children.size());
    for (Node* child : children) {
        // A pointer listed twice is skipped the second time, as leaveParent has already cleared
        // its parent.
        if (!child || child->m_parent != this || child->m_detaching) {
            continue;
        }
        leaving.emplace_back(child);
        leaveParent(child, cleanup);
    }
    if (leaving.empty()) {
        return;
    }
    // The list's references go after the list is whole again.
    std::vector<Node*> released;
    released.reserve(leaving.size());
    size_t kept = 0;
    // Compacts in place: the write index never overtakes the read position, so no unread child is
    // overwritten and the order holds. When B leaves A, B, C, then C moves to slot 1 and the size
    // becomes 2.
    for (Node* child : m_children) {
        if (child->m_detaching && child->m_parent == nullptr) {
            released.push_back(child);
        } else {
            m_children[kept++] = child;
        }
    }
    m_children.resize(kept);
    for (Node* child : released) {
        child->release();
    }
    // The references in this vector keep the children valid after the releases above.
    for (auto& child : leaving) {
        child->m_detaching = false;
        child->updateDisplayedOpacity(255);
    }
    ++s_geometryGeneration;
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // A child that a hook has already removed fails the parent test in removeChild, and one that a
    // hook adds during the walk stays.
    for (auto& child : snapshot(m_children)) {
        removeChild(child.get(), cleanup);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) {
        m_parent->removeChild(this, cleanup);
    }
}

void Node::reorderChild(Node* child, int zOrder) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        return;
    }
    // The entry's reference passes to the new entry, so nothing is retained or released. The child
    // ends up last among its equals even if zOrder is unchanged.
    m_children.erase(it);
    insertChild(child, zOrder);
}

void Node::setLocalZOrder(int zOrder) {
    // The parent has to move the entry, since insertion and drawing rely on a sorted list. Without
    // a parent the value is only stored, and addChild later overwrites it with its own zOrder, 0
    // in the short form.
    if (m_parent) {
        m_parent->reorderChild(this, zOrder);
    } else {
        m_zOrder = zOrder;
    }
}

Node* Node::getChildByTag(int tag) const {
    // Direct children only; where several share a tag, the first in list order is returned.
    for (Node* child : m_children) {
        if (child->m_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

void Node::setParent(Node* parent) {
    m_parent = parent;
    // The local transform does not depend on the parent and stays valid; only world transforms go
    // stale.
    ++s_geometryGeneration;
}

void Node::markTransformDirty() {
    m_transformDirty = true;
    // One counter serves all nodes, so a single move outdates each cached world transform without
    // a walk over the descendants.
    ++s_geometryGeneration;
}

bool Node::isInIncomingScene() const {
    const Node* root = this;
    while (root->m_parent) {
        root = root->m_parent;
    }
    return Director::shared().isIncomingScene(root);
}

// ---- Stage hooks --------------------------------------------------------------

void Node::onEnter() {
    // Set before the walk, so that a child added by a hook meanwhile is entered by addChild. It is
    // then missing from the snapshot or already running, and does not enter twice.
    m_running = true;
    m_enterFinished = false;
    resumeSchedulerAndActions();
    for (auto& child : snapshot(m_children)) {
        if (child->m_parent == this && !child->m_running) {
            child->onEnter();
        }
    }
}

void Node::onEnterTransitionDidFinish() {
    m_enterFinished = true;
    for (auto& child : snapshot(m_children)) {
        // A child that had its finish hook from addChild is passed over, so it comes once per
        // entry.
        if (child->m_parent == this && child->m_running && !child->m_enterFinished) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart() {
    for (auto& child : snapshot(m_children)) {
        if (child->m_parent == this && child->m_running) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit() {
    // Children leave before this node pauses, so their onExit still finds the parent running.
    for (auto& child : snapshot(m_children)) {
        if (child->m_parent == this && child->m_running) {
            child->onExit();
        }
    }
    pauseSchedulerAndActions();
    m_running = false;
    m_enterFinished = false;
}

void Node::cleanup() {
    Director& director = Director::shared();
    // The scheduler and the action manager keep their targets alive, so a node dropped with a
    // timer or action left would not be freed.
    stopAllActions();
    unscheduleAllSelectors();
    // A subclass may be a delegate and have registered itself, so the type is asked at run time.
    // Layer is both kinds.
    if (auto* touch = dynamic_cast<TouchDelegate*>(this)) {
        director.getTouchDispatcher()->removeDelegate(touch);
    }
    if (auto* keypad = dynamic_cast<KeypadDelegate*>(this)) {
        director.getKeypadDispatcher()->removeDelegate(keypad);
    }
    // Running or not, each child is cleaned up, because paused timers and actions hold their
    // target too.
    for (auto& child : snapshot(m_children)) {
        child->cleanup();
    }
}

// ---- Geometry -----------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    m_position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    m_anchor = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {m_anchor.x * m_contentSize.width, m_anchor.y * m_contentSize.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchor = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    m_contentSize = size;
    markTransformDirty();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) {
    m_scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    m_scaleY = scaleY;
    markTransformDirty();
}

// With unequal scales this answers for the x axis only, as getRotation does for unequal rotations.
float Node::getScale() const {
    return m_scaleX;
}

void Node::setRotation(float degrees) {
    setRotationX(degrees);
    setRotationY(degrees);
}

void Node::setRotationX(float degrees) {
    m_rotationX = degrees;
    markTransformDirty();
}

void Node::setRotationY(float degrees) {
    m_rotationY = degrees;
    markTransformDirty();
}

float Node::getRotation() const {
    return m_rotationX;
}

const AffineTransform& Node::getNodeToParentTransform() const {
    // Setters only mark the transform, so several changes in a row cost one computation here. It
    // works in double and rounds to float at the end.
    if (m_transformDirty) {
        double sx = 0, cx = 1, sy = 0, cy = 1;
        sinCosDegrees(m_rotationX, sx, cx);
        sinCosDegrees(m_rotationY, sy, cy);
        // Clockwise: the x axis goes to (cos, -sin), the y axis to (sin, cos).
        const double a = cx * m_scaleX;
        // At 90 degrees and scale 1, a = 0, b = -1, c = 1 and d = 0: the point (10, 0) goes to (0,
        // -10), a clockwise turn with y pointing up.
        const double b = -sx * m_scaleX;
        const double c = sy * m_scaleY;
        const double d = cy * m_scaleY;
        const Vec2 anchor = getAnchorPointInPoints();
        // The position names where the anchor lands, so the scaled and turned anchor is taken off.
        // Size 100 x 50, anchor (0.5, 0.5), position (200, 100) and scale 2 give tx = 200 - 2 * 50
        // = 100 and ty = 100 - 2 * 25 = 50.
        double tx = m_position.x - (a * anchor.x + c * anchor.y);
        double ty = m_position.y - (b * anchor.x + d * anchor.y);
        // Adding the unscaled anchor makes the position name the corner at scale 1 while the
        // anchor stays the pivot. The example above then has tx = 150, and 200 at scale 1.
        if (m_ignoreAnchor) {
            tx += anchor.x;
            ty += anchor.y;
        }
        m_transform.a = float(a);
        m_transform.b = float(b);
        m_transform.c = float(c);
        m_transform.d = float(d);
        m_transform.tx = float(tx);
        m_transform.ty = float(ty);
        m_transformDirty = false;
    }
    return m_transform;
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const {
    // The recursion refreshes the ancestors first and leaves their results cached, so siblings
    // asked later in the same generation reuse them.
    if (m_worldGeneration != s_geometryGeneration) {
        m_world = m_parent ? m_parent->getNodeToWorldTransform().concat(getNodeToParentTransform())
                           : getNodeToParentTransform();
        m_worldGeneration = s_geometryGeneration;
    }
    return m_world;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Rect Node::getBoundingBox() const {
    // In the parent's coordinates and from this node's content size alone; children reaching
    // beyond it do not count.
    return getNodeToParentTransform().applyRect(Rect(Vec2(), m_contentSize));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measures from the anchor instead of the lower-left corner: with the anchor at (50, 25), the
    // node point (60, 25) becomes (10, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

// ---- Colour and opacity ---------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    uint8_t parentOpacity = 255;
    // A parent that does not cascade counts as opaque, even when it is dimmed itself.
    if (m_parent && m_parent->m_cascadeOpacity) {
        parentOpacity = m_parent->m_displayedOpacity;
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::setCascadeOpacityEnabled(bool on) {
    m_cascadeOpacity = on;
    // This node's own displayed opacity is unaffected; the switch decides only what its children
    // are multiplied by.
    const uint8_t pass = on ? m_displayedOpacity : 255;
    for (Node* child : m_children) {
        child->updateDisplayedOpacity(pass);
    }
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Scaled so that 255 changes nothing, and truncated: opacity 200 under a parent value of 128
    // gives 25600 / 255 = 100.
    m_displayedOpacity = uint8_t(unsigned(m_opacity) * parentOpacity / 255u);
    const uint8_t pass = m_cascadeOpacity ? m_displayedOpacity : 255;
    for (Node* child : m_children) {
        child->updateDisplayedOpacity(pass);
    }
}

// ---- Actions ------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        ENG_LOGE("node", "runAction: null action");
        return nullptr;
    }
    // Off stage the action is added paused and waits for onEnter to resume it. The scheduling
    // calls below pass the same flag for timers.
    Director::shared().getActionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() {
    Director::shared().getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action) {
        Director::shared().getActionManager()->removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    Director::shared().getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::shared().getActionManager()->getActionByTag(tag, const_cast<Node*>(this));
}

size_t Node::getNumberOfRunningActions() const {
    return Director::shared().getActionManager()->getNumberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// ---- Timers -------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    Director::shared().getScheduler()->scheduleUpdate(this, static_cast<ScheduleSelector>(&Node::update),
                                                      priority, !m_running);
}

void Node::unscheduleUpdate() {
    Director::shared().getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(ScheduleSelector selector, float interval) {
    schedule(selector, interval, Scheduler::kRepeatForever, 0.f);
}

void Node::schedule(ScheduleSelector selector, float interval, unsigned repeat, float delay) {
    Director::shared().getScheduler()->schedule(selector, this, interval, repeat, delay, !m_running);
}

void Node::scheduleOnce(ScheduleSelector selector, float delay) {
    Director::shared().getScheduler()->scheduleOnce(selector, this, delay, !m_running);
}

void Node::unschedule(ScheduleSelector selector) {
    Director::shared().getScheduler()->unschedule(selector, this);
}

void Node::unscheduleAllSelectors() {
    Director::shared().getScheduler()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(ScheduleSelector selector) const {
    return Director::shared().getScheduler()->isScheduled(selector, const_cast<Node*>(this));
}

void Node::pauseSchedulerAndActions() {
    Director& director = Director::shared();
    director.getScheduler()->pauseTarget(this);
    director.getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    // onEnter comes through here without asking who paused the node, so a pause made by hand is
    // lifted on the next entry.
    Director& director = Director::shared();
    director.getScheduler()->resumeTarget(this);
    director.getActionManager()->resumeTarget(this);
}

// ---- Drawing --------------------------------------------------------------------

void Node::visit(DrawContext& ctx, const AffineTransform& parentWorld) {
    // Children are reached only from here, so the whole subtree is hidden. Timers and actions are
    // not affected.
    if (!m_visible) {
        return;
    }
    const AffineTransform world = parentWorld.concat(getNodeToParentTransform());
    // The sorted list puts the negative z orders in front: children at -1, 0 and 2 are drawn as
    // -1, this node, 0, 2. There is no snapshot here, so a draw that removed a child could make
    // the walk skip another.
    size_t i = 0;
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) {
        m_children[i]->visit(ctx, world);
    }
    draw(ctx, world);
    for (; i < m_children.size(); ++i) {
        m_children[i]->visit(ctx, world);
    }
}

void Node::drawTexturePiece(DrawContext& ctx, const AffineTransform& world, const Texture* texture,
                            const Rect& source, const Size& size, const Vec2& origin) const {
    AffineTransform offset = AffineTransform::identity();
    offset.tx = origin.x;
    offset.ty = origin.y;
    TextureQuad quad;
    quad.texture = texture;
    quad.source = source;
    quad.size = size;
    // The shift sits inside the world transform, so origin is in the node's own units and is
    // scaled and turned with it.
    quad.world = world.concat(offset);
    quad.tint = getColor();
    quad.opacity = getDisplayedOpacity();
    ctx.drawTexture(quad);
}

}  // namespace eng
