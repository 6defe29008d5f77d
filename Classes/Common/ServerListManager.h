// CServerListManager: the server tree (types, kinds, stations, servers) that
// the logon server sends, with its flat lists. The tree and its lookups come
// with the server list; until then the client state holds an empty manager.
#pragma once

class CListServer;

class CServerListManager {
public:
    CServerListManager() = default;
    virtual ~CServerListManager() = default;
    CServerListManager(const CServerListManager&) = delete;
    CServerListManager& operator=(const CServerListManager&) = delete;
};
