// The lobby's rules apart from its nodes: room choice, the score label's
// fit, the room list's paging, and the user service's replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "GlobalDef/StateRecords.h"
#include "engine/base/Types.h"

namespace lobbyrules {

// Server types of the server list.
inline constexpr uint16_t SERVER_TYPE_TABLE = 2;
inline constexpr uint16_t SERVER_TYPE_MATCH = 4;
inline constexpr uint16_t SERVER_TYPE_MATCH_BIG = 256;
// A quit record of kind 0 opens the gift pack up to this carried + bank score.
inline constexpr int64_t GIFT_PACK_SCORE_LIMIT = 4999;

// What room entry needs of one server of the flat list.
struct RoomChoice {
    uint16_t wServerType = 0;
    int32_t lMinEnterScore = 0;
};

// The server to quick-start in: walking from the last to the first, the
// first table room whose minimum is below the score (strictly); -1 for none
// or when not logged on.
int QuickStartIndex(const std::vector<RoomChoice>& rooms, int32_t score, bool loggedOn);

// Whether a player with this carried score may enter (table rooms with a
// positive minimum need at least that much; the bank does not count).
bool MayEnterRoom(const RoomChoice& room, int32_t score, bool loggedOn);

// Scale of the score label so that `length` characters fit 115 px.
float ScoreLabelScale(size_t length);

// ---- Room list ------------------------------------------------------------------
inline constexpr int ROOMS_PER_PAGE = 5;
inline constexpr float TAP_LIMIT = 3.f;     // a release closer than this in both axes is a tap
inline constexpr float SWIPE_LIMIT = 50.f;  // a release farther than this along x pages

int PageCount(int rooms);
// Card centre of room i in the container (width W per page, band height h).
float CardX(int index, float pageWidth);
enum class Release { Tap, Swipe, SnapBack };
Release ClassifyRelease(float dx, float dy);
// dx < 0 the next page, dx > 0 the previous one, clamped to 0..pages-1.
int StepPage(int page, int pages, float dx);

// A touch on a paged strip (the room list, the dialogs' card strips),
// apart from the nodes: it counts only when it began inside the strip's
// band, and its moves and its end are measured from its own start point.
// The caller says whether each point lies in the band.
class PageDrag {
public:
    // What a touch's end asks of the strip.
    enum class End {
        Ignored,   // the touch did not count
        LeftBand,  // it ended outside the band: back to the current page
        Tap,
        Swipe,     // page by `dx`
        SnapBack,  // back to the current page
    };
    struct Outcome {
        End end = End::Ignored;
        float dx = 0.f;
    };

    // True when the touch counts; `offset` is the strip's offset then.
    bool Begin(bool inBand, const eng::Vec2& at, const eng::Vec2& offset);
    // The x offset a move drags the strip to; false when it does not move
    // (the touch does not count, the point left the band or there is one
    // page only).
    bool Move(bool inBand, const eng::Vec2& at, int pages, float* offsetX) const;
    Outcome Finish(bool inBand, const eng::Vec2& at);
    void Cancel() { m_counted = false; }

private:
    eng::Vec2 m_start;
    eng::Vec2 m_offsetAtStart;
    bool m_counted = false;
};

// The remote focus on room cells pages in groups of three: which way to page
// (-1 left, +1 right, 0 none) when the focus moves from `last` (-1: none yet)
// to `index`; indexes above 5 are ignored.
int FocusPaging(int last, int index);

// ---- User service replies ---------------------------------------------------------
// The message count: a bare decimal number. False when the body is not one.
bool ParseMessageCount(std::string_view body, long* count);

// The login adverts: {"ResultCount": n, "Result": [{"ID": int, "ImageUrl": str}]}.
// Elements without both members (of those types) are skipped; URLs are cut to
// 255 bytes. False (and nothing appended) when the body is not JSON, not an
// object, or its members have other types; `error` then says why.
bool ParseAdvertList(std::string_view body, std::vector<tagGameAdInfo>* adverts, std::string* error);

}  // namespace lobbyrules
