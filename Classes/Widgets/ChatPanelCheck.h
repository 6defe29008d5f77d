// Whether the chat panel floats over the running scene: the Director's
// notification node (the chat host) has a visible child with tag 10. No chat
// host means no chat panel.
#pragma once

bool IsChatPanelShowing();
