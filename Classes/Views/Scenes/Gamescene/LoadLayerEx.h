// CLoadLayerEx: the full-screen layer the room shows first. It loads the
// game's pictures into the texture cache in the background behind a progress
// bar, a caption and a random playing tip; when every picture has called back
// (a picture that fails counts too) it asks the room to connect and removes
// itself. Its close button abandons the room. Callbacks that come after the
// layer was closed or finished do nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Layer.h"

namespace eng {
class Label;
class Texture;
}  // namespace eng

namespace loadrules {
inline constexpr int kTipCount = 10;
// The tips, UTF-8.
extern const char* const kTips[kTipCount];
// Every picture the layer loads, in order.
const std::vector<std::string>& PictureList();
// Percent of `loaded` out of `total`, capped at 100 (0 without a total).
float Percent(int loaded, int total);
// The marker's x offset from the bar's centre at a percentage (scale s).
float MarkerOffset(float percent, float scale);
}  // namespace loadrules

class CLoadLayerEx : public eng::Layer {
public:
    static constexpr int TAG_BAR = 3;
    static constexpr int TAG_MARKER = 4;

    static CLoadLayerEx* create();
    bool init() override;

    void overLoadingCallBack(eng::Texture* texture);
    void onUpdateLoadingBar(float dt);
    void onClickClose();
    void rollText(float) {}

    int GetLoadedCount() const { return m_nLoadedCount; }
    int GetTotalCount() const { return m_nTotalCount; }
    int GetTipIndex() const { return m_nTipIndex; }
    bool IsFinished() const { return m_bFinished; }

    CLoadLayerEx() = default;

private:
    int m_nLoadedCount = 0;
    int m_nTotalCount = 0;
    eng::Label* m_pTipLabel = nullptr;
    int m_nTipIndex = 0;
    // Closed or complete: later callbacks are not counted.
    bool m_bFinished = false;
};
