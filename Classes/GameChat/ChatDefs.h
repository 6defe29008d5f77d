// Tags, z orders, pictures and texts shared by the chat host, its dialog,
// its panel and the pages, and the one stored setting the chat owns.
#pragma once

namespace chatdefs {

// Children of the chat host.
inline constexpr int TAG_CHAT_BOX = 10;
inline constexpr int Z_CHAT_BOX = 0;
inline constexpr int TAG_LOBBY_MSG_DLG = 211;
inline constexpr int Z_LOBBY_MSG_DLG = 2;
inline constexpr int TAG_TOAST = 100;
inline constexpr int Z_TOAST = 100;
// The chat toast's layer on the panel.
inline constexpr int TAG_POPUP = 9999;
inline constexpr int Z_POPUP = 9999;

inline constexpr int kTouchPriority = -128;
inline constexpr float kToastWidth = 350.f;
inline constexpr float kToastHeight = 80.f;
// A page's toast on the host moves this far left (times the screen scale)
// so that it shows over the panel.
inline constexpr float kPageToastShift = -273.f;

inline constexpr const char* kFont = "simhei";

// Stored setting: the channel's unread mark, kept across restarts.
inline constexpr const char* SETTINGS_KEY_CHANNEL_UNREAD = "hasNewMessageInChatChannel";

// The kit's text extras.
inline constexpr const char* kChannelTextExt = "1234";
inline constexpr const char* kFriendTextExt = "hello, friend text";
inline constexpr const char* kFriendVoiceExt = "hello,friend";
inline constexpr const char* kAgreeGreeting = "hello";

// Texts.
inline constexpr const char* kTextHornThrottle = "15s内只能发一条大喇叭消息,您发送过于频繁,请稍后尝试!";
inline constexpr const char* kTextHornOffline = "大喇叭服务器未连接,请稍后再试!";
inline constexpr const char* kTextHornEmpty = "请先输入您要发送的内容!";
inline constexpr const char* kTextHornPlaceholder = "输入要发送的内容(3W秋豆/条)";
inline constexpr const char* kTextChatThrottle = "10s内只能发一条聊天消息,您发送过于频繁,请稍后尝试!";
inline constexpr const char* kTextVoiceThrottle = "10s内只能发一条语音消息,您发送过于频繁,请稍后尝试!";
inline constexpr const char* kTextTooShort = "录音时间太短了!";
inline constexpr const char* kTextRequestSent = "请求发送成功!";
inline constexpr const char* kTextRequestFailed = "请求发送失败!";
inline constexpr const char* kTextAlreadyFriend = "此人已是您好友不用重复添加!";
inline constexpr const char* kTextSystemRow = "系统消息";
inline constexpr const char* kTextSystemRowMessage = "您有新的系统消息,请注意查收!";
inline constexpr const char* kTextIsFriendNow = " 已是您的好友";
inline constexpr const char* kTextVoiceMessage = "语音消息";
inline constexpr const char* kTextPicMessage = "pic msg...";
inline constexpr const char* kTextInputPlaceholder = "点击输入...";
inline constexpr const char* kTextSearchPlaceholder = "点击输入查找的ID";

// The send-right check of the user service.
inline constexpr const char* kCheckRightPath = "/UserAPi/CheckUserSendMsgRight";
inline constexpr const char* kCheckRightTag = "POST CheckRight";

}  // namespace chatdefs
