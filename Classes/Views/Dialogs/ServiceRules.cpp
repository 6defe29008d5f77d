#include "Views/Dialogs/ServiceRules.h"

#include <rapidjson/document.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "Common/FieldText.h"
#include "Common/UtilexTools.h"
#include "Views/Dialogs/PayRules.h"

namespace servicerules {

std::string MessageDate(const CMD_GP_RequestCouldMsgResult& m) {
    char text[48];
    std::snprintf(text, sizeof(text), "%d-%d-%d %d:%d:%d", m.wTime[0], m.wTime[1], m.wTime[3], m.wTime[4],
                  m.wTime[5], m.wTime[6]);
    return text;
}

MessageSelection TouchMessageRow(const MessageSelection& current, int row, int msgId) {
    if (current.row == row) {
        return MessageSelection{};
    }
    return MessageSelection{row, msgId};
}

bool RemoveMessage(CArrayTemplate<CMD_GP_RequestCouldMsgResult>& messages, uint32_t msgId) {
    for (int i = 0; i < messages.GetCount(); ++i) {
        if (messages.GetAt(i).dwMsgID == msgId) {
            messages.RemoveAt(i);
            return true;
        }
    }
    return false;
}

size_t Utf8Length(std::string_view text) {
    size_t chars = 0;
    for (unsigned char c : text) {
        chars += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return chars;
}

bool FeedbackAccepted(std::string_view text) {
    const size_t n = Utf8Length(text);
    return n >= FEEDBACK_MIN_CHARS && n <= FEEDBACK_MAX_CHARS;
}

std::string PayRecordBody(const std::string& accountUtf8) {
    return "m=GetPayRecord&username=" + CUtilexTools::UrlEncode(accountUtf8) +
           "&kindid=" + std::to_string(payrules::KIND_ID) +
           "&pageindex=1&pagesize=" + std::to_string(PAY_RECORD_PAGE_SIZE);
}

namespace {

template <size_t N>
void PutText(char (&field)[N], const rapidjson::Value& v) {
    PutUtf8Field(field, N, std::string_view(v.GetString(), v.GetStringLength()));
}

// The "ResultList" array of a reply whose integer "ResultCode" is 0, or null.
const rapidjson::Value* ResultList(std::string_view body, rapidjson::Document& doc) {
    doc.Parse(body.data(), body.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("ResultCode") ||
        !doc["ResultCode"].IsInt() || doc["ResultCode"].GetInt() != 0 || !doc.HasMember("ResultList") ||
        !doc["ResultList"].IsArray()) {
        return nullptr;
    }
    return &doc["ResultList"];
}

bool Has(const rapidjson::Value& row, const char* key, bool text) {
    return row.HasMember(key) && (text ? row[key].IsString() : row[key].IsNumber());
}

}  // namespace

std::vector<CMD_GT_RequestPayRecord> ParsePayRecords(std::string_view body) {
    std::vector<CMD_GT_RequestPayRecord> records;
    rapidjson::Document doc;
    const rapidjson::Value* list = ResultList(body, doc);
    if (list == nullptr) {
        return records;
    }
    for (const rapidjson::Value& row : list->GetArray()) {
        if (!row.IsObject() || !Has(row, "BeanScore", false) || !Has(row, "RechargeAmount", false) ||
            !Has(row, "CreateDate", true) || !Has(row, "OrderID", true)) {
            continue;
        }
        CMD_GT_RequestPayRecord r;
        std::memset(&r, 0, sizeof(r));
        const double beans = row["BeanScore"].GetDouble();
        // A count out of the field's range is kept at its limit.
        r.nBeanScore = beans >= 2147483647.0    ? INT32_MAX
                       : beans <= -2147483648.0 ? INT32_MIN
                                                : static_cast<int32_t>(beans);
        r.fRechargeAmount = static_cast<float>(row["RechargeAmount"].GetDouble());
        PutText(r.szCreateDate, row["CreateDate"]);
        PutText(r.szOrderID, row["OrderID"]);
        records.push_back(r);
    }
    return records;
}

std::string AmountText(float amount) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(amount));
    return text;
}

bool FirstRechargeOpen(std::string_view body) {
    rapidjson::Document doc;
    const rapidjson::Value* list = ResultList(body, doc);
    if (list == nullptr) {
        return false;
    }
    for (const rapidjson::Value& row : list->GetArray()) {
        if (row.IsObject() && Has(row, "FirstRecharge", false) && row["FirstRecharge"].GetDouble() == 0.0) {
            return true;
        }
    }
    return false;
}

int FishNumber(int row, int slot) {
    return ENCYCLOPEDIA_ROWS * ENCYCLOPEDIA_SLOTS - 1 - ENCYCLOPEDIA_SLOTS * row - slot;
}

std::string FishPicture(int number) {
    char name[40];
    std::snprintf(name, sizeof(name), "image/baike/xy%02d.png", number);
    return name;
}

std::string FishTextKey(int number) {
    return "ysm" + std::to_string(number);
}

}  // namespace servicerules
