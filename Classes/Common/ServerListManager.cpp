/*
 * Builds the hall's tree from arrays of wire records and keeps a flat list per genre beside it.
 * Each insert looks up the parent of a record among nodes already present, so data has to arrive
 * from the top down: inside node, types, kinds, stations, then servers. Constructing a node links
 * it into its parent, and the insert then appends it to the flat list that owns it. Tree searches
 * serve the duplicate and parent checks, while the manager's own searches and enumerations read
 * the flat lists.
 */
#include "Common/ServerListManager.h"

#include <cstring>

#include "Common/GlobalUnits.h"
#include "engine/base/Log.h"

// ---- CListItem --------------------------------------------------------------

namespace {

// The first direct child of `genre` that the rule accepts.
template <class T, class Match>
T* FindChild(const CListItem& item, enItemGenre genre, Match match) {
    // The genre is compared before the cast because each genre value is passed to the base by one
    // node class, which is what makes the static_cast valid. Rules therefore see records of their
    // own type.
    for (size_t i = 0; i < item.GetChildCount(); ++i) {
        CListItem* child = item.EnumChildItem(i);
        if (child->GetItemGenre() == genre) {
            auto* typed = static_cast<T*>(child);
            if (match(*typed)) {
                return typed;
            }
        }
    }
    return nullptr;
}

}  // namespace

// Links the node while its derived part is still unbuilt, so just the address is stored here. The
// destructor does not unlink, so a parent's child list is good only while its children live; the
// manager frees nodes together for that reason.
CListItem::CListItem(enItemGenre genre, CListItem* parent) : m_pParent(parent), m_Genre(genre) {
    if (m_pParent != nullptr) {
        m_pParent->m_ChildItems.push_back(this);
    }
}

CListItem* CListItem::EnumChildItem(size_t index) const {
    return index < m_ChildItems.size() ? m_ChildItems[index] : nullptr;
}

CListType* CListItem::SearchTypeItem(uint16_t typeID) const {
    return FindChild<CListType>(
        *this, ItemGenre_Type, [typeID](const CListType& type) { return type.m_GameType.wTypeID == typeID; });
}

CListKind* CListItem::SearchKindItem(uint16_t kindID) const {
    return FindChild<CListKind>(
        *this, ItemGenre_Kind, [kindID](const CListKind& kind) { return kind.m_GameKind.wKindID == kindID; });
}

// Station ids count only together with their kind id. The deep search is depth first after the
// direct children: with stations 1 and 2 under a kind and 3 under 1, looking for 3 rejects 1 and
// 2, then finds it inside 1. Children of other genres are entered too, and a node without children
// simply yields null.
CListStation* CListItem::SearchStationItem(uint16_t kindID, uint16_t stationID, bool deep) const {
    CListStation* station =
        FindChild<CListStation>(*this, ItemGenre_Station, [kindID, stationID](const CListStation& s) {
            return s.m_GameStation.wKindID == kindID && s.m_GameStation.wStationID == stationID;
        });
    if (station != nullptr) {
        return station;
    }
    if (deep) {
        for (CListItem* child : m_ChildItems) {
            if (CListStation* found = child->SearchStationItem(kindID, stationID, true)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Works like SearchStationItem, so a deep search from a kind reaches rooms directly under it as
// well as rooms inside nested stations.
CListServer* CListItem::SearchServerItem(uint16_t kindID, uint16_t serverID, bool deep) const {
    CListServer* server =
        FindChild<CListServer>(*this, ItemGenre_Server, [kindID, serverID](const CListServer& s) {
            return s.m_GameServer.wKindID == kindID && s.m_GameServer.wServerID == serverID;
        });
    if (server != nullptr) {
        return server;
    }
    if (deep) {
        for (CListItem* child : m_ChildItems) {
            if (CListServer* found = child->SearchServerItem(kindID, serverID, true)) {
                return found;
            }
        }
    }
    return nullptr;
}

CListServer::CListServer(CListItem* parent, CListKind* kind, const tagGameServer& server)
    : CListItem(ItemGenre_Server, parent), m_pListKind(kind), m_GameServer(server) {
    // The name is read as a C string everywhere: keep it inside its field.
    m_GameServer.szServerName[SERVER_NAME_SIZE - 1] = '\0';
}

// ---- CServerListManager -----------------------------------------------------

namespace {

// The lists grow by appending and are emptied only on destruction, so a position keeps naming the
// same node for the manager's lifetime.
template <class T>
T* At(const std::vector<T*>& list, size_t index) {
    return index < list.size() ? list[index] : nullptr;
}

// Deletes by list, not by walking the tree. Each node sits in one flat list, so it is deleted
// once.
template <class T>
void FreeAll(std::vector<T*>& list) {
    for (T* node : list) {
        delete node;
    }
    list.clear();
}

// The mode is read when a record is inserted, so switching it later neither removes nor adds rooms
// already handled. A room of type 256 passes in normal mode and is dropped in restricted mode.
bool IsShownRoom(const tagGameServer& server) {
    if (server.wKindID != FISH_KIND_ID) {
        return false;
    }
    if (g_GlobalUnits.m_bRestrictedMode) {
        return server.wServerType == SERVER_TYPE_TABLE;
    }
    return server.wServerType == SERVER_TYPE_TABLE || server.wServerType == SERVER_TYPE_MATCH ||
           server.wServerType == SERVER_TYPE_MATCH_TIMED;
}

}  // namespace

// Children go before their parents, though node destructors follow no links and so do not depend
// on this order.
CServerListManager::~CServerListManager() {
    FreeAll(m_ServerList);
    FreeAll(m_StationList);
    FreeAll(m_KindList);
    FreeAll(m_TypeList);
    FreeAll(m_InsideList);
}

bool CServerListManager::InitServerListManager() {
    tagGameInside inside{};
    // The record starts zeroed and at most 63 of the 64 bytes are written, so the name stays
    // terminated.
    std::strncpy(inside.szName, SERVER_LIST_INSIDE_NAME, sizeof(inside.szName) - 1);
    m_InsideList.push_back(new CListInside(nullptr, inside));
    return true;
}

bool CServerListManager::InsertTypeItem(const tagGameType* records, uint16_t count) {
    if (count == 0 || records == nullptr) {
        return false;
    }
    // Types hang under the first inside node, so InitServerListManager or InsertInsideItem has to
    // run first.
    if (m_InsideList.empty()) {
        ENG_LOGE("serverlist", "types before the inside node: dropped");
        return false;
    }
    CListInside* root = m_InsideList.front();
    for (uint16_t i = 0; i < count; ++i) {
        // A new node joins the root at once, so this also catches repeats within one array: ids 1,
        // 2, 1 make two nodes.
        if (root->SearchTypeItem(records[i].wTypeID) != nullptr) {
            continue;
        }
        m_TypeList.push_back(new CListType(root, records[i]));
    }
    return true;
}

bool CServerListManager::InsertKindItem(const tagGameKind* records, uint16_t count) {
    CListType* type = nullptr;
    for (uint16_t i = 0; records != nullptr && i < count; ++i) {
        const tagGameKind& record = records[i];
        // The last type found is reused, so a run of records with the same type id costs one
        // lookup. An unknown type is looked up again for each record.
        if (type == nullptr || type->m_GameType.wTypeID != record.wTypeID) {
            type = SearchTypeItem(record.wTypeID);
        }
        if (type == nullptr || type->SearchKindItem(record.wKindID) != nullptr) {
            continue;
        }
        m_KindList.push_back(new CListKind(type, record));
    }
    return true;
}

bool CServerListManager::InsertStationItem(const tagGameStation* records, uint16_t count) {
    CListKind* kind = nullptr;
    CListStation* parentStation = nullptr;
    for (uint16_t i = 0; records != nullptr && i < count; ++i) {
        const tagGameStation& record = records[i];
        if (kind == nullptr || kind->m_GameKind.wKindID != record.wKindID) {
            kind = SearchKindItem(record.wKindID);
            parentStation = nullptr;  // the station cache belongs to one kind
        }
        // The search is deep because a station may already sit below another station of this kind.
        if (kind == nullptr || kind->SearchStationItem(record.wKindID, record.wStationID, true) != nullptr) {
            continue;
        }
        CListItem* parent = kind;
        if (record.wParentStationID != 0) {
            if (parentStation == nullptr ||
                parentStation->m_GameStation.wStationID != record.wParentStationID) {
                parentStation = kind->SearchStationItem(record.wKindID, record.wParentStationID, true);
            }
            // A station listed ahead of its parent is skipped and not retried. Given station 5
            // with parent 2, followed by station 2 with parent 0, only station 2 is added.
            if (parentStation == nullptr) {
                continue;
            }
            parent = parentStation;
        }
        m_StationList.push_back(new CListStation(parent, kind, record));
    }
    return true;
}

bool CServerListManager::InsertServerItem(const tagGameServer* records, uint16_t count) {
    CListKind* kind = nullptr;
    CListStation* station = nullptr;
    for (uint16_t i = 0; records != nullptr && i < count; ++i) {
        const tagGameServer& record = records[i];
        if (kind == nullptr || kind->m_GameKind.wKindID != record.wKindID) {
            kind = SearchKindItem(record.wKindID);
            // The test below compares the station id alone. Without this reset, station 3 of one
            // kind would be taken as the parent for a room in station 3 of the next kind.
            station = nullptr;
        }
        // Rooms left out by IsShownRoom are not in the tree, so a repeated record for one goes
        // through the filter again.
        if (kind == nullptr || kind->SearchServerItem(record.wKindID, record.wServerID, true) != nullptr) {
            continue;
        }
        CListItem* parent = kind;
        if (record.wStationID != 0) {
            if (station == nullptr || station->m_GameStation.wStationID != record.wStationID) {
                station = kind->SearchStationItem(record.wKindID, record.wStationID, true);
            }
            if (station == nullptr) {
                continue;
            }
            parent = station;
        }
        // Decided before the node joins the tree: a room that is not shown
        // never becomes a child anywhere.
        if (!IsShownRoom(record)) {
            continue;
        }
        // The kind is passed as well as the parent, so a room inside a station still points
        // straight to its kind.
        m_ServerList.push_back(new CListServer(parent, kind, record));
    }
    return true;
}

// Inside nodes have no parent and no duplicate check. If the list was empty, the first record here
// becomes the root for later types.
bool CServerListManager::InsertInsideItem(const tagGameInside* records, uint16_t count) {
    for (uint16_t i = 0; records != nullptr && i < count; ++i) {
        m_InsideList.push_back(new CListInside(nullptr, records[i]));
    }
    return true;
}

CListType* CServerListManager::EnumTypeItem(size_t index) const {
    return At(m_TypeList, index);
}
CListKind* CServerListManager::EnumKindItem(size_t index) const {
    return At(m_KindList, index);
}
CListStation* CServerListManager::EnumStationItem(size_t index) const {
    return At(m_StationList, index);
}
CListServer* CServerListManager::EnumServerItem(size_t index) const {
    return At(m_ServerList, index);
}
CListInside* CServerListManager::EnumInsideItem(size_t index) const {
    return At(m_InsideList, index);
}

CListType* CServerListManager::SearchTypeItem(uint16_t typeID) const {
    for (CListType* type : m_TypeList) {
        if (type->m_GameType.wTypeID == typeID) {
            return type;
        }
    }
    return nullptr;
}

CListKind* CServerListManager::SearchKindItem(uint16_t kindID) const {
    for (CListKind* kind : m_KindList) {
        if (kind->m_GameKind.wKindID == kindID) {
            return kind;
        }
    }
    return nullptr;
}

// Nested stations are in the flat list too, so no recursion is needed.
CListStation* CServerListManager::SearchStationItem(uint16_t kindID, uint16_t stationID) const {
    for (CListStation* station : m_StationList) {
        if (station->m_GameStation.wKindID == kindID && station->m_GameStation.wStationID == stationID) {
            return station;
        }
    }
    return nullptr;
}

CListServer* CServerListManager::SearchServerItem(uint16_t kindID, uint16_t serverID) const {
    for (CListServer* server : m_ServerList) {
        if (server->m_GameServer.wKindID == kindID && server->m_GameServer.wServerID == serverID) {
            return server;
        }
    }
    return nullptr;
}

// Writes to the node's own copy of the record, narrowing the count to the 32-bit field.
bool CServerListManager::UpdateGameServerOnLine(CListServer* server, unsigned long count) {
    if (server == nullptr) {
        return false;
    }
    server->m_GameServer.dwOnLineCount = static_cast<uint32_t>(count);
    return true;
}

bool CServerListManager::UpdateGameKind(uint16_t kindID) const {
    return SearchKindItem(kindID) != nullptr;
}

bool CServerListManager::UpdateGameKindOnLine(uint16_t kindID, unsigned long /*count*/) const {
    return SearchKindItem(kindID) != nullptr;
}

bool CServerListManager::UpdateGameOnLineCount(unsigned long /*count*/) const {
    return !m_InsideList.empty();
}
