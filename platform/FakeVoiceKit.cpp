/*
 * Turns voice kit calls into text lines in one shared list and answers them from fields the test
 * fills beforehand. Nothing is sent or played: a sending call leaves just its line, and any later
 * result has to be queued by the test through report. The friend, black list and user lookups
 * answer without leaving a line. Deleting a friend's chat is the one call that changes the
 * prepared answers.
 */
#include "platform/FakeVoiceKit.h"

#include <algorithm>

namespace platform {

// Compares whole lines, so "start" does not match "startRecord" and every recorded argument must
// be given. It tells neither order nor count; for those a test reads calls itself.
bool FakeVoiceKit::wasCalled(const std::string& line) const {
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

// An empty second adds no trailing space: type 0 with value 1234567 gives "configure 0 1234567".
void FakeVoiceKit::configure(int type, const std::string& value, const std::string& second) {
    calls.push_back("configure " + std::to_string(type) + " " + value + (second.empty() ? "" : " " + second));
}

bool FakeVoiceKit::start() {
    calls.push_back("start");
    return startAnswer;
}

// vip, sex, iconUrl and ext are not in the line, so a test cannot check them through calls.
int FakeVoiceKit::cpLogin(const std::string& uid, const std::string& nickname, const std::string& level,
                          const std::string& vip, int sex, const std::string& iconUrl,
                          const std::string& ext) {
    calls.push_back("cpLogin " + uid + " " + nickname + " " + level);
    return loginAnswer;
}

// ext is appended even when empty, which leaves a trailing space: channel 0 and "hi" give
// "sendChannalText 0 hi ".
void FakeVoiceKit::sendChannalText(int channel, const std::string& text, const std::string& ext) {
    calls.push_back("sendChannalText " + std::to_string(channel) + " " + text + " " + ext);
}

// Unlike the text call, this drops ext; the line ends with the duration.
void FakeVoiceKit::sendChannalVoice(int channel, const std::string& path, uint32_t durationMs,
                                    const std::string& ext) {
    calls.push_back("sendChannalVoice " + std::to_string(channel) + " " + path + " " +
                    std::to_string(durationMs));
}

void FakeVoiceKit::getChannalHistoryData(int channel, int index) {
    calls.push_back("getChannalHistoryData " + std::to_string(channel) + " " + std::to_string(index));
}

// The channel number goes only into the line: every channel gets the same cache.
std::optional<std::vector<KitMessage>> FakeVoiceKit::getCacheChannalChatData(int channel) {
    calls.push_back("getCacheChannalChatData " + std::to_string(channel));
    return channelCache;
}

void FakeVoiceKit::sendFriendText(uint32_t uid, const std::string& text, const std::string& ext) {
    calls.push_back("sendFriendText " + std::to_string(uid) + " " + text + " " + ext);
}

void FakeVoiceKit::sendFriendVoice(uint32_t uid, const std::string& path, uint32_t durationMs,
                                   const std::string& ext) {
    calls.push_back("sendFriendVoice " + std::to_string(uid) + " " + path + " " + std::to_string(durationMs));
}

// An unknown uid gives nullopt, while a uid stored with no messages gives an empty list. Using
// find keeps the lookup from adding an entry.
std::optional<std::vector<KitMessage>> FakeVoiceKit::getFriendChatListById(uint32_t uid) {
    note("getFriendChatListById", uid);
    auto it = friendChats.find(uid);
    if (it == friendChats.end()) {
        return std::nullopt;
    }
    return it->second;
}

void FakeVoiceKit::getFriendChatHistoryData(uint32_t uid, int index) {
    calls.push_back("getFriendChatHistoryData " + std::to_string(uid) + " " + std::to_string(index));
}

// After this, getFriendChatListById gives nullopt for the uid. Erasing an unknown uid does
// nothing.
void FakeVoiceKit::delFriendChatListById(uint32_t uid) {
    note("delFriendChatListById", uid);
    friendChats.erase(uid);
}

void FakeVoiceKit::sendConfirmMsg(int index, int source) {
    calls.push_back("sendConfirmMsg " + std::to_string(index) + " " + std::to_string(source));
}

std::vector<KitMessage> FakeVoiceKit::getfriendchatmsg() {
    calls.push_back("getfriendchatmsg");
    return recent;
}

bool FakeVoiceKit::addFriend(uint32_t uid, const std::string& greeting) {
    calls.push_back("addFriend " + std::to_string(uid) + " " + greeting);
    return addFriendAnswer;
}

// The friends map stays as it was, so getFriendInfo still finds the uid until the test erases it.
void FakeVoiceKit::delFriend(uint32_t uid, bool both) {
    calls.push_back("delFriend " + std::to_string(uid) + (both ? " true" : " false"));
}

void FakeVoiceKit::searchFiend(const std::string& text, int start, int count) {
    calls.push_back("searchFiend " + text + " " + std::to_string(start) + " " + std::to_string(count));
}

void FakeVoiceKit::recommendFriend(int start, int count) {
    calls.push_back("recommendFriend " + std::to_string(start) + " " + std::to_string(count));
}

std::vector<KitMessage> FakeVoiceKit::getNotifymsg() {
    calls.push_back("getNotifymsg");
    return notices;
}

// The order follows the map keys, not the uid inside each entry.
std::vector<KitUserInfo> FakeVoiceKit::getAllFriendInfo() {
    std::vector<KitUserInfo> out;
    for (const auto& entry : friends) {
        out.push_back(entry.second);
    }
    return out;
}

std::vector<KitUserInfo> FakeVoiceKit::getAllBlackInfo() {
    std::vector<KitUserInfo> out;
    for (const auto& entry : black) {
        out.push_back(entry.second);
    }
    return out;
}

std::optional<KitUserInfo> FakeVoiceKit::getFriendInfo(uint32_t uid) {
    auto it = friends.find(uid);
    if (it == friends.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Reads users alone: a uid present only in friends gives nullopt here.
std::optional<KitUserInfo> FakeVoiceKit::getUInfoById(uint32_t uid) {
    auto it = users.find(uid);
    if (it == users.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Does not touch playing or playingId, whatever the answer.
bool FakeVoiceKit::playRecord(const std::string& path) {
    calls.push_back("playRecord " + path);
    return playAnswer;
}

}  // namespace platform
