// CGlobalUnits: the process-wide client state. The logged-on user's record, a
// few flags, the chosen room, the server list and the lists of records that
// the lobby's replies deliver. Its one instance, g_GlobalUnits, is built before
// anything else runs and lives until the process ends. Main thread only.
#pragma once

#include <cstdint>

#include "Common/ArrayTemplate.h"
#include "Common/ServerListManager.h"
#include "GlobalDef/StateRecords.h"

// First word of the room logon request.
inline constexpr uint32_t ROOM_LOGON_WORD = 0x0009000A;
// Size of the clipboard text buffer of the invitation code dialog: a code
// of ten digits and its NUL.
inline constexpr int CLIPBOARD_TEXT_SIZE = 11;

using CCloudMsgArray = CArrayTemplate<CMD_GP_RequestCouldMsgResult>;
using CPayTypeArray = CArrayTemplate<CMD_GP_ReqeustPayTypeResult*>;
using CPayListArray = CArrayTemplate<CMD_GT_RequestPayListResult*>;
using CGoodsArray = CArrayTemplate<CMD_GT_RequestGoodsList*>;
using CPayRecordArray = CArrayTemplate<CMD_GT_RequestPayRecord*>;
using CMobileShareArray = CArrayTemplate<CMD_GT_RequestMobileShareResult*>;
using CLobbyMsgArray = CArrayTemplate<CMD_GL_SendMsg_Result*>;
using CGameAdArray = CArrayTemplate<tagGameAdInfo*>;

class CGlobalUnits {
public:
    CGlobalUnits();
    virtual ~CGlobalUnits();
    CGlobalUnits(const CGlobalUnits&) = delete;
    CGlobalUnits& operator=(const CGlobalUnits&) = delete;

    // The logon reset, when the logon scene starts: the foreground flag, the
    // rating time, the roll text and the pay gift values, then the pay types,
    // products, goods, invited friends, horn messages and adverts. The user
    // record, the server list, the cloud messages, the pay records, the mobile
    // pay items and the flags survive it.
    bool InitGlobalUnits();

    // Each frees the records of its list, then empties it (capacity kept).
    void OnReleasePayType();
    void OnReleasePayList();
    void OnReleaseGoodsList();
    void OnReleasePayRecordList();
    void OnReleaseMobileShareList();
    void OnReleaseLobbyMsgList();
    void OnReleaseGameAdList();

    // Appends a horn record; the list owns it from then on. Null is ignored.
    void AddLobbyMsgList(CMD_GL_SendMsg_Result* record);
    // Frees and removes the first invited friend with this friend id and level;
    // the first argument is not consulted.
    void onDelMobileShareList(unsigned long unused, unsigned long friendID, unsigned long friendLevel);

    // The device id, at most 32 characters and a NUL.
    void GetClientSerial(tagClientSerial& serial);
    // The clipboard text into a CLIPBOARD_TEXT_SIZE-byte buffer (at most 10
    // characters and a NUL).
    void GetClipboardString(char* buffer);
    void GoToAppStorePage();
    char* GetPhoneNumber(char* buffer) { return buffer; }

    // Used mobile pay items of kind 0 (free true) or 1 (free false), and a copy
    // of the index-th one (zeroed when there is none).
    int GetMobilePayItemCount(bool free) const;
    tagMobilePayItem getMobilePayItem(int index, bool free) const;

public:
    uint16_t m_wFaceID;
    uint8_t m_cbGender;
    uint8_t m_cbMemberOrder;
    int32_t m_dwUserID;  // greater than 0 when logged on
    uint32_t m_dwGameID;
    uint32_t m_dwExperience;
    char m_szNickName[32];
    char m_szAccounts[32];
    char m_szPassword[33];  // MD5 hex of the logon password
    tagUserBlock m_UserBlock;
    int32_t m_lScore;
    int32_t m_lBankScore;
    int32_t m_lTickets;
    char m_szCustomFaceURL[256];
    uint32_t m_dwRoomLogonWord;
    CServerListManager m_ServerListManager;
    CListServer* m_pCurrentServer;
    uint8_t m_bLotteryShown;
    uint8_t m_bGuestAccount;
    uint8_t m_bQuickStart;
    uint8_t m_bFromSplash;
    uint8_t m_bRestrictedMode;
    uint8_t m_bUseServerAddress;
    uint8_t m_bWeChatLogon;
    int32_t m_nRewardKind;
    CCloudMsgArray m_CloudMsgArray;
    tagMobilePayItem m_MobilePayItem[MAX_MOBILE_PAY_ITEM];
    int32_t m_nMobilePayItemCount;
    uint8_t m_bWebPayPending;
    uint8_t m_bShopRefreshScore;
    CPayTypeArray m_PayTypeArray;
    CPayListArray m_PayListArray;
    CGoodsArray m_GoodsArray;
    CPayRecordArray m_PayRecordArray;
    CMobileShareArray m_MobileShareArray;
    CLobbyMsgArray m_LobbyMsgArray;
    CGameAdArray m_GameAdArray;
    char m_szNewPassword[33];  // MD5 hex sent with the latest make-formal request
    uint8_t m_bFormalPending;  // that request is the newest tool request
    uint32_t m_dwUserLevel;
    int64_t m_llCurExperience;
    int64_t m_llNextExperience;
    uint32_t m_dwInviteCount;
    char m_szRollText[128];  // UTF-8
    char m_szFaceFileName[32];
    int32_t m_nPayGiftCount;
    uint32_t m_bPayGiftTaken;
    uint8_t m_bEnterForeground;
    int64_t m_llHaoPinTime;

private:
    void ResetMembers();
};

extern CGlobalUnits g_GlobalUnits;
