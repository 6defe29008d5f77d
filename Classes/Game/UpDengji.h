// UpDengji: the level-up box over the in-game controls: the new level, two
// of the award figures, a burst of particles and an OK button that closes
// it. Modal: while it stands nothing below it can be touched, and it takes
// the remote's keys (its OK button is the one focus cell).
#pragma once

#include <cstdint>

#include "Views/Dialogs/DialogFrame.h"

namespace eng {
class CharMapLabel;
class NineSlice;
}  // namespace eng

class UpDengji : public CDialogFrame {
public:
    static constexpr float kFrameWidth = 586.f;
    static constexpr float kFrameHeight = 462.f;

    static UpDengji* create();
    bool init() override;

    // Shows a as the level, c and e as the award figures (b and d are not shown).
    void UpdateNum(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e);
    void onClickClose() override;

    eng::NineSlice* GetFrame() const { return m_pFrame; }
    eng::CharMapLabel* GetLevelLabel() const { return m_pLevel; }
    eng::CharMapLabel* GetSecondLabel() const { return m_pSecond; }
    eng::CharMapLabel* GetThirdLabel() const { return m_pThird; }
    SpriteButton* GetOkButton() const { return m_pOk; }

    UpDengji() = default;

private:
    eng::NineSlice* m_pFrame = nullptr;
    eng::CharMapLabel* m_pLevel = nullptr;
    eng::CharMapLabel* m_pSecond = nullptr;
    eng::CharMapLabel* m_pThird = nullptr;
    SpriteButton* m_pOk = nullptr;
};
