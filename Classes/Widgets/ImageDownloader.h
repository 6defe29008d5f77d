// Pictures from URLs the servers give (custom avatars, adverts, the QR code):
// CImageDownloader fetches a picture once, keeps it in the app's writable
// storage under a file name the caller chooses ("face%d.png", "GameAD_%d.jpg")
// and from then on serves the stored file without asking the network again.
// Deliveries go through CImageNotificationCenter, on the main thread, as a
// sprite frame of the picture (null when the stored bytes do not decode).
//
// Only pictures that decode are stored, so a failed or garbled download is
// asked for again by the next request for that name. A requester whose node
// (or target) nobody else holds any more when the picture comes gets nothing.
#pragma once

#include <map>
#include <string>

#include "engine/core/Node.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/services/NotificationCenter.h"

// The requester's handler: its node and the picture (null when unreadable).
using SEL_ImageLoaded = void (eng::Ref::*)(eng::Node* node, eng::SpriteFrame* frame);
#define IMAGE_LOADED(method) static_cast<SEL_ImageLoaded>(&method)

// One pending request, the notification's object.
class imgstruct : public eng::Ref {
public:
    imgstruct() = default;
    bool init() { return true; }

    std::string fileName;
    std::string notificationName;
    eng::Retained<eng::Node> node;
    eng::Retained<eng::Ref> target;
    SEL_ImageLoaded callback = nullptr;
    bool flag = false;
};

class CImageNotificationCenter : public eng::NotificationCenter {
public:
    static CImageNotificationCenter* sharedImageNotificationCenter();

    // Registers a one-shot observer for a request and names it ("%d" of a
    // counter raised per request).
    std::string addObserver(const char* fileName, eng::Node* node, bool flag, eng::Ref* target,
                            SEL_ImageLoaded callback);
    void removeObserver(const std::string& name);
    void postNotification(const std::string& name);
    // The observer's handler: reads the stored picture, drops the observer and
    // calls the requester back.
    void imageLoaded(eng::Ref* object);

    // A frame of the whole picture stored under fileName in the writable path;
    // null when missing, not a plain file name, or not decodable.
    static eng::SpriteFrame* getSpriteFromWriteablePath(const char* fileName);
    // The sprite drawn through a mask picture scaled to its size: only the
    // mask's opaque area keeps the sprite. Null on a missing picture.
    static eng::Sprite* createMaskedSprite(eng::Sprite* sprite, const char* maskFile);

    size_t pendingCount() const { return m_pending.size(); }

    CImageNotificationCenter() = default;

private:
    int m_nCounter = 0;
    std::map<std::string, eng::Retained<imgstruct>> m_pending;
};

class CImageDownloader : public eng::Ref {
public:
    static CImageDownloader* create();
    bool init() { return true; }

    // Delivers the picture stored under fileName at once when it exists (or
    // whatever is stored when no node is given), else fetches url (http or
    // https) and stores it. False when the request was refused (a file name
    // with a folder part, a bad URL): nothing is delivered then.
    bool SendHttpRequest(eng::Ref* target, SEL_ImageLoaded callback, const char* url, eng::Node* node,
                         const char* fileName);
    void HttpRequestComplete(eng::HttpClient* client, eng::HttpResponse* response);

    // Whether a name is a plain file name in the writable path.
    static bool isStorableName(const std::string& fileName);

    CImageDownloader() = default;

private:
    std::string m_notificationName;
    std::string m_fileName;
};
