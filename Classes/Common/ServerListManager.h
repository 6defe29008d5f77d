// CServerListManager: the hall's structure as the logon server sends it (game
// types, kinds, stations and servers), built into a tree under an inside node,
// with a flat list of each genre for lookups. The manager owns every node.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The fishing game's kind id; only its rooms are kept.
inline constexpr uint16_t FISH_KIND_ID = 100;
// Room types that the hall shows: table rooms and the two match types.
inline constexpr uint16_t SERVER_TYPE_TABLE = 2;
inline constexpr uint16_t SERVER_TYPE_MATCH = 4;
inline constexpr uint16_t SERVER_TYPE_MATCH_TIMED = 256;
// Name of the inside node that the manager builds for itself.
inline constexpr const char* SERVER_LIST_INSIDE_NAME = "vexa4";

// ---- Wire records (little-endian, natural alignment) ------------------------

struct tagGameType {
    uint16_t wReserved0;
    uint16_t wTypeID;
    char cbReserved[34];
};
static_assert(sizeof(tagGameType) == 38);

struct tagGameKind {
    uint16_t wReserved0;
    uint16_t wTypeID;
    uint16_t wKindID;
    uint16_t wReserved1;
    uint32_t dwReserved2;
    uint32_t dwOnLineCount;
    char cbReserved[68];
};
static_assert(sizeof(tagGameKind) == 84);
static_assert(offsetof(tagGameKind, wKindID) == 4);
static_assert(offsetof(tagGameKind, dwOnLineCount) == 12);

struct tagGameStation {
    uint16_t wReserved0;
    uint16_t wKindID;
    uint16_t wParentStationID;  // 0: directly under the kind
    uint16_t wStationID;
    char cbReserved[32];
};
static_assert(sizeof(tagGameStation) == 40);
static_assert(offsetof(tagGameStation, wStationID) == 6);

inline constexpr int SERVER_NAME_SIZE = 66;

struct tagGameServer {
    uint16_t wReserved0;
    uint16_t wKindID;
    uint16_t wServerID;
    uint16_t wStationID;  // 0: directly under the kind
    uint16_t wServerPort;
    uint16_t wReserved1;
    uint32_t dwServerAddr;  // IPv4, network byte order
    uint32_t dwReserved2[2];
    uint32_t dwOnLineCount;
    char szServerName[SERVER_NAME_SIZE];  // GB2312, NUL-terminated
    uint16_t wServerType;
    uint32_t dwReserved3[3];
    int32_t lMinEnterScore;
    uint32_t dwReserved4;
};
static_assert(sizeof(tagGameServer) == 116);
static_assert(offsetof(tagGameServer, wServerPort) == 8);
static_assert(offsetof(tagGameServer, dwServerAddr) == 12);
static_assert(offsetof(tagGameServer, dwOnLineCount) == 24);
static_assert(offsetof(tagGameServer, szServerName) == 28);
static_assert(offsetof(tagGameServer, wServerType) == 94);
static_assert(offsetof(tagGameServer, lMinEnterScore) == 108);

struct tagGameInside {
    uint32_t dwReserved[2];
    char szName[64];
};
static_assert(sizeof(tagGameInside) == 72);
static_assert(offsetof(tagGameInside, szName) == 8);

// ---- Tree nodes -------------------------------------------------------------

enum enItemGenre {
    ItemGenre_Type = 0,
    ItemGenre_Kind = 1,
    ItemGenre_Station = 2,
    ItemGenre_Server = 3,
    ItemGenre_Inside = 4,
};

class CListType;
class CListKind;
class CListStation;
class CListServer;

class CListItem {
public:
    virtual ~CListItem() = default;
    CListItem(const CListItem&) = delete;
    CListItem& operator=(const CListItem&) = delete;

    enItemGenre GetItemGenre() const { return m_Genre; }
    CListItem* GetParentItem() const { return m_pParent; }
    size_t GetChildCount() const { return m_ChildItems.size(); }

    // Child i, or null past the end.
    CListItem* EnumChildItem(size_t index) const;
    // Among the direct children of that genre.
    CListType* SearchTypeItem(uint16_t typeID) const;
    CListKind* SearchKindItem(uint16_t kindID) const;
    // Direct children of that genre first, then (deep) each child's subtree in
    // child order; the first match.
    CListStation* SearchStationItem(uint16_t kindID, uint16_t stationID, bool deep) const;
    CListServer* SearchServerItem(uint16_t kindID, uint16_t serverID, bool deep) const;

protected:
    // A node built with a parent joins the parent's children at once.
    CListItem(enItemGenre genre, CListItem* parent);

private:
    [[maybe_unused]] uint32_t m_dwReserved = 0;  // not used
    CListItem* m_pParent;
    std::vector<CListItem*> m_ChildItems;  // not owned
    enItemGenre m_Genre;
};

class CListType : public CListItem {
public:
    CListType(CListItem* parent, const tagGameType& type)
        : CListItem(ItemGenre_Type, parent), m_GameType(type) {}
    tagGameType m_GameType;
};

class CListKind : public CListItem {
public:
    CListKind(CListItem* parent, const tagGameKind& kind)
        : CListItem(ItemGenre_Kind, parent), m_GameKind(kind) {}
    uint32_t m_dwOnLineCount = 0;
    tagGameKind m_GameKind;
};

class CListStation : public CListItem {
public:
    CListStation(CListItem* parent, CListKind* kind, const tagGameStation& station)
        : CListItem(ItemGenre_Station, parent), m_pListKind(kind), m_GameStation(station) {}
    CListKind* m_pListKind;
    tagGameStation m_GameStation;
};

class CListServer : public CListItem {
public:
    CListServer(CListItem* parent, CListKind* kind, const tagGameServer& server);
    CListKind* m_pListKind;
    tagGameServer m_GameServer;
};

class CListInside : public CListItem {
public:
    CListInside(CListItem* parent, const tagGameInside& inside)
        : CListItem(ItemGenre_Inside, parent), m_GameInside(inside) {}
    tagGameInside m_GameInside;
};

// ---- The manager ------------------------------------------------------------

class CServerListManager {
public:
    CServerListManager() = default;
    virtual ~CServerListManager();
    CServerListManager(const CServerListManager&) = delete;
    CServerListManager& operator=(const CServerListManager&) = delete;

    // Appends an inside node named SERVER_LIST_INSIDE_NAME; types attach to the
    // first inside node.
    bool InitServerListManager();

    // Records whose parent is unknown, or that are already in the tree, are
    // skipped. InsertTypeItem returns false for an empty array; the others
    // always return true.
    bool InsertTypeItem(const tagGameType* records, uint16_t count);
    bool InsertKindItem(const tagGameKind* records, uint16_t count);
    bool InsertStationItem(const tagGameStation* records, uint16_t count);
    // Keeps only the fishing game's table and match rooms (only table rooms in
    // restricted mode).
    bool InsertServerItem(const tagGameServer* records, uint16_t count);
    bool InsertInsideItem(const tagGameInside* records, uint16_t count);

    // Position i of a flat list, or null past its end.
    CListType* EnumTypeItem(size_t index) const;
    CListKind* EnumKindItem(size_t index) const;
    CListStation* EnumStationItem(size_t index) const;
    CListServer* EnumServerItem(size_t index) const;
    CListInside* EnumInsideItem(size_t index) const;

    size_t GetTypeCount() const { return m_TypeList.size(); }
    size_t GetKindCount() const { return m_KindList.size(); }
    size_t GetStationCount() const { return m_StationList.size(); }
    size_t GetServerCount() const { return m_ServerList.size(); }
    size_t GetInsideCount() const { return m_InsideList.size(); }

    CListType* SearchTypeItem(uint16_t typeID) const;
    CListKind* SearchKindItem(uint16_t kindID) const;
    CListStation* SearchStationItem(uint16_t kindID, uint16_t stationID) const;
    CListServer* SearchServerItem(uint16_t kindID, uint16_t serverID) const;

    // Stores the count as the room's online count; false for null.
    bool UpdateGameServerOnLine(CListServer* server, unsigned long count);
    // Whether the kind exists (nothing is stored).
    bool UpdateGameKind(uint16_t kindID) const;
    bool UpdateGameKindOnLine(uint16_t kindID, unsigned long count) const;
    // Whether there is an inside node (nothing is stored).
    bool UpdateGameOnLineCount(unsigned long count) const;

private:
    std::vector<CListType*> m_TypeList;
    std::vector<CListKind*> m_KindList;
    std::vector<CListStation*> m_StationList;
    std::vector<CListServer*> m_ServerList;
    std::vector<CListInside*> m_InsideList;
};
