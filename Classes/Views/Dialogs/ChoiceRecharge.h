// ChoiceRecharge: the ways to pay, fetched from the pay service and shown
// four a page in ChargeListView (touch only, no page balls). Tapping the
// card at position i opens the shop for pay type i + 1 over the lobby; the
// choice stays open under the shop.
#pragma once

#include "Views/Dialogs/PagedStrip.h"

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng

class ChargeListView : public CPagedStrip {
public:
    static ChargeListView* create(int count) { return eng::makeAutoreleased<ChargeListView>(count); }
    using eng::Layer::init;
    bool init(int count) { return initStrip(payrules::PAY_TYPE_STRIP, count); }

    eng::Sprite* getSpriteByLevel(int index) override;
    void OnClickItemID(int index) override;
    // The pay type the card at `index` opens the shop with.
    static int PayTypeOf(int index) { return index + 1; }

    ChargeListView() = default;
};

class ChoiceRecharge : public CStripDialog {
public:
    static ChoiceRecharge* create() { return eng::makeAutoreleased<ChoiceRecharge>(); }
    static void Register();
    bool init() override;

    void onHttpRequestPayType();
    void onHttpRequestCompletedPayType(eng::HttpClient* client, eng::HttpResponse* response);
    void onClickRecord() {}

    ChargeListView* getListView() const { return static_cast<ChargeListView*>(getStrip()); }

    ChoiceRecharge() = default;
};
