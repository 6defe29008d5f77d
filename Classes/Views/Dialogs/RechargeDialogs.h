// Two pay-service dialogs no live control opens: ChargeCheck, the player's
// last recharges (beans, amount, date) in a table, opened by the help hub's
// second entry; and firstCz, the first-recharge offer, whose button orders
// and pays the gift once the pay service says the player never recharged,
// and whose closing leaves the shop (or the pay-type choice) behind it.
#pragma once

#include "Views/Dialogs/DialogFrame.h"
#include "engine/widgets/TableView.h"

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng

class ChargeCheck : public CDialogFrame, public eng::TableViewDataSource {
public:
    static constexpr float kFrameWidth = 611.f;
    static constexpr float kFrameHeight = 412.f;
    static constexpr float kCellWidth = 970.f;
    static constexpr float kCellHeight = 37.f;
    static constexpr float kTableHeight = 245.f;

    static ChargeCheck* create();
    static void Register();
    bool init() override;

    void LoadSources();
    void onHttpRequestPayRecord();
    void onHttpRequestCompletedPayRecord(eng::HttpClient* client, eng::HttpResponse* response);

    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableCell* tableCellAtIndex(eng::TableView* table, unsigned index) override;

    eng::TableView* getTableView() const { return m_pTableView; }

    ChargeCheck() = default;

private:
    eng::TableView* m_pTableView = nullptr;
};

class firstCz : public CDialogFrame {
public:
    // The pay dialog that closing leaves behind stands at this z order.
    static constexpr int kPayDialogZOrder = 10;
    static firstCz* create();
    static void Register();
    bool init() override;

    void LoadSources();
    void onClickFirstC();
    void onRequestFirstRecharge();
    void onHttpRequestFirstCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    void onHttpRequestShopOrderNumber();
    void onClickClose() override;

    firstCz() = default;
};
