/*
 * Looks through the notification node's direct children for a visible one with the chat panel's
 * tag; the host's own visibility is not tested.
 */
#include "Widgets/ChatPanelCheck.h"

#include "Widgets/UiKitDefs.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"

bool IsChatPanelShowing() {
    const eng::Node* host = eng::Director::shared().getNotificationNode();
    if (!host) {
        return false;
    }
    for (const eng::Node* child : host->getChildren()) {
        if (child->getTag() == uikit::kChatPanelTag && child->isVisible()) {
            return true;
        }
    }
    return false;
}
