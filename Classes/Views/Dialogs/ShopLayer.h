// CShopLayer: the shop that sells score for money, opened for a pay type.
// Its products come from the pay service (or, when that fails, the built-in
// list) and stay in the client state for later openings; CShopListView shows
// them three a page and pays for a tapped product on the road the channel
// chooses (the web pay page, or an order paid through the app's side).
#pragma once

#include "Views/Dialogs/DialogFrame.h"
#include "Views/Dialogs/PagedStrip.h"

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng
class CLobbyScene;
class CShopLayer;

class CShopListView : public CPagedStrip {
public:
    static CShopListView* create(int count, CShopLayer* owner);
    using eng::Layer::init;
    bool init(int count, CShopLayer* owner);

    eng::Sprite* getSpriteByLevel(int index) override;
    void OnClickItemID(int index) override;
    void onHttpRequestShopOrderNumber(int displayIndex, int cardType);

    int getLastTapped() const { return m_nTapped; }

private:
    int m_nTapped = -1;
    CShopLayer* m_pOwner = nullptr;  // the dialog that holds the strip
};

class CShopLayer : public CStripDialog {
public:
    static constexpr float kFetchedStripY = 0.f;
    static constexpr float kBuiltInStripY = 82.f;

    static CShopLayer* create(int payTypeId);
    // The shop over the lobby at the table's place, for a pay type.
    static bool OpenOnLobby(CLobbyScene& lobby, int payTypeId);
    static void Register();

    using eng::Layer::init;
    bool init(int payTypeId);

    void onClickClose() override;
    void onClickRecord() {}
    void OnClickShopItem(int index);
    void onHttpRequestShopList();
    void onHttpRequestCompletedShopList(eng::HttpClient* client, eng::HttpResponse* response);
    void LoadShopListFromLocal();

    void onEnterTransitionDidFinish() override;

    CShopListView* getListView() const { return static_cast<CShopListView*>(getStrip()); }
    int getPayTypeId() const { return m_nPayTypeId; }

    CShopLayer() = default;

private:
    // The product rows into the client state, then the strip at `y`.
    void takeProducts(const payrules::ProductReply& reply, float y);
    void buildStrip(float y);

    int m_nPayTypeId = 0;
};
