// Small shared helpers: the player level table, URL encoding, the wall clock
// in milliseconds, the input checks of the account dialogs and random texts.
#pragma once

#include <cstdint>
#include <string>

class CUtilexTools {
public:
    static constexpr int kMaxLevel = 40;
    // Experience at which level n starts is kLevelTable[n - 1].
    static const int kLevelTable[kMaxLevel];

    // Level 1..40 for an experience value (1 for a negative one).
    static int GetUserLv(int experience);
    // Experience against the threshold of the next level, in whole percent;
    // 100 at level 40.
    static int GetLvUpProgress(int experience);

    // Letters, digits and "-._~" stay, a space becomes "+", every other byte
    // "%XX" with upper-case digits.
    static std::string UrlEncode(const std::string& text);
    // "+" becomes a space and "%XX" one byte; a "%" without two hexadecimal
    // digits after it is kept as it is.
    static std::string UrlDecode(const std::string& text);

    // Wall-clock time in milliseconds (the engine's wall time).
    static uint64_t getCurrentTime();

    // Input checks: true when the check's pattern is found in the text. The
    // whole text is examined, byte by byte.
    static bool CheckEmail(const std::string& text);
    static bool CheckPassWord(const std::string& text);
    static bool CheckNickName(const std::string& text);
    static bool CheckPhoneNo(const std::string& text);
    static bool CheckIntNo(const std::string& text);

    // Removes every occurrence of part from text.
    static void checkString(std::string& text, const std::string& part);

    // count random characters (digits, lower-case and, when the first call of
    // the process asked for it, upper-case letters) into *out; false and an
    // empty *out for count <= 0. Seeded from the current wall-clock second on
    // every call, so two calls within one second give the same text.
    static bool GetRandomString(std::string* out, int count, bool withUpperCase);
    // A uniform integer 0..n-1 (0 when n <= 0).
    static int random(int n);

private:
    static bool MatchPattern(const char* pattern, const std::string& text);
};
