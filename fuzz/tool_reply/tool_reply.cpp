// Arbitrary tool-server replies through the lobby's reply handling, as one
// connection would bring them: the input is a run of replies, each two bytes
// of sub command and two of payload length (low bytes first) and then the
// payload; a last reply shorter than its length takes what is left. Every
// input starts from the same client state, so a finding replays on its own;
// the host checks that the handling never asks for anything odd. Sub 311 is
// the room's in-game bank result, read by the in-game controls' handling.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Common/GlobalUnits.h"
#include "Views/Dialogs/AccountRules.h"
#include "Views/Dialogs/DialogRules.h"
#include "Views/Dialogs/GameBank.h"
#include "Views/Dialogs/ServiceRules.h"
#include "Views/Dialogs/SignInWheelRules.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"
#include "engine/base/Log.h"
#include "engine/services/Settings.h"
#include "engine/text/Utf8.h"

namespace {

// The waiting dialogs: every record they are handed goes through the rules
// the real dialogs read it with (the wheel's winners text, prize and tiles,
// the account centre's figures), which must hold their bounds.
class Dialog : public CToolReplyListener {
public:
    void AddLotteryArrayInfo(const CMD_GP_RequestPCLotteryRecord* row) override {
        Touch(row, sizeof(*row));
        if (row->dwFirst != 0 || m_winners.size() > 32) {
            m_winners.clear();
        }
        m_winners.push_back(wheelrules::WinnerOf(*row));
    }
    void onUpdateLotteryTime(int, bool) override {
        const wheelrules::WinnersText text = wheelrules::BuildWinnersText(m_winners);
        size_t start = 0;
        for (size_t end = text.text.find('\n'); end != std::string::npos; end = text.text.find('\n', start)) {
            if (end - start + 1 > wheelrules::kLineLimit) {
                abort();
            }
            start = end + 1;
        }
        if (start != text.text.size() || text.overflow < 0 || !ValidUtf8(text.text)) {
            abort();
        }
        wheelrules::Marquee marquee;
        marquee.Reset(text.overflow);
        for (int i = 0; i < 8; ++i) {
            marquee.Tick(m_winners.size());
        }
    }
    void onStartRollLottery(const CMD_GP_RequestDaZhuanPanInfo* r) override {
        Touch(r, sizeof(*r));
        const float angle = wheelrules::StopAngleOf(r->nPrizeType);
        const long amount = wheelrules::PrizeAmount(r->lAmount1, r->lAmount2);
        if (angle < wheelrules::kFullTurnsDegrees || angle >= wheelrules::kFullTurnsDegrees + 360.f ||
            (wheelrules::ShowsAmount(r->nPrizeType, amount) && amount < 1)) {
            abort();
        }
    }
    void onShowBatchResult(const CMD_GP_RequestLotteryBatchInfo* r) override {
        Touch(r, sizeof(*r));
        for (int i = 0; i < 10; ++i) {
            const std::string name = ToolWireText(r->szPrizeName[i], sizeof(r->szPrizeName[i]));
            if (wheelrules::LookOf(r->nPrizeType[i]).tilePicture == nullptr || !ValidUtf8(name)) {
                abort();
            }
        }
    }
    void onUpdateUserInfo() override {
        const float progress =
            accountrules::LevelProgress(g_GlobalUnits.m_llCurExperience, g_GlobalUnits.m_llNextExperience);
        if (!(progress >= 0.f && progress <= 100.f) ||
            accountrules::FacePicture(g_GlobalUnits.m_wFaceID).empty()) {
            abort();
        }
        (void)accountrules::GenderText(g_GlobalUnits.m_cbGender);
    }
    void onLotterySpinResult(const CMD_GT_LotterySpinResult* r) override {
        Touch(r, sizeof(*r));
        // The turntable's text and its landing sector.
        if (ToolWireText(r->szText, sizeof(r->szText)).size() > 192 ||
            dialogrules::TurntableRing(r->nRing) > 1) {
            abort();
        }
    }

    // The message box reads every kept message at the end of the stream.
    void onLoadFinish() override {
        const CCloudMsgArray& messages = g_GlobalUnits.m_CloudMsgArray;
        for (int i = 0; i < messages.GetCount(); ++i) {
            const CMD_GP_RequestCouldMsgResult& m = messages.GetAt(i);
            if (std::memchr(m.szTitle, '\0', sizeof(m.szTitle)) == nullptr ||
                std::memchr(m.szContent, '\0', sizeof(m.szContent)) == nullptr) {
                abort();  // the texts end inside their fields
            }
            const std::string text = ToolWireText(m.szTitle, sizeof(m.szTitle)) +
                                     ToolWireText(m.szContent, sizeof(m.szContent)) +
                                     servicerules::MessageDate(m);
            Touch(text.data(), text.size());
        }
    }

private:
    static bool ValidUtf8(const std::string& text) {
        return eng::text::decodeUtf8(text).find(U'\uFFFD') == std::u32string::npos;
    }
    void Touch(const void* record, size_t size) {
        if (record == nullptr) {
            abort();
        }
        const auto* bytes = static_cast<const uint8_t*>(record);
        for (size_t i = 0; i < size; ++i) {
            m_sum = uint8_t(m_sum + bytes[i]);
        }
    }
    uint8_t m_sum = 0;
    std::vector<wheelrules::Winner> m_winners;
};

class Host : public CToolChannelHost {
public:
    void ClearNoticeLayer() override {}
    void DestroyToolSocket(bool) override {}
    void ShowToolToast(const std::string& text) override {
        // Texts come from fixed fields: never longer than the widest one
        // (256 GB2312 bytes become at most 384 UTF-8 bytes).
        if (text.size() > 1024) {
            abort();
        }
    }
    void onUpdateUserInfo() override {}
    CToolReplyListener* FindToolDialog(int, bool) override { return &m_dialog; }
    void OpenToolBankDialog() override {}
    void OpenPayTypeDialog() override {}
    void OpenWebPage(const std::string& url) override {
        if (url.empty()) {
            abort();
        }
    }
    void StoreLotteryData(const CMD_GT_LotteryDataResult& block) override {
        for (int k = 0; k < 12; ++k) {
            dialogrules::RingLabelText(k % 6, block.nRingValue[k]);
        }
    }
    // The calendar's reading of a block: a refused month draws nothing, an
    // accepted one puts every day on a cell of the grid.
    void StoreMonthSign(const CMD_GT_MonthSignResult& block) override {
        dialogrules::ComputeTiers(block, 0);
        if (!dialogrules::MonthBlockValid(block)) {
            return;
        }
        const int first = dialogrules::WeekdayOf(block.nYear, block.nMonth, 1);
        if (first < 1 || first > 7) {
            abort();
        }
        for (int d = 1; d <= dialogrules::DaysInMonth(block.nYear, block.nMonth); ++d) {
            const int cell = dialogrules::CalendarCell(first, d);
            if (cell < 0 || cell >= dialogrules::CALENDAR_CELLS) {
                abort();
            }
        }
    }

private:
    Dialog m_dialog;
};

class Controls : public CGameBankHost {
public:
    void onUpdateBankScore() override {}
    void ShowBankToast(const std::string& text) override {
        // A 128-byte GB2312 field: at most 192 UTF-8 bytes.
        if (text.empty() || text.size() > 192) {
            abort();
        }
    }
};

void HandleOne(Host& host, uint16_t sub, const uint8_t* data, size_t size) {
    // The payload in a buffer of its own size, so a read past it is caught.
    uint8_t* copy = size > 0 ? static_cast<uint8_t*>(std::malloc(size)) : nullptr;
    if (copy != nullptr) {
        std::memcpy(copy, data, size);
    }
    if (sub == ROOM_USER_BANK_RESULT) {
        Controls controls;
        HandleRoomBankResult(controls, copy, size);
    } else {
        HandleToolReply(host, TOOL_MAIN_SERVICE, sub, copy, size);
    }
    std::free(copy);
    // The invite reward list's text of every kept friend.
    for (int i = 0; i < g_GlobalUnits.m_MobileShareArray.GetCount(); ++i) {
        if (dialogrules::InviteRewardText(*g_GlobalUnits.m_MobileShareArray[i]).size() > 511) {
            abort();
        }
    }
}

// The state a logged-on lobby starts from.
void StartState() {
    g_GlobalUnits.m_dwUserID = 1001;
    g_GlobalUnits.m_lScore = 100000;
    g_GlobalUnits.m_lBankScore = 0;
    g_GlobalUnits.m_lTickets = 100;
    g_GlobalUnits.m_nPayGiftCount = 1;
    g_GlobalUnits.m_bPayGiftTaken = 0;
    g_GlobalUnits.m_bShopRefreshScore = 0;
    g_GlobalUnits.OnReleaseGoodsList();
    g_GlobalUnits.OnReleasePayType();
    g_GlobalUnits.OnReleaseMobileShareList();
    g_GlobalUnits.m_CloudMsgArray.RemoveAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        eng::setLogToStderr(false);
        eng::Settings::shared().useMemory();
        return true;
    }();
    (void)once;
    StartState();
    Host host;
    size_t at = 0;
    while (size - at >= 4) {
        const uint16_t sub = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
        size_t length = static_cast<size_t>(data[at + 2] | (data[at + 3] << 8));
        at += 4;
        if (length > size - at) {
            length = size - at;
        }
        HandleOne(host, sub, data + at, length);
        at += length;
    }
    return 0;
}
