/*
 * Builds the level-up box and opens it over the controls. COperateUILayer::onShowLeveUpSuccess
 * creates the box, fills in its numbers and then adds it as a child. init sets up the frame first,
 * since the pictures, digit labels and OK button are hung on its panel or on a plate inside it.
 * Digit labels start at "0" and get their values from UpdateNum, which passes over a label whose
 * picture could not be loaded.
 */
#include "Game/UpDengji.h"

#include "Game/GameArt.h"
#include "Game/OperateUILayer.h"
#include "engine/base/Log.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"
#include "engine/widgets/ParticleSystem.h"

namespace {

constexpr const char* kTag = "UpDengji";
constexpr const char* kFramePicture = "image/teshuwanfa/023.png";
constexpr const char* kInnerPicture = "image/UpCannonLv/D.png";
constexpr const char* kParticles = "effects/qiudou.plist";
constexpr float kInnerWidth = 532.f;
constexpr float kInnerHeight = 190.f;
constexpr float kPlateCaptionScale = 0.85f;

// A digit picture with the width and height of one character cell.
struct Digits {
    const char* picture;
    int w, h;
};
constexpr Digits kLevelDigits{"image/UpCannonLv/ZTSZ.png", 19, 28};
constexpr Digits kSecondDigits{"image/UpCannonLv/YDJJSZ.png", 16, 24};
constexpr Digits kThirdDigits{"image/UpCannonLv/szx.png", 11, 17};

// Returns null when the digit picture is missing, and callers store that as it is. The centred
// anchor makes a longer number grow evenly to both sides of the given point.
eng::CharMapLabel* AddDigits(eng::Node* parent, const Digits& d, eng::Vec2 at) {
    eng::CharMapLabel* label = eng::CharMapLabel::create("0", d.picture, d.w, d.h, U'0');
    if (label == nullptr) {
        ENG_LOGW(kTag, "digits %s missing", d.picture);
        return nullptr;
    }
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setPosition(at);
    parent->addChild(label, 2);
    return label;
}

}  // namespace

UpDengji* UpDengji::create() {
    return eng::makeAutoreleased<UpDengji>();
}

bool UpDengji::init() {
    DialogFrameStyle style = DialogFrameStyle::WithoutClose({0, 0});
    style.panelSize = eng::Size(kFrameWidth, kFrameHeight);
    style.panelSkin.picture = kFramePicture;  // the lobby panel's cut
    if (!initFrame(style)) {
        return false;
    }
    m_pFrame = getPanel();
    const float w = kFrameWidth;
    const float h = kFrameHeight;
    // The stretchable centre starts at (30, 20) and is 17 by 4, so in the 77 by 54 picture 30
    // columns on either side, 20 rows on one edge and 30 on the other keep their size while the
    // rest fills 532 by 190.
    if (eng::NineSlice* inner =
            eng::NineSlice::create(kInnerPicture, eng::Rect(0, 0, 77, 54), eng::Rect(30, 20, 17, 4))) {
        inner->setPreferredSize(eng::Size(kInnerWidth, kInnerHeight));
        inner->setPosition(eng::Vec2(w / 2, h / 2 + 51));
        m_pFrame->addChild(inner);
    }
    eng::Sprite* plate = AddPicture(m_pFrame, "image/UpCannonLv/JPD.png", eng::Vec2(w / 2, h / 2 + 51));
    AddPicture(m_pFrame, "image/UpCannonLv/BTWZ.png", eng::Vec2(w / 2, h / 2 + 182));
    // Positions in here count from the plate's own size, not the frame's. Without the plate
    // m_pSecond stays null.
    if (plate != nullptr) {
        const eng::Size ps = plate->getContentSize();
        AddPicture(plate, "image/UpCannonLv/YD.png", eng::Vec2(ps.width / 2, ps.height / 2 + 23));
        AddPicture(plate, "image/UpCannonLv/YDWZ.png", eng::Vec2(ps.width / 2, ps.height / 2 - 62), 1,
                   kPlateCaptionScale);
        m_pSecond = AddDigits(plate, kSecondDigits, eng::Vec2(ps.width / 2, ps.height / 2 - 36));
    }
    AddPicture(m_pFrame, "image/UpCannonLv/XYJJL.png", eng::Vec2(w / 2 - 176, h / 2 - 61));
    AddPicture(m_pFrame, "image/UpCannonLv/YD.png", eng::Vec2(w / 2, h / 2 - 87));
    m_pOk = AddButton(m_pFrame, "image/UI/btOk.png", eng::Vec2(w / 2, h / 2 - 178),
                      BUTTON_CLICK(UpDengji::onClickClose), 0, 0);
    m_pLevel = AddDigits(m_pFrame, kLevelDigits, eng::Vec2(w / 2, h / 2 + 182));
    m_pThird = AddDigits(m_pFrame, kThirdDigits, eng::Vec2(w / 2, h / 2 - 127));
    if (eng::ParticleSystem* particles = eng::ParticleSystem::create(kParticles)) {
        particles->setPosition(eng::Vec2(w / 2, h / 2));
        m_pFrame->addChild(particles, 3);
    }
    return true;
}

// The values arrive as level and award1 to award4, so c is award2 and e is award4: a call with 5,
// 10, 20, 30, 40 shows 5, 20 and 40.
void UpDengji::UpdateNum(int64_t a, int64_t /*b*/, int64_t c, int64_t /*d*/, int64_t e) {
    const struct {
        eng::CharMapLabel* label;
        int64_t value;
    } rows[] = {{m_pLevel, a}, {m_pSecond, c}, {m_pThird, e}};
    for (const auto& row : rows) {
        if (row.label != nullptr) {
            // The cast makes the argument match %lld whatever type stands behind int64_t on the
            // platform.
            row.label->setString(gameart::Format("%lld", static_cast<long long>(row.value)));
        }
    }
}

void UpDengji::onClickClose() {
    CloseDialog();
}

// The controls host the box; each level-up opens one.
void COperateUILayer::onShowLeveUpSuccess(uint32_t level, uint32_t award1, uint32_t award2, uint32_t award3,
                                          uint32_t award4) {
    // The numbers are set before the box joins the tree, so the starting zeros are not drawn. If
    // the box can't be built, nothing is shown.
    if (UpDengji* box = UpDengji::create()) {
        box->UpdateNum(level, award1, award2, award3, award4);
        addChild(box, kLevelUpZ, kLevelUpTag);
    }
}
