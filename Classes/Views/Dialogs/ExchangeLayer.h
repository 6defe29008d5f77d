// The prize exchange: DuihuanLayer shows the tool server's goods in a paged
// strip (DuihuanListView) and a marquee of recent exchanges from the user
// service. Goods for score are exchanged after a yes/no box; goods sent to a
// phone go through the phone-number dialog duihuanqueren. Both end in the
// lobby's exchange request, whose reply closes the phone dialog.
#pragma once

#include "Views/Dialogs/DialogFrame.h"
#include "Views/Dialogs/ExchangeRules.h"
#include "Views/Dialogs/PagedStrip.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"
#include "engine/widgets/EditBox.h"

namespace eng {
class HttpClient;
class HttpResponse;
class Label;
class LayerColor;
}  // namespace eng
class DuihuanLayer;

class DuihuanListView : public CPagedStrip {
public:
    static DuihuanListView* create(int count, DuihuanLayer* owner);
    using eng::Layer::init;
    bool init(int count, DuihuanLayer* owner);

    eng::Sprite* getSpriteByLevel(int index) override;
    void OnClickItemID(int index) override;

private:
    DuihuanLayer* m_pOwner = nullptr;  // the dialog that holds the strip
};

class duihuanqueren : public CDialogFrame, public eng::EditBoxDelegate {
public:
    static duihuanqueren* create(int goodsId) { return eng::makeAutoreleased<duihuanqueren>(goodsId); }
    using eng::Layer::init;
    bool init(int goodsId);

    void onClicktijiao();
    void onEditBoxFocus();
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    eng::EditBox* getPhoneBox() const { return m_pPhoneBox; }
    int getGoodsId() const { return m_nGoodsId; }

    duihuanqueren() = default;

private:
    eng::EditBox* m_pPhoneBox = nullptr;
    int m_nGoodsId = 0;
};

class DuihuanLayer : public CStripDialog, public CToolReplyListener {
public:
    static constexpr int TAG_PHONE_DIALOG = 10;
    static constexpr int TAG_CONFIRM_BOX = 11;
    static constexpr float kStripY = 82.f;

    static DuihuanLayer* create() { return eng::makeAutoreleased<DuihuanLayer>(); }
    static void Register();
    bool init() override;

    // Tool replies.
    void onReloadData() override;
    void ClearWnd() override;
    void onClickClose() override { CloseDialog(); }

    void duihuanGoodId(int goodsId);
    void onRequestExchange(int goodsId, const char* phone);
    void onRequestExchangeScore(int goodsId);
    void ShowMessageBox(const char* text);
    void ModalDialogbuttonCallback(eng::Node* button);
    void onLoadDuiHuanRecord();
    void onHttpRequestCompletedRecordList(eng::HttpClient* client, eng::HttpResponse* response);
    void onUpdateRecord();
    void RollText(float dt);
    void OnClickShopItem(int index);
    void onClickRecord() {}

    void onEnterTransitionDidFinish() override;

    DuihuanListView* getListView() const { return static_cast<DuihuanListView*>(getStrip()); }
    int getChosenGoodsId() const { return m_nGoodsId; }
    eng::Label* getMarquee() const { return m_pRollLabel; }
    eng::Node* getMarqueeBand() const { return m_pRollBand; }
    const exchangerules::Records& getRecords() const { return m_records; }

    DuihuanLayer() = default;

private:
    int m_nGoodsId = -1;
    exchangerules::Records m_records{};
    eng::Label* m_pRollLabel = nullptr;
    eng::Node* m_pRollBand = nullptr;
    bool m_bRolling = false;
};
