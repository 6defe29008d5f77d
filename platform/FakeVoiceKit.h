// A kit for tests: every call is recorded, the synchronous answers are set
// by the test, and reports are scripted for the next pump.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/VoiceKit.h"

namespace platform {

// Each answer field is read at the moment of the call, so a test can change it between calls, for
// example to let a first start fail and a second succeed. The fields are independent of one
// another, and the test has to keep them consistent.
class FakeVoiceKit : public VoiceKit {
public:
    // "configure 0 1234567", "start", "sendChannalText 0 hi 1234", ...
    std::vector<std::string> calls;
    bool wasCalled(const std::string& line) const;

    // Answers of the synchronous calls.
    bool platformExists = true;
    // Returned by start as it is; a false here does not change what exists answers.
    bool startAnswer = true;
    // Returned by cpLogin unchanged, whatever user data was passed in.
    int loginAnswer = 0;
    // Neither filled by cpLogin nor cleared by cpLogout, so a test that logs in or out sets it by
    // hand.
    std::optional<KitUserInfo> loginUser;
    // Unset and set to an empty list are different answers: nullopt against a list with no
    // messages.
    std::optional<std::vector<KitMessage>> channelCache;
    // Keyed by the friend's uid. delFriendChatListById removes entries, so they must be filled
    // again before reuse.
    std::map<uint32_t, std::vector<KitMessage>> friendChats;
    // Answer of getfriendchatmsg. It is not derived from friendChats; fill both if they should
    // agree.
    std::vector<KitMessage> recent;
    // Answer of getNotifymsg, handed out as a copy, so repeated calls give the same notices.
    std::vector<KitMessage> notices;
    std::map<uint32_t, KitUserInfo> friends;  // ascending uid
    // addBlack and delBlack only record their calls. A uid can be here and in friends at the same
    // time.
    std::map<uint32_t, KitUserInfo> black;
    // getUserInfoSync does not fill this. To play an arriving answer, add the entry and queue a
    // report.
    std::map<uint32_t, KitUserInfo> users;  // the user-info cache
    bool addFriendAnswer = true;
    bool playAnswer = true;
    // playRecord and stopPlay leave this alone; set it together with playingId.
    bool playing = false;
    std::string playingId;

    // A report for the next pump, e.g.
    //     kit.report(KitReport::ChannelChat, [&](KitListener& l) { l.onChannelChat(m); });
    void report(KitReport kind, std::function<void(KitListener&)> deliver) {
        queue(kind, std::move(deliver));
    }

    // VoiceKit
    void configure(int type, const std::string& value, const std::string& second = {}) override;
    bool start() override;
    // Being const, this cannot append to calls, so its use leaves no trace there.
    bool exists() const override { return platformExists; }
    int cpLogin(const std::string& uid, const std::string& nickname, const std::string& level,
                const std::string& vip, int sex, const std::string& iconUrl, const std::string& ext) override;
    void cpLogout() override { calls.push_back("cpLogout"); }
    std::optional<KitUserInfo> getLoginUserInfo() override { return loginUser; }
    void sendChannalText(int channel, const std::string& text, const std::string& ext) override;
    void sendChannalVoice(int channel, const std::string& path, uint32_t durationMs,
                          const std::string& ext) override;
    void getChannalHistoryData(int channel, int index) override;
    std::optional<std::vector<KitMessage>> getCacheChannalChatData(int channel) override;
    void sendFriendText(uint32_t uid, const std::string& text, const std::string& ext) override;
    void sendFriendVoice(uint32_t uid, const std::string& path, uint32_t durationMs,
                         const std::string& ext) override;
    std::optional<std::vector<KitMessage>> getFriendChatListById(uint32_t uid) override;
    void getFriendChatHistoryData(uint32_t uid, int index) override;
    void delFriendChatListById(uint32_t uid) override;
    void sendConfirmMsg(int index, int source) override;
    std::vector<KitMessage> getfriendchatmsg() override;
    bool addFriend(uint32_t uid, const std::string& greeting) override;
    void delFriend(uint32_t uid, bool both) override;
    void agreeFriend(uint32_t uid) override { note("agreeFriend", uid); }
    void opposeFriend(uint32_t uid) override { note("opposeFriend", uid); }
    void addBlack(uint32_t uid) override { note("addBlack", uid); }
    void delBlack(uint32_t uid) override { note("delBlack", uid); }
    void searchFiend(const std::string& text, int start, int count) override;
    void recommendFriend(int start, int count) override;
    std::vector<KitMessage> getNotifymsg() override;
    std::vector<KitUserInfo> getAllFriendInfo() override;
    std::vector<KitUserInfo> getAllBlackInfo() override;
    std::optional<KitUserInfo> getFriendInfo(uint32_t uid) override;
    void getUserInfoSync(uint32_t uid) override { note("getUserInfoSync", uid); }
    std::optional<KitUserInfo> getUInfoById(uint32_t uid) override;
    void startRecord() override { calls.push_back("startRecord"); }
    void stopRecord() override { calls.push_back("stopRecord"); }
    bool playRecord(const std::string& path) override;
    void stopPlay() override { calls.push_back("stopPlay"); }
    // Only the id reaches the line; a test cannot check the rest of file through calls.
    void downLoadFile(const KitFilePath& file) override { calls.push_back("downLoadFile " + file.id); }
    bool isPlaying() const override { return playing; }
    std::string playingFileId() const override { return playingId; }

private:
    // Shared by calls recorded with a uid alone: "addBlack" and 7 give "addBlack 7".
    void note(const char* call, uint32_t uid) {
        calls.push_back(std::string(call) + " " + std::to_string(uid));
    }
};

}  // namespace platform
