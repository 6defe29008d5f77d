/*
 * Downloads a picture into the writable folder and hands it to its requester as a sprite frame
 * read back from there. SendHttpRequest registers a record with the shared center under a numeric
 * name, then either posts that name at once or starts a request whose completion posts it.
 * imageLoaded reads the file, drops the record and calls the requester. The file on disk is the
 * only link between download and delivery; the bytes never travel with the notification. A
 * downloader holds one file name and one notification name, so it should carry one request at a
 * time.
 */
#include "Widgets/ImageDownloader.h"

#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/services/Files.h"

namespace {

constexpr const char* kTag = "ImageDownloader";
constexpr const char* kRequestTag = "GET_IMAGE";

// rfind with position 0 can match only at the very start, so this is a prefix test. It is case
// sensitive: a scheme in capitals is refused.
bool isWebUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Nothing is put between folder and name, so writablePath() has to end with its own separator.
std::string storedPath(const std::string& fileName) {
    return eng::Files::shared().writablePath() + fileName;
}

// The requester still wants the picture: someone besides the pending record
// holds it.
bool stillWanted(const eng::Ref* ref) {
    // The pending record itself accounts for one reference, so a count of 1 means nobody else is
    // left and 2 means the requester is still there. Null counts as wanted, which lets requests
    // without a node through.
    return ref == nullptr || ref->getReferenceCount() > 1;
}

}  // namespace

// ---- CImageNotificationCenter -----------------------------------------------

CImageNotificationCenter* CImageNotificationCenter::sharedImageNotificationCenter() {
    // Lives for the whole process.
    static CImageNotificationCenter* center = new CImageNotificationCenter();
    return center;
}

std::string CImageNotificationCenter::addObserver(const char* fileName, eng::Node* node, bool flag,
                                                  eng::Ref* target, SEL_ImageLoaded callback) {
    // Sixteen bytes hold any 32-bit counter value: at most 11 characters with a sign, plus the
    // terminator.
    char name[16];
    std::snprintf(name, sizeof name, "%d", m_nCounter++);
    auto* record = new imgstruct();
    record->fileName = fileName ? fileName : "";
    record->notificationName = name;
    record->node = node;
    record->target = target;
    record->callback = callback;
    record->flag = flag;
    m_pending[name] = record;
    // The map holds its own reference by now, so this gives up the one from new and leaves the map
    // as the owner. Released any earlier, the record would be destroyed before it was stored.
    record->release();
    eng::NotificationCenter::addObserver(this, &CImageNotificationCenter::imageLoaded, name);
    return name;
}

void CImageNotificationCenter::removeObserver(const std::string& name) {
    eng::NotificationCenter::removeObserver(this, name);
    m_pending.erase(name);
}

// A name that was already delivered or removed is no longer in the map, so posting it again does
// nothing.
void CImageNotificationCenter::postNotification(const std::string& name) {
    auto it = m_pending.find(name);
    if (it == m_pending.end()) {
        return;
    }
    // Keeps the record alive during the post, because imageLoaded erases it from the map part way
    // through.
    eng::Retained<imgstruct> record = it->second;
    eng::NotificationCenter::postNotification(name, record.get());
}

void CImageNotificationCenter::imageLoaded(eng::Ref* object) {
    auto* posted = dynamic_cast<imgstruct*>(object);
    if (!posted) {
        return;
    }
    // Needed across removeObserver below, which drops the map's reference while using a name
    // string that lives inside this very record.
    eng::Retained<imgstruct> record(posted);
    eng::Retained<eng::SpriteFrame> frame(getSpriteFromWriteablePath(record->fileName.c_str()));
    // Dropped before the handler runs, so the early returns below leave nothing pending and a
    // handler that starts a new request finds this one gone.
    removeObserver(record->notificationName);
    if (!record->target || !record->callback) {
        return;
    }
    // A requester that let go of its node or itself while waiting is skipped.
    if (!stillWanted(record->node.get()) || !stillWanted(record->target.get())) {
        ENG_LOGI(kTag, "requester gone, picture %s not delivered", record->fileName.c_str());
        return;
    }
    (record->target.get()->*(record->callback))(record->node.get(), frame.get());
}

// Goes from bytes to image to texture to frame and gives up with null at the first step that
// fails. The name is tested here again because callers can come in without passing through
// SendHttpRequest.
eng::SpriteFrame* CImageNotificationCenter::getSpriteFromWriteablePath(const char* fileName) {
    if (!fileName || !CImageDownloader::isStorableName(fileName)) {
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    // An empty file counts as a missing one, so the decoder is not handed zero bytes.
    if (!eng::Files::shared().readBytes(storedPath(fileName), &bytes) || bytes.empty()) {
        return nullptr;
    }
    eng::Retained<eng::Image> image(eng::Image::create());
    if (!image || !image->initWithImageData(bytes.data(), bytes.size())) {
        return nullptr;
    }
    eng::Texture* texture = eng::Texture::createWithImage(image.get());
    if (!texture) {
        return nullptr;
    }
    return eng::SpriteFrame::createWithTexture(
        texture,
        eng::Rect(0.f, 0.f, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())));
}

// Renders sprite and mask into two images of equal size, multiplies their alpha pixel by pixel on
// the CPU and makes a new sprite of the result. The sprite passed in is only drawn, not replaced.
eng::Sprite* CImageNotificationCenter::createMaskedSprite(eng::Sprite* sprite, const char* maskFile) {
    if (!sprite || !maskFile) {
        return nullptr;
    }
    eng::Sprite* mask = eng::Sprite::create(maskFile);
    if (!mask) {
        return nullptr;
    }
    const eng::Size size = sprite->getContentSize();
    // Fractions are cut: a content size of 100.7 by 50.2 renders as 100 by 50. A side below 1
    // becomes 0 and is refused by the check that follows, which also keeps the mask's size from
    // being a zero divisor.
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    const eng::Size maskSize = mask->getContentSize();
    if (width <= 0 || height <= 0 || maskSize.width <= 0.f || maskSize.height <= 0.f) {
        return nullptr;
    }
    // Both drawn at the frame's lower-left corner, the mask stretched over the
    // sprite; the sprite keeps the mask's coverage as its alpha.
    auto render = [width, height](eng::Node* node, const eng::Vec2& scale) -> eng::Image* {
        eng::RenderTexture* target = eng::RenderTexture::create(width, height);
        if (!target) {
            return nullptr;
        }
        // The caller's sprite may already be placed in a scene, so its anchor, position and scale
        // are saved here and put back once it is drawn.
        const eng::Vec2 oldAnchor = node->getAnchorPoint();
        const eng::Vec2 oldPosition = node->getPosition();
        const float oldScaleX = node->getScaleX();
        const float oldScaleY = node->getScaleY();
        node->setAnchorPoint(eng::Vec2(0.f, 0.f));
        node->setPosition(eng::Vec2(0.f, 0.f));
        node->setScale(scale.x, scale.y);
        target->begin();
        target->drawNode(node);
        target->end();
        node->setAnchorPoint(oldAnchor);
        node->setPosition(oldPosition);
        node->setScale(oldScaleX, oldScaleY);
        return target->newImage();
    };
    eng::Retained<eng::Image> picture(render(sprite, eng::Vec2(1.f, 1.f)));
    // A 50 by 200 mask over a 100 by 100 sprite is drawn at scale 2 by 0.5, so pixel (x, y) means
    // the same spot in both images.
    eng::Retained<eng::Image> coverage(render(mask, eng::Vec2(static_cast<float>(width) / maskSize.width,
                                                              static_cast<float>(height) / maskSize.height)));
    if (!picture || !coverage) {
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            eng::Color4B c = picture->pixelAt(x, y);
            // The product is formed in int, so it cannot wrap: 200 and 128 give 25600 / 255 = 100.
            // Mask alpha 255 leaves the pixel as it was, 0 makes it fully transparent.
            c.a = static_cast<uint8_t>(c.a * coverage->pixelAt(x, y).a / 255);
            picture->setPixel(x, y, c);
        }
    }
    eng::Texture* texture = eng::Texture::createWithImage(picture.get());
    return texture ? eng::Sprite::createWithTexture(texture) : nullptr;
}

// ---- CImageDownloader -------------------------------------------------------

CImageDownloader* CImageDownloader::create() {
    return eng::makeAutoreleased<CImageDownloader>();
}

// Keeps folder parts out of the name, and embedded NULs, which would cut it short in C string
// calls. The ".." test looks anywhere in the name, so "a..png" is refused while "face12.png"
// passes.
bool CImageDownloader::isStorableName(const std::string& fileName) {
    return !fileName.empty() && fileName.find('/') == std::string::npos &&
           fileName.find('\\') == std::string::npos && fileName.find("..") == std::string::npos &&
           fileName.find('\0') == std::string::npos;
}

// True means the request was accepted, not that a picture came. For a stored picture the post
// happens inside this call, so callers must be ready for their handler to run before it returns.
bool CImageDownloader::SendHttpRequest(eng::Ref* target, SEL_ImageLoaded callback, const char* url,
                                       eng::Node* node, const char* fileName) {
    if (!fileName || !isStorableName(fileName)) {
        ENG_LOGW(kTag, "picture name refused: %s", fileName ? fileName : "(null)");
        return false;
    }
    m_fileName = fileName;
    CImageNotificationCenter* center = CImageNotificationCenter::sharedImageNotificationCenter();
    const bool stored = eng::Files::shared().exists(storedPath(m_fileName));
    // The url is not looked at on this branch: an existing file is served even when the address
    // has changed, so a changed picture needs a new file name. With neither node nor file, the
    // handler gets a null frame.
    if (stored || !node) {
        m_notificationName = center->addObserver(fileName, node, false, target, callback);
        center->postNotification(m_notificationName);
        return true;
    }
    const std::string address = url ? url : "";
    // Tested before addObserver, so a refused address leaves no pending record behind.
    if (!isWebUrl(address)) {
        ENG_LOGW(kTag, "picture address refused for %s", fileName);
        return false;
    }
    m_notificationName = center->addObserver(fileName, node, false, target, callback);
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setUrl(address);
    request->setRequestType(eng::HttpRequest::Type::Get);
    request->setTag(kRequestTag);
    request->setResponseCallback(this, &CImageDownloader::HttpRequestComplete);
    eng::HttpClient::getInstance()->send(request);
    return true;
}

// Without a usable response the observer is removed and the handler is not called. Any successful
// response with data ends in a post, and the handler then gets whatever imageLoaded finds on disk.
void CImageDownloader::HttpRequestComplete(eng::HttpClient* /*client*/, eng::HttpResponse* response) {
    CImageNotificationCenter* center = CImageNotificationCenter::sharedImageNotificationCenter();
    if (!response) {
        center->removeObserver(m_notificationName);
        return;
    }
    if (!response->isSucceed() || response->getResponseDataSize() == 0) {
        ENG_LOGW(kTag, "picture %s not fetched: status %ld %s", m_fileName.c_str(),
                 response->getResponseCode(), response->getErrorBuffer().c_str());
        center->removeObserver(m_notificationName);
        return;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(response->getResponseData());
    const size_t size = response->getResponseDataSize();
    // Decoded only as a test; the delivered frame is decoded again from the stored file.
    eng::Retained<eng::Image> probe(eng::Image::create());
    const std::string path = storedPath(m_fileName);
    if (probe && probe->initWithImageData(bytes, size)) {
        // The write has to be atomic because SendHttpRequest takes mere existence as proof of a
        // finished download; a half-written file would be served from then on.
        if (eng::Files::shared().writeBytesAtomic(path, bytes, size)) {
            ENG_LOGI(kTag, "path: %s", path.c_str());
        } else {
            ENG_LOGW(kTag, "picture %s could not be stored", path.c_str());
        }
    } else {
        // Not kept: the requester gets no picture now and the next request
        // for this name asks again.
        ENG_LOGW(kTag, "picture %s does not decode; not stored", m_fileName.c_str());
    }
    center->postNotification(m_notificationName);
}
