/*
 * Finds which tappable card a touch belongs to. The dispatcher asks each registered target whether
 * it was hit, lets the hits compete in pairs through getPriorityTouch, and passes the winner, or
 * null, to the list's touchEventAction. A target's hit area comes from its display sprite, so a
 * target without one cannot be hit. When the list is itself a scene node, the comparison of two
 * targets climbs their parents only as far as that node.
 */
#include "Widgets/GameTouch.h"

#include <algorithm>

#include "Widgets/UiKitDefs.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace {

constexpr const char* kTag = "GameTouch";

// A child's rank in its parent's drawing order.
long indexInParent(const eng::Node* child) {
    const eng::Node* parent = child->getParent();
    if (!parent) {
        return -1;
    }
    const auto& children = parent->getChildren();
    const auto it = std::find(children.begin(), children.end(), child);
    return it == children.end() ? -1 : static_cast<long>(it - children.begin());
}

}  // namespace

// ---- GameTouch --------------------------------------------------------------

GameTouch::GameTouch() {
    ENG_LOGD(kTag, "GameTouch()");
}

GameTouch::~GameTouch() {
    ENG_LOGD(kTag, "GameTouch().~()");
}

GameTouch* GameTouch::create() {
    return eng::makeAutoreleased<GameTouch>();
}

bool GameTouch::init() {
    m_nEventId = 0;
    return eng::Node::init();
}

void GameTouch::setDisplay(eng::Sprite* sprite) {
    removeChildByTag(uikit::kGameTouchDisplayTag);
    if (sprite) {
        addChild(sprite, 0, uikit::kGameTouchDisplayTag);
    }
}

eng::Sprite* GameTouch::getDisplay() const {
    return dynamic_cast<eng::Sprite*>(getChildByTag(uikit::kGameTouchDisplayTag));
}

bool GameTouch::containsCCTouchPoint(const eng::Touch* touch) const {
    const eng::Sprite* display = getDisplay();
    if (!display || !touch) {
        return false;
    }
    const eng::Texture* texture = display->getTexture();
    const eng::Size size = texture ? texture->getContentSize() : display->getContentSize();
    const eng::Vec2 point = display->convertTouchToNodeSpaceAR(touch);
    // The point is measured from the anchor: for a 100 x 60 texture, x from -50 to 50 and y from
    // -30 to 30 count as a hit.
    const eng::Rect area(-size.width / 2.f, -size.height / 2.f, size.width, size.height);
    return area.containsPoint(point);
}

bool GameTouch::selfCheck(const eng::Touch* touch, eng::Node* /*listNode*/) const {
    return containsCCTouchPoint(touch) && isRunning() && isVisible();
}

bool GameTouch::isParentAllVisible(eng::Node* listNode) const {
    for (const eng::Node* node = getParent(); node; node = node->getParent()) {
        // Tested before visibility, so the list node's own flag does not matter. Without the list
        // node among the parents the result is false.
        if (node == listNode) {
            return true;
        }
        if (!node->isVisible()) {
            return false;
        }
    }
    return false;
}

// ---- GameTouchEvent ---------------------------------------------------------

GameTouchEvent::GameTouchEvent() {
    ENG_LOGD(kTag, "GameTouchEvent()");
}

GameTouchEvent::~GameTouchEvent() {
    ENG_LOGD(kTag, "GameTouchEvent().~()");
}

eng::Node* GameTouchEvent::listNode() const {
    // The two bases are unrelated, so only a dynamic_cast can get from one to the other; it gives
    // null when the object is not a node.
    return dynamic_cast<eng::Node*>(const_cast<GameTouchEvent*>(this));
}

void GameTouchEvent::addGameTouch(GameTouch* target, int id) {
    if (!target) {
        return;
    }
    target->setEventId(id);
    m_targets.emplace_back(target);
}

void GameTouchEvent::removeGameTouch(GameTouch* target) {
    // Drops every entry for the target, as addGameTouch does not look for duplicates.
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(),
                                   [target](const eng::Retained<GameTouch>& t) { return t.get() == target; }),
                    m_targets.end());
}

bool GameTouchEvent::sendTouchMessage(const eng::Touch* touch, int type) {
    eng::Node* list = listNode();
    // A copy: the list may change its targets inside its handler.
    const std::vector<eng::Retained<GameTouch>> targets = m_targets;
    GameTouch* winner = nullptr;
    for (const auto& target : targets) {
        if (!target->selfCheck(touch, list)) {
            continue;
        }
        winner = winner ? getPriorityTouch(winner, target.get()) : target.get();
    }
    touchEventAction(winner, type);
    return true;
}

GameTouch* GameTouchEvent::getPriorityTouch(GameTouch* first, GameTouch* second) const {
    const eng::Node* list = listNode();
    // The first target and its ancestors below the list node.
    std::vector<const eng::Node*> firstChain;
    for (const eng::Node* node = first; node && node != list; node = node->getParent()) {
        firstChain.push_back(node);
    }
    const eng::Node* branch = second;
    for (const eng::Node* node = second->getParent(); node && node != list; node = node->getParent()) {
        const auto it = std::find(firstChain.begin(), firstChain.end(), node);
        if (it != firstChain.end()) {
            if (it == firstChain.begin()) {
                return second;  // the second lies inside the first
            }
            // The chain runs upwards from first, so the entry before the shared ancestor is its
            // child on first's side. It exists, as the case of the chain's start has returned
            // already.
            const eng::Node* firstBranch = *(it - 1);
            // These two siblings decide, not the targets' own z orders: with second's branch at 2
            // and first's at 1, second wins.
            if (branch->getLocalZOrder() > firstBranch->getLocalZOrder()) {
                return second;
            }
            if (branch->getLocalZOrder() == firstBranch->getLocalZOrder() &&
                indexInParent(branch) >= indexInParent(firstBranch)) {
                return second;
            }
            return first;
        }
        // Stays one step behind node, so it is the child of the next parent tested.
        branch = node;
    }
    return first;
}
