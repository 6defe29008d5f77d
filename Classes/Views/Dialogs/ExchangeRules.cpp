/*
 * Holds the exchange's rules apart from its dialogs: checking the phone number, choosing a road
 * for goods, and turning the record reply into marquee text. ParseRecords fills fixed-size fields,
 * MarqueeText joins them, and RollX gives each next position.
 */
#include "Views/Dialogs/ExchangeRules.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>

#include "Common/FieldText.h"
#include "Common/Utf8Text.h"
#include "Common/UtilexTools.h"
#include "Views/Dialogs/PayRules.h"

namespace exchangerules {
namespace {

constexpr size_t kMarqueePieceLimit = 127;

template <size_t N>
void PutUtf8(char (&field)[N], const rapidjson::Value& v) {
    // The field's size comes from its type, so the text is fitted to it. Callers check IsString
    // first, as GetString requires.
    PutUtf8Field(field, N, std::string_view(v.GetString(), v.GetStringLength()));
}

}  // namespace

std::string CutPhone(std::string_view text) {
    return CutUtf8(text, PHONE_MAX_BYTES);
}

bool PhoneValid(const std::string& text) {
    return CUtilexTools::CheckPhoneNo(text);
}

bool ParseRecords(std::string_view body, Records* records) {
    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    // The order matters: each member is proved present and of the right type before it is read.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("ResultCount") ||
        !doc["ResultCount"].IsInt() || doc["ResultCount"].GetInt() <= 0 || !doc.HasMember("Result") ||
        !doc["Result"].IsArray()) {
        return false;
    }
    const auto& rows = doc["Result"];
    bool read = false;
    for (rapidjson::SizeType i = 0; i < rows.Size() && i < static_cast<rapidjson::SizeType>(RECORD_ROWS);
         ++i) {
        const rapidjson::Value& row = rows[i];
        if (!row.IsObject() || !row.HasMember("ID") || !row["ID"].IsInt() || !row.HasMember("UserID") ||
            !row.HasMember("Accounts") || !row["Accounts"].IsString() || !row.HasMember("GoodID") ||
            !row.HasMember("GoodName") || !row["GoodName"].IsString()) {
            // A skipped row leaves its slot in records untouched; later rows keep their own index.
            continue;
        }
        Record& record = (*records)[i];
        record.id = row["ID"].GetInt();
        PutUtf8(record.accounts, row["Accounts"]);
        PutUtf8(record.goodsName, row["GoodName"]);
        read = true;
    }
    return read;
}

std::string MarqueeText(const Records& records) {
    std::string text;
    for (const Record& r : records) {
        if (r.id <= 0 || r.goodsName[0] == '\0') {
            continue;
        }
        const std::string piece = std::string("玩家[") + FieldText(r.accounts, sizeof(r.accounts)) +
                                  "] 刚刚兑换了 [" + FieldText(r.goodsName, sizeof(r.goodsName)) + "]     ";
        // The limit applies to each record, so a long one loses its own tail, not its neighbours.
        text += CutUtf8(piece, kMarqueePieceLimit);
    }
    return text;
}

float RollX(float x, float width) {
    // With width 300, x = -300 still takes a step, while x = -301 starts over.
    return x + width < 0.f ? MARQUEE_START_X : x - MARQUEE_STEP;
}

GoodsRoad RoadOf(int32_t kind, uint32_t goodsId) {
    // Ids travel on as int, so larger ones are refused, as is 0.
    if (goodsId == 0 || goodsId > 0x7FFFFFFFu) {
        return GoodsRoad::None;
    }
    return kind < 1 ? GoodsRoad::Score : GoodsRoad::Phone;
}

}  // namespace exchangerules
