/*
 * Works out the lobby's decisions from plain values, so they need no scene nodes. Room choice and
 * entry compare a score with room minima. The paging functions turn a card index or a drag into
 * positions and page steps, with PageDrag keeping the touch state between Begin, Move and Finish
 * and asking ClassifyRelease what the end of a touch means. The two parsers check a reply body
 * before they fill their outputs and report a bad body by returning false.
 */
#include "Views/Scenes/Lobbyscene/LobbyRules.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <cstring>

namespace lobbyrules {
namespace {
constexpr float kScoreFitWidth = 115.f;
constexpr float kScoreCharWidth = 15.f;
constexpr int kFocusGroup = 3;
constexpr int kFocusLastIndex = 5;
}  // namespace

int QuickStartIndex(const std::vector<RoomChoice>& rooms, int32_t score, bool loggedOn) {
    if (!loggedOn) {
        return -1;
    }
    // With minima 0, 100 and 1000 in list order and a score of 500, the walk rejects index 2 and
    // returns 1. The order of the list decides, not the size of the minima.
    for (int i = static_cast<int>(rooms.size()) - 1; i >= 0; --i) {
        const RoomChoice& room = rooms[static_cast<size_t>(i)];
        if (room.wServerType == SERVER_TYPE_TABLE && room.lMinEnterScore < score) {
            return i;
        }
    }
    return -1;
}

bool MayEnterRoom(const RoomChoice& room, int32_t score, bool loggedOn) {
    if (!loggedOn || room.wServerType != SERVER_TYPE_TABLE || room.lMinEnterScore <= 0) {
        return true;
    }
    // Equality is enough here but not in QuickStartIndex: with a score of 100 and a minimum of 100
    // a player may enter by hand, yet quick start passes that room over.
    return score >= room.lMinEnterScore;
}

float ScoreLabelScale(size_t length) {
    const float width = kScoreCharWidth * static_cast<float>(length);
    // Seven characters take 105 px and keep scale 1; eight take 120 px and give 115 / 120, about
    // 0.96.
    return width > kScoreFitWidth ? kScoreFitWidth / width : 1.f;
}

int PageCount(int rooms) {
    // No rooms still make one page. Five rooms fill page one and a sixth opens page two: (6 - 1) /
    // 5 + 1 = 2.
    return rooms <= 0 ? 1 : (rooms - 1) / ROOMS_PER_PAGE + 1;
}

float CardX(int index, float pageWidth) {
    const int column = index % ROOMS_PER_PAGE;
    const int page = index / ROOMS_PER_PAGE;
    // For index 7 and a page width of 1000, column 2 gives 400, the half-column inset 100 and page
    // 1 another 1000, so the card stands at 1500.
    return static_cast<float>(column) * pageWidth / ROOMS_PER_PAGE + pageWidth / 10.f +
           static_cast<float>(page) * pageWidth;
}

Release ClassifyRelease(float dx, float dy) {
    if (std::fabs(dx) < TAP_LIMIT && std::fabs(dy) < TAP_LIMIT) {
        return Release::Tap;
    }
    // Only x decides a swipe, so a long vertical drag snaps back. A dx of 50 snaps back too, as
    // the limit itself is not enough.
    if (std::fabs(dx) > SWIPE_LIMIT) {
        return Release::Swipe;
    }
    return Release::SnapBack;
}

int StepPage(int page, int pages, float dx) {
    if (dx < 0) {
        ++page;
    } else if (dx > 0) {
        --page;
    }
    // The upper bound is applied before the lower one, so a page count of 0 still ends at page 0
    // and not at -1.
    if (page > pages - 1) {
        page = pages - 1;
    }
    if (page < 0) {
        page = 0;
    }
    return page;
}

bool PageDrag::Begin(bool inBand, const eng::Vec2& at, const eng::Vec2& offset) {
    m_counted = inBand;
    if (m_counted) {
        m_start = at;
        m_offsetAtStart = offset;
    }
    return m_counted;
}

bool PageDrag::Move(bool inBand, const eng::Vec2& at, int pages, float* offsetX) const {
    // Leaving the band does not end the touch: when the point comes back, the strip follows it
    // again from the same start.
    if (!m_counted || !inBand || pages < 2) {
        return false;
    }
    *offsetX = m_offsetAtStart.x + (at.x - m_start.x);
    return true;
}

PageDrag::Outcome PageDrag::Finish(bool inBand, const eng::Vec2& at) {
    if (!m_counted) {
        return {};
    }
    // Cleared before the outcome is worked out, so a second Finish without a new Begin yields
    // Ignored.
    m_counted = false;
    if (!inBand) {
        return {End::LeftBand, 0.f};
    }
    const float dx = at.x - m_start.x;
    switch (ClassifyRelease(dx, at.y - m_start.y)) {
        case lobbyrules::Release::Tap:
            return {End::Tap, dx};
        case lobbyrules::Release::Swipe:
            return {End::Swipe, dx};
        case lobbyrules::Release::SnapBack:
            break;
    }
    return {End::SnapBack, dx};
}

int FocusPaging(int last, int index) {
    if (index > kFocusLastIndex || last < 0) {
        return 0;
    }
    const int from = last / kFocusGroup;
    const int to = index / kFocusGroup;
    // Moving from index 2 to 3 goes from group 0 to group 1 and pages right; 3 to 5 stays within
    // group 1 and gives 0.
    return to > from ? 1 : (to < from ? -1 : 0);
}

bool ParseMessageCount(std::string_view body, long* count) {
    size_t i = 0;
    while (i < body.size() && (body[i] == ' ' || body[i] == '\r' || body[i] == '\n' || body[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < body.size() && (body[i] == '-' || body[i] == '+')) {
        negative = body[i] == '-';
        ++i;
    }
    const size_t digitsStart = i;
    long value = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
        // Checked before the multiplication: the largest value let through grows to 1000000009,
        // which fits a 32-bit long, and one more digit is then refused.
        if (value > 100000000L) {
            return false;
        }
        value = value * 10 + (body[i] - '0');
        ++i;
    }
    if (i == digitsStart) {
        return false;
    }
    while (i < body.size() && (body[i] == ' ' || body[i] == '\r' || body[i] == '\n' || body[i] == '\t')) {
        ++i;
    }
    if (i != body.size()) {
        return false;
    }
    *count = negative ? -value : value;
    return true;
}

bool ParseAdvertList(std::string_view body, std::vector<tagGameAdInfo>* adverts, std::string* error) {
    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    if (doc.HasParseError()) {
        *error = rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    if (!doc.IsObject()) {
        *error = "not an object";
        return false;
    }
    if (!doc.HasMember("ResultCount") || !doc["ResultCount"].IsInt()) {
        *error = "no integer ResultCount";
        return false;
    }
    // A count of zero or less is a valid reply without adverts, so Result need not be present.
    if (doc["ResultCount"].GetInt() <= 0) {
        return true;
    }
    if (!doc.HasMember("Result") || !doc["Result"].IsArray()) {
        *error = "no array Result";
        return false;
    }
    for (const auto& element : doc["Result"].GetArray()) {
        if (!element.IsObject() || !element.HasMember("ID") || !element.HasMember("ImageUrl")) {
            continue;
        }
        const rapidjson::Value& id = element["ID"];
        const rapidjson::Value& url = element["ImageUrl"];
        if (!id.IsInt() || !url.IsString()) {
            continue;
        }
        tagGameAdInfo advert;
        // The zeroed record also supplies the end of the URL, since the copy below brings no
        // terminator and leaves at least the last byte untouched.
        std::memset(&advert, 0, sizeof(advert));
        advert.cbShown = 0;
        advert.dwAdID = static_cast<uint32_t>(id.GetInt());
        const size_t length = url.GetStringLength();
        std::memcpy(advert.szImageUrl, url.GetString(),
                    length < sizeof(advert.szImageUrl) ? length : sizeof(advert.szImageUrl) - 1);
        adverts->push_back(advert);
    }
    return true;
}

}  // namespace lobbyrules
