// Arbitrary tool-server replies through the lobby's reply handling. The first
// two input bytes pick the sub command (low byte first), the rest is the
// payload; the host checks that the handling never asks for anything odd.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Common/GlobalUnits.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"
#include "engine/base/Log.h"
#include "engine/services/Settings.h"

namespace {

class Dialog : public CToolReplyListener {
public:
    void AddLotteryArrayInfo(const CMD_GP_RequestPCLotteryRecord* row) override { Touch(row, sizeof(*row)); }
    void onStartRollLottery(const CMD_GP_RequestDaZhuanPanInfo* r) override { Touch(r, sizeof(*r)); }
    void onShowBatchResult(const CMD_GP_RequestLotteryBatchInfo* r) override { Touch(r, sizeof(*r)); }

private:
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

private:
    Dialog m_dialog;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        eng::setLogToStderr(false);
        eng::Settings::shared().useMemory();
        return true;
    }();
    (void)once;
    if (size < 2) {
        return 0;
    }
    g_GlobalUnits.m_dwUserID = 1001;
    const uint16_t sub = static_cast<uint16_t>(data[0] | (data[1] << 8));
    Host host;
    // The payload in a buffer of its own size, so a read past it is caught.
    const size_t payload = size - 2;
    uint8_t* copy = payload > 0 ? static_cast<uint8_t*>(std::malloc(payload)) : nullptr;
    if (copy != nullptr) {
        std::memcpy(copy, data + 2, payload);
    }
    HandleToolReply(host, TOOL_MAIN_SERVICE, sub, copy, payload);
    std::free(copy);
    // Keep the lists from growing across inputs.
    if (g_GlobalUnits.m_GoodsArray.GetCount() > 64)
        g_GlobalUnits.OnReleaseGoodsList();
    if (g_GlobalUnits.m_PayTypeArray.GetCount() > 64)
        g_GlobalUnits.OnReleasePayType();
    if (g_GlobalUnits.m_MobileShareArray.GetCount() > 64)
        g_GlobalUnits.OnReleaseMobileShareList();
    if (g_GlobalUnits.m_CloudMsgArray.GetCount() > 64)
        g_GlobalUnits.m_CloudMsgArray.RemoveAll();
    return 0;
}
