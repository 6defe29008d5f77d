/*
 * Checks how flat arrays of types, kinds, stations and servers become a tree under an inside node.
 * An item is hung under a parent that is already known, so the arrays must go in from the top
 * down, and an item whose parent is missing is left out. Servers are also filtered by kind and
 * room type, and more strictly when the global restricted-mode flag is set. The tests compare the
 * manager's flat lists with the tree, and repeat a delivery to see that nothing is doubled.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/GlobalUnits.h"
#include "Common/ServerListManager.h"

namespace {

// The record is zeroed first, here and in the helpers below, so fields a test does not set hold 0
// and not stray data.
tagGameType Type(uint16_t typeID) {
    tagGameType t{};
    t.wTypeID = typeID;
    return t;
}

tagGameKind Kind(uint16_t typeID, uint16_t kindID) {
    tagGameKind k{};
    k.wTypeID = typeID;
    k.wKindID = kindID;
    // Not zero on purpose: the tree test expects the list item's own count to start at 0, which
    // shows that this value is not carried over.
    k.dwOnLineCount = 77;
    return k;
}

// A parentID of 0 puts the station directly under its kind.
tagGameStation Station(uint16_t kindID, uint16_t parentID, uint16_t stationID) {
    tagGameStation s{};
    s.wKindID = kindID;
    s.wParentStationID = parentID;
    s.wStationID = stationID;
    return s;
}

// A stationID of 0 puts the room directly under its kind. The port follows from the ID, so room 2
// must come back with 9002.
tagGameServer Server(uint16_t kindID, uint16_t serverID, uint16_t stationID, uint16_t serverType) {
    tagGameServer s{};
    s.wKindID = kindID;
    s.wServerID = serverID;
    s.wStationID = stationID;
    s.wServerType = serverType;
    s.wServerPort = static_cast<uint16_t>(9000 + serverID);
    s.dwServerAddr = 0x0100007F;  // 127.0.0.1 in network order
    std::snprintf(s.szServerName, sizeof(s.szServerName), "room%u", serverID);
    return s;
}

// The hall as one logon delivers it.
struct Hall {
    std::vector<tagGameType> types{Type(1), Type(2)};
    // Kind 300 names type 9, which is not in the list, so the kind and what hangs below it have no
    // place in the tree.
    std::vector<tagGameKind> kinds{Kind(1, 100), Kind(1, 200), Kind(9, 300)};
    // The order matters: 11 follows its parent 10, but 12 names 13 before 13 has arrived.
    std::vector<tagGameStation> stations{Station(100, 0, 10), Station(100, 10, 11), Station(100, 13, 12),
                                         Station(100, 0, 13), Station(300, 0, 30)};
    // Rooms 1, 2, 4 and 8 are the ones to survive: 1 and 4 directly under kind 100, 2 below two
    // nested stations and 8 under station 13. The others each fail for a reason of their own.
    std::vector<tagGameServer> servers{
        Server(100, 1, 0, SERVER_TYPE_TABLE),
        Server(100, 2, 11, SERVER_TYPE_MATCH),
        Server(100, 3, 10, 3),
        Server(100, 4, 0, SERVER_TYPE_MATCH_TIMED),
        Server(200, 5, 0, SERVER_TYPE_TABLE),
        Server(100, 6, 99, SERVER_TYPE_TABLE),
        Server(300, 7, 30, SERVER_TYPE_TABLE),
        Server(100, 8, 13, SERVER_TYPE_TABLE),
    };

    // Parents go in before children, starting with the init call that creates the inside node for
    // the types. Each delivery makes that call again, so a second one adds a second inside node.
    void Deliver(CServerListManager& m) const {
        m.InitServerListManager();
        m.InsertTypeItem(types.data(), static_cast<uint16_t>(types.size()));
        m.InsertKindItem(kinds.data(), static_cast<uint16_t>(kinds.size()));
        m.InsertStationItem(stations.data(), static_cast<uint16_t>(stations.size()));
        m.InsertServerItem(servers.data(), static_cast<uint16_t>(servers.size()));
    }
};

class ServerList : public ::testing::Test {
protected:
    // The flag is global, so it is cleared before and after each test; a filter case that sets it
    // would otherwise change what later tests keep.
    void SetUp() override { g_GlobalUnits.m_bRestrictedMode = 0; }
    void TearDown() override { g_GlobalUnits.m_bRestrictedMode = 0; }

    // Walks the flat list until the index runs past the end and null comes back.
    static std::vector<uint16_t> ServerIDs(const CServerListManager& m) {
        std::vector<uint16_t> ids;
        for (size_t i = 0; CListServer* s = m.EnumServerItem(i); ++i) {
            ids.push_back(s->m_GameServer.wServerID);
        }
        return ids;
    }
    // Counts the node itself and everything below it, so the total can be compared with the
    // manager's flat list.
    static size_t CountServersInTree(const CListItem* node) {
        size_t n = node->GetItemGenre() == ItemGenre_Server ? 1 : 0;
        for (size_t i = 0; const CListItem* child = node->EnumChildItem(i); ++i) {
            n += CountServersInTree(child);
        }
        return n;
    }

    Hall hall;
};

TEST_F(ServerList, BuildsTheTreeAndKeepsOnlyShownRooms) {
    CServerListManager m;
    hall.Deliver(m);

    ASSERT_EQ(m.GetInsideCount(), 1u);
    EXPECT_STREQ(m.EnumInsideItem(0)->m_GameInside.szName, SERVER_LIST_INSIDE_NAME);
    EXPECT_EQ(m.GetTypeCount(), 2u);
    EXPECT_EQ(m.GetKindCount(), 2u);     // kind 300 names an unknown type
    EXPECT_EQ(m.GetStationCount(), 3u);  // 12 names a later parent; 30 sits under kind 300
    EXPECT_EQ(m.SearchStationItem(100, 12), nullptr);
    EXPECT_EQ(m.SearchStationItem(300, 30), nullptr);
    // 3: type 3; 5: kind 200; 6: unknown station; 7: orphan kind.
    EXPECT_EQ(ServerIDs(m), (std::vector<uint16_t>{1, 2, 4, 8}));

    CListKind* kind = m.SearchKindItem(100);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->GetParentItem(), m.SearchTypeItem(1));
    EXPECT_EQ(kind->m_dwOnLineCount, 0u);
    // A dropped room is nowhere in the tree either.
    EXPECT_EQ(CountServersInTree(m.EnumInsideItem(0)), m.GetServerCount());
    // A deep search finds nothing either, so the filtered room was never attached to the tree.
    EXPECT_EQ(kind->SearchServerItem(100, 3, true), nullptr);

    CListServer* deep = m.SearchServerItem(100, 2);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->m_pListKind, kind);
    EXPECT_EQ(deep->GetParentItem(), m.SearchStationItem(100, 11));
    EXPECT_EQ(m.SearchStationItem(100, 11)->GetParentItem(), m.SearchStationItem(100, 10));
    EXPECT_EQ(deep->m_GameServer.dwServerAddr, 0x0100007Fu);
    EXPECT_EQ(deep->m_GameServer.wServerPort, 9002);
}

// Rooms 1 and 4 and stations 10 and 13 are direct children of kind 100. Room 2 and station 11 lie
// deeper, so they are found only when the last argument is true.
TEST_F(ServerList, TreeSearchesGoDeepOnlyWhenAsked) {
    CServerListManager m;
    hall.Deliver(m);
    CListKind* kind = m.SearchKindItem(100);
    ASSERT_NE(kind, nullptr);

    EXPECT_EQ(kind->SearchServerItem(100, 1, false), m.SearchServerItem(100, 1));
    EXPECT_EQ(kind->SearchServerItem(100, 2, false), nullptr);
    EXPECT_EQ(kind->SearchServerItem(100, 2, true), m.SearchServerItem(100, 2));
    EXPECT_EQ(kind->SearchStationItem(100, 11, false), nullptr);
    EXPECT_EQ(kind->SearchStationItem(100, 11, true), m.SearchStationItem(100, 11));
    // Room 1 exists here under kind 100; the search must match the kind as well as the room ID.
    EXPECT_EQ(kind->SearchServerItem(200, 1, true), nullptr);
    EXPECT_EQ(m.SearchTypeItem(1)->SearchKindItem(100), kind);
    EXPECT_EQ(m.EnumInsideItem(0)->SearchTypeItem(2), m.SearchTypeItem(2));
    EXPECT_EQ(kind->EnumChildItem(kind->GetChildCount()), nullptr);
}

// Station 12 has to leave the list first: by the second delivery its parent 13 would already be
// known, so it would be added then and change the counts.
TEST_F(ServerList, SecondDeliveryAddsNothing) {
    // Parents first throughout, as a well-formed list comes.
    hall.stations.erase(hall.stations.begin() + 2);
    CServerListManager m;
    hall.Deliver(m);
    const std::vector<uint16_t> before = ServerIDs(m);
    const size_t kindChildren = m.SearchKindItem(100)->GetChildCount();
    hall.Deliver(m);  // a second logon in the same process
    EXPECT_EQ(m.GetInsideCount(), 2u);
    EXPECT_EQ(m.GetTypeCount(), 2u);
    EXPECT_EQ(m.GetKindCount(), 2u);
    EXPECT_EQ(m.GetStationCount(), 3u);
    // Station 11 still has only room 2 below it, so the repeated room was not attached twice.
    EXPECT_EQ(m.SearchKindItem(100)->SearchStationItem(100, 11, true)->GetChildCount(), 1u);
    EXPECT_EQ(ServerIDs(m), before);
    EXPECT_EQ(m.SearchKindItem(100)->GetChildCount(), kindChildren);
    EXPECT_EQ(m.EnumInsideItem(1)->GetChildCount(), 0u);  // types stay on the first
}

struct FilterCase {
    const char* name;
    uint16_t kindID;
    uint16_t serverType;
    bool restricted;
    bool kept;
};

// Derives from ServerList for its setup and teardown, which clear the restricted flag between
// cases.
class ServerFilter : public ServerList, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(ServerFilter, KindAndRoomType) {
    const FilterCase& c = GetParam();
    g_GlobalUnits.m_bRestrictedMode = c.restricted ? 1 : 0;
    CServerListManager m;
    m.InitServerListManager();
    const tagGameType type = Type(1);
    // Both kinds are known, so a refused room of kind 200 is refused by the filter and not for
    // want of a parent.
    const tagGameKind kinds[] = {Kind(1, 100), Kind(1, 200)};
    m.InsertTypeItem(&type, 1);
    m.InsertKindItem(kinds, 2);
    const tagGameServer server = Server(c.kindID, 1, 0, c.serverType);
    // The call reports success even when the filter drops the room, so the result has to be read
    // from the lists.
    EXPECT_TRUE(m.InsertServerItem(&server, 1));
    EXPECT_EQ(m.SearchServerItem(c.kindID, 1) != nullptr, c.kept);
    EXPECT_EQ(m.SearchKindItem(c.kindID)->GetChildCount(), c.kept ? 1u : 0u);
}

// Types 2, 4 and 256 are kept under kind 100, but with the restricted flag set only type 2 is
// left.
INSTANTIATE_TEST_SUITE_P(Cases, ServerFilter,
                         ::testing::Values(FilterCase{"Table", 100, 2, false, true},
                                           FilterCase{"Match", 100, 4, false, true},
                                           FilterCase{"TimedMatch", 100, 256, false, true},
                                           FilterCase{"OtherType", 100, 3, false, false},
                                           FilterCase{"OtherKind", 200, 2, false, false},
                                           FilterCase{"RestrictedTable", 100, 2, true, true},
                                           FilterCase{"RestrictedMatch", 100, 4, true, false},
                                           FilterCase{"RestrictedTimedMatch", 100, 256, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// An empty type array is refused, while the other inserts accept a null pointer with a count of 0.
// The total online count can be updated only after the init call, so the same call fails at the
// start and succeeds at the end.
TEST_F(ServerList, EmptyArraysAndUpdates) {
    CServerListManager m;
    EXPECT_FALSE(m.UpdateGameOnLineCount(5));
    m.InitServerListManager();
    const tagGameType type = Type(1);
    EXPECT_FALSE(m.InsertTypeItem(&type, 0));
    EXPECT_TRUE(m.InsertKindItem(nullptr, 0));
    EXPECT_TRUE(m.InsertStationItem(nullptr, 0));
    EXPECT_TRUE(m.InsertServerItem(nullptr, 0));
    EXPECT_TRUE(m.InsertInsideItem(nullptr, 0));
    EXPECT_EQ(m.EnumTypeItem(0), nullptr);

    hall.Deliver(m);
    CListServer* room = m.SearchServerItem(100, 1);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(m.UpdateGameServerOnLine(room, 42));
    EXPECT_EQ(room->m_GameServer.dwOnLineCount, 42u);
    EXPECT_FALSE(m.UpdateGameServerOnLine(nullptr, 1));
    EXPECT_TRUE(m.UpdateGameKind(100));
    EXPECT_FALSE(m.UpdateGameKind(555));
    EXPECT_TRUE(m.UpdateGameKindOnLine(100, 9));
    EXPECT_EQ(m.SearchKindItem(100)->m_dwOnLineCount, 0u);  // not stored
    EXPECT_TRUE(m.UpdateGameOnLineCount(5));
}

// The name fills its whole field with no terminator. The stored copy must end inside the field, so
// strlen gives one less than SERVER_NAME_SIZE.
TEST_F(ServerList, UnterminatedRoomNameStaysInsideItsField) {
    CServerListManager m;
    hall.Deliver(m);
    tagGameServer server = Server(100, 40, 0, SERVER_TYPE_TABLE);
    std::memset(server.szServerName, 'N', sizeof(server.szServerName));
    ASSERT_TRUE(m.InsertServerItem(&server, 1));
    CListServer* room = m.SearchServerItem(100, 40);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(std::strlen(room->m_GameServer.szServerName), static_cast<size_t>(SERVER_NAME_SIZE - 1));
}

TEST_F(ServerList, StationParentIsLookedUpWithinTheKind) {
    CServerListManager m;
    m.InitServerListManager();
    const tagGameType type = Type(1);
    const tagGameKind kinds[] = {Kind(1, 100), Kind(1, 101)};
    m.InsertTypeItem(&type, 1);
    m.InsertKindItem(kinds, 2);
    // Station 5 exists under kind 100 only; kind 101's child naming it as its
    // parent must not end up under another kind's station.
    const tagGameStation stations[] = {Station(100, 0, 5), Station(101, 5, 6)};
    m.InsertStationItem(stations, 2);
    EXPECT_EQ(m.GetStationCount(), 1u);
    EXPECT_EQ(m.SearchStationItem(101, 6), nullptr);
}

// InitServerListManager is left out on purpose: without an inside node a type has no parent, so
// the insert fails and nothing is stored.
TEST_F(ServerList, TypesWithoutAnInsideNodeAreRefused) {
    CServerListManager m;
    const tagGameType type = Type(1);
    EXPECT_FALSE(m.InsertTypeItem(&type, 1));
    EXPECT_EQ(m.GetTypeCount(), 0u);
}

}  // namespace
