/*
 * Holds the client's shared state and manages the lifetime of the records its pointer lists own.
 * The constructor zeroes the plain fields and then sets the few that start otherwise; the logon
 * reset and the destructor empty the lists through one common helper. Device requests each create
 * a short-lived platform object, and the pay item lookups filter a fixed table by kind.
 */
#include "Common/GlobalUnits.h"

#include <cstring>
#include <memory>

#include "Platform/ClientSerialData.h"

CGlobalUnits g_GlobalUnits;

namespace {

// The array frees only its own block, so each record is deleted here before RemoveAll drops the
// pointers. Null slots are skipped. Records must come from new, and pointers to them held
// elsewhere dangle afterwards.
template <class T>
void releaseList(CArrayTemplate<T*>& list) {
    for (int i = 0; i < list.GetCount(); ++i) {
        T*& slot = list.GetAt(i);
        if (slot != nullptr) {
            delete slot;
            slot = nullptr;
        }
    }
    list.RemoveAll();
}

// The platform's device-information object, made for one use.
std::unique_ptr<CClientSerialDataImpl> makeSerialData() {
    // The unique_ptr takes ownership, so the object is deleted when the calling method returns, on
    // early returns too.
    return std::unique_ptr<CClientSerialDataImpl>(__createClientSerialData());
}

// How many entries of the fixed pay item table a count from the server covers.
int UsedPayItems(int count) {
    // Keeps the loops inside the table: -5 gives 0, and a count above MAX_MOBILE_PAY_ITEM gives
    // MAX_MOBILE_PAY_ITEM.
    return count < 0 ? 0 : (count > MAX_MOBILE_PAY_ITEM ? MAX_MOBILE_PAY_ITEM : count);
}

}  // namespace

// ResetMembers must run first, as it zeroes the very fields that are set after it.
CGlobalUnits::CGlobalUnits() {
    ResetMembers();
    m_dwRoomLogonWord = ROOM_LOGON_WORD;
    m_bFromSplash = 1;
    m_bEnterForeground = 1;
    m_pCurrentServer = nullptr;
}

// The records have to go while the array members still exist; their own destructors would free the
// blocks and leak what the pointers refer to.
CGlobalUnits::~CGlobalUnits() {
    OnReleasePayType();
    OnReleasePayList();
    OnReleaseGoodsList();
    OnReleaseMobileShareList();
    OnReleaseLobbyMsgList();
    OnReleaseGameAdList();
    // The pay records are owned here too; free them with the rest.
    OnReleasePayRecordList();
}

// These fields have no initializers in the class, so a new plain field needs a line here or it
// starts with no defined value. The array members and the server list manager are not touched.
void CGlobalUnits::ResetMembers() {
    m_wFaceID = 0;
    m_cbGender = 0;
    m_cbMemberOrder = 0;
    m_dwUserID = 0;
    m_dwGameID = 0;
    m_dwExperience = 0;
    std::memset(m_szNickName, 0, sizeof(m_szNickName));
    std::memset(m_szAccounts, 0, sizeof(m_szAccounts));
    std::memset(m_szPassword, 0, sizeof(m_szPassword));
    std::memset(&m_UserBlock, 0, sizeof(m_UserBlock));
    m_lScore = 0;
    m_lBankScore = 0;
    m_lTickets = 0;
    std::memset(m_szCustomFaceURL, 0, sizeof(m_szCustomFaceURL));
    m_dwRoomLogonWord = 0;
    m_pCurrentServer = nullptr;
    m_bLotteryShown = 0;
    m_bGuestAccount = 0;
    m_bQuickStart = 0;
    m_bFromSplash = 0;
    m_bRestrictedMode = 0;
    m_bUseServerAddress = 0;
    m_bWeChatLogon = 0;
    m_nRewardKind = 0;
    std::memset(m_MobilePayItem, 0, sizeof(m_MobilePayItem));
    m_nMobilePayItemCount = 0;
    m_bWebPayPending = 0;
    m_bShopRefreshScore = 0;
    std::memset(m_szNewPassword, 0, sizeof(m_szNewPassword));
    m_bFormalPending = 0;
    m_dwUserLevel = 0;
    m_llCurExperience = 0;
    m_llNextExperience = 0;
    m_dwInviteCount = 0;
    std::memset(m_szRollText, 0, sizeof(m_szRollText));
    std::memset(m_szFaceFileName, 0, sizeof(m_szFaceFileName));
    m_nPayGiftCount = 0;
    m_bPayGiftTaken = 0;
    m_bEnterForeground = 0;
    m_llHaoPinTime = 0;
}

// The result is true in every case. Record pointers taken from the released lists before this call
// must not be used after it.
bool CGlobalUnits::InitGlobalUnits() {
    m_bEnterForeground = 1;
    m_llHaoPinTime = 0;
    std::memset(m_szRollText, 0, sizeof(m_szRollText));
    m_nPayGiftCount = 0;
    m_bPayGiftTaken = 0;
    OnReleasePayType();
    OnReleasePayList();
    OnReleaseGoodsList();
    OnReleaseMobileShareList();
    OnReleaseLobbyMsgList();
    OnReleaseGameAdList();
    return true;
}

void CGlobalUnits::OnReleasePayType() {
    releaseList(m_PayTypeArray);
}
void CGlobalUnits::OnReleasePayList() {
    releaseList(m_PayListArray);
}
void CGlobalUnits::OnReleaseGoodsList() {
    releaseList(m_GoodsArray);
}
void CGlobalUnits::OnReleasePayRecordList() {
    releaseList(m_PayRecordArray);
}
void CGlobalUnits::OnReleaseMobileShareList() {
    releaseList(m_MobileShareArray);
}
void CGlobalUnits::OnReleaseLobbyMsgList() {
    releaseList(m_LobbyMsgArray);
}
void CGlobalUnits::OnReleaseGameAdList() {
    releaseList(m_GameAdArray);
}

// Ownership passes with the call even when the append fails, and the failure is not reported, so
// the caller must neither use nor free the record afterwards.
void CGlobalUnits::AddLobbyMsgList(CMD_GL_SendMsg_Result* record) {
    if (record == nullptr) {
        return;
    }
    if (m_LobbyMsgArray.Add(record) < 0) {
        delete record;  // the list could not take it; it is ours to free
    }
}

// Both the friend id and the level must match. When nothing matches, the list stays as it was.
void CGlobalUnits::onDelMobileShareList(unsigned long, unsigned long friendID, unsigned long friendLevel) {
    for (int i = 0; i < m_MobileShareArray.GetCount(); ++i) {
        CMD_GT_RequestMobileShareResult*& slot = m_MobileShareArray.GetAt(i);
        if (slot != nullptr && slot->dwFriendID == friendID && slot->dwFriendLevel == friendLevel) {
            delete slot;
            slot = nullptr;
            // Closes the gap: with three records, removing index 1 moves record 2 into its place.
            // The old last slot keeps a copy of the moved pointer, but it lies past the used
            // count, so releaseList does not delete that record twice.
            m_MobileShareArray.RemoveAt(i, 1);
            return;
        }
    }
}

// Without a device object the caller's record is left untouched.
void CGlobalUnits::GetClientSerial(tagClientSerial& serial) {
    std::unique_ptr<CClientSerialDataImpl> device = makeSerialData();
    if (device == nullptr) {
        return;
    }
    char id[CLIENT_SERIAL_LEN + 1] = {};
    device->ClientSerialData(id, sizeof(id));
    id[CLIENT_SERIAL_LEN] = '\0';
    std::memcpy(serial.szSerial, id, sizeof(serial.szSerial));
}

// All CLIPBOARD_TEXT_SIZE bytes are copied however short the text is, so the buffer must really be
// that large. It stays unchanged when there is no device object.
void CGlobalUnits::GetClipboardString(char* buffer) {
    if (buffer == nullptr) {
        return;
    }
    std::unique_ptr<CClientSerialDataImpl> device = makeSerialData();
    if (device == nullptr) {
        return;
    }
    char text[CLIPBOARD_TEXT_SIZE] = {};
    device->GetClipboard(text, sizeof(text));
    text[CLIPBOARD_TEXT_SIZE - 1] = '\0';
    std::memcpy(buffer, text, sizeof(text));
}

void CGlobalUnits::GoToAppStorePage() {
    std::unique_ptr<CClientSerialDataImpl> device = makeSerialData();
    if (device != nullptr) {
        device->GoToAppStorePage();
    }
}

// Uses the same clamp and kind test as getMobilePayItem, so indexes from 0 to this count minus 1
// are the ones that find an item there.
int CGlobalUnits::GetMobilePayItemCount(bool free) const {
    const uint32_t kind = free ? 0 : 1;
    const int used = UsedPayItems(m_nMobilePayItemCount);
    int count = 0;
    for (int i = 0; i < used; ++i) {
        if (m_MobilePayItem[i].dwKind == kind) {
            ++count;
        }
    }
    return count;
}

// The index counts only items of the chosen kind. With kinds 1, 0, 1 and free false, index 1 skips
// the first two entries and returns the third. A negative index matches nothing.
tagMobilePayItem CGlobalUnits::getMobilePayItem(int index, bool free) const {
    const uint32_t kind = free ? 0 : 1;
    const int used = UsedPayItems(m_nMobilePayItemCount);
    int seen = 0;
    for (int i = 0; i < used; ++i) {
        if (m_MobilePayItem[i].dwKind == kind) {
            if (seen == index) {
                return m_MobilePayItem[i];
            }
            ++seen;
        }
    }
    // The zeroed item has dwKind 0, the same as a free one, so the kind alone does not tell a
    // caller that nothing was found.
    tagMobilePayItem none{};
    return none;
}
