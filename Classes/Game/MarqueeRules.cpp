/*
 * Holds the banner's text, width and scroll rules and reads the first-recharge reply, without
 * touching nodes. A message goes through BannerText, then BannerLineUnits for its layout, then
 * Start, after which Step is called once per frame until it returns false; the caller owns the
 * Scroll.
 */
#include "Game/MarqueeRules.h"

#include <algorithm>
#include <cmath>

#include <rapidjson/document.h>
#include "Common/Utf8Text.h"

namespace marquee {

std::string BannerText(const char* text) {
    if (text == nullptr) {
        return {};
    }
    return CutUtf8(text, kMaxTextBytes);
}

int LineUnits(float width) {
    const float units = width / (static_cast<float>(kFontSize) / 2.f);
    // The negated test also sends a NaN width to 1. A width of 120 gives 120 / 11 = 10.9, cut to
    // 10.
    if (!(units >= 1.f)) {
        return 1;
    }
    return units >= static_cast<float>(kMaxLineUnits) ? kMaxLineUnits : static_cast<int>(units);
}

int BannerLineUnits(float width, int textUnits) {
    return std::clamp(std::max(LineUnits(width), textUnits), 1, kMaxLineUnits);
}

void Start(Scroll* scroll, float width) {
    scroll->x = kStartX;
    // An infinite or NaN width would keep Step's end test from ever being true.
    scroll->width = std::isfinite(width) && width > 0.f ? width : 0.f;
    scroll->running = true;
}

bool Step(Scroll* scroll) {
    if (!scroll->running) {
        return false;
    }
    // With width 400 the text runs from 560 to -404, 241 steps of 4, and the next call ends it.
    if (scroll->x + scroll->width < 0.f) {
        scroll->running = false;
        scroll->x = kStartX;
        return false;
    }
    scroll->x -= kStep;
    return true;
}

FirstPayReply ReadFirstPayReply(std::string_view body) {
    FirstPayReply reply;
    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("ResultCode") ||
        !doc["ResultCode"].IsNumber()) {
        return reply;
    }
    if (doc["ResultCode"].GetDouble() != 0.0) {
        if (doc.HasMember("ResultMsg") && doc["ResultMsg"].IsString()) {
            reply.answer = FirstPayAnswer::Toast;
            reply.text = doc["ResultMsg"].GetString();
        }
        return reply;
    }
    if (!doc.HasMember("ResultList") || !doc["ResultList"].IsArray()) {
        return reply;
    }
    for (const rapidjson::Value& row : doc["ResultList"].GetArray()) {
        if (row.IsObject() && row.HasMember("FirstRecharge")) {
            reply.answer = FirstPayAnswer::Open;
            break;
        }
    }
    return reply;
}

}  // namespace marquee
