// The lobby's two gift dialogs. CPayGiftLayer offers the gift pack, bought
// on the shop's order road. CGetPayGiftLayer shows how many daily gifts are
// left and claims one over the tool channel; closing it (by its button or
// after a claim) moves the lobby on to its adverts. Both take the remote's
// keys: the daily gift's close and claim buttons are focus cells too.
#pragma once

#include "Views/Dialogs/DialogFrame.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"

namespace eng {
class CharMapLabel;
class Sprite;
}  // namespace eng

class CPayGiftLayer : public CDialogFrame {
public:
    static CPayGiftLayer* create() { return eng::makeAutoreleased<CPayGiftLayer>(); }
    static void Register();
    bool init() override;

    void onClickPay();
    void onHttpRequestShopOrderNumber(int displayIndex, int cardType);
    void TVkeyArrowClicked(int code) override;

    SpriteButton* getBuyButton() const { return m_pBuyButton; }

    CPayGiftLayer() = default;

private:
    SpriteButton* m_pBuyButton = nullptr;
};

class CGetPayGiftLayer : public CDialogFrame, public CToolReplyListener {
public:
    static constexpr int TAG_CLAIM_BUTTON = 2;

    static CGetPayGiftLayer* create() { return eng::makeAutoreleased<CGetPayGiftLayer>(); }
    static void Register();
    bool init() override;

    void onClickGet();
    // Closes and lets the lobby go on to its adverts.
    void onClickClose() override;

    eng::CharMapLabel* getCountLabel() const { return m_pCountLabel; }
    SpriteButton* getClaimButton() const { return m_pClaimButton; }

    CGetPayGiftLayer() = default;

private:
    eng::CharMapLabel* m_pCountLabel = nullptr;
    SpriteButton* m_pClaimButton = nullptr;
};
