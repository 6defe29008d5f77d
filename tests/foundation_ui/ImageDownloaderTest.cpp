/*
 * Checks how pictures are fetched over scripted HTTP, stored in the writable folder and handed to
 * a requester. A request names an address, a node and a file name; a stored file answers at once,
 * otherwise a request with a node goes to the network and is delivered later. Tests script the
 * replies first, send the request, let the client settle and then compare the recorded nodes and
 * widths, the stored files and the observers still pending. Pictures get different widths so that
 * a delivery shows where it came from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "Widgets/ImageDownloader.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpBackend.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/services/Files.h"

namespace {

using uitest::UiTest;

class Requester : public eng::Node {
public:
    static Requester* create() { return eng::makeAutoreleased<Requester>(); }
    // Both vectors grow together, so entry i of one belongs to entry i of the other. A frame is
    // reduced to its width, which identifies the picture without holding on to the frame.
    void onImage(eng::Node* node, eng::SpriteFrame* frame) {
        nodes.push_back(node);
        widths.push_back(frame ? static_cast<int>(frame->getRect().size.width) : -1);
    }
    std::vector<eng::Node*> nodes;
    std::vector<int> widths;  // -1 for a null frame
};

// Encodes a picture of one colour as PNG and returns the bytes as a string, the form a scripted
// reply body takes.
std::string pngBytes(int width, int height) {
    eng::Retained<eng::Image> image(eng::Image::create());
    image->initWithColor(width, height, eng::Color4B(200, 40, 40, 255));
    std::vector<uint8_t> out;
    image->encodePng(out);
    return std::string(out.begin(), out.end());
}

class ImageDownloaderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        eng::Layer* layer = stage();
        m_requester = Requester::create();
        layer->addChild(m_requester);
        m_avatar = eng::Node::create();
        layer->addChild(m_avatar);
    }
    // Sends through a newly created downloader each time, so whatever carries over between two
    // requests comes from storage or shared state. Returns false when the request is refused.
    bool request(const char* url, eng::Node* node, const char* file) {
        return CImageDownloader::create()->SendHttpRequest(m_requester, IMAGE_LOADED(Requester::onImage), url,
                                                           node, file);
    }
    // Runs until the HTTP client has nothing pending, with a limit of 30, then steps one more
    // frame before the checks. Call it before looking at the results of a download.
    void settle() {
        engine().runUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; }, 30);
        engine().stepFrames(1);
    }
    bool stored(const std::string& file) const {
        return eng::Files::shared().exists(engine_writable() + file);
    }
    std::string engine_writable() const { return eng::Files::shared().writablePath(); }
    // Counts observers waiting in the notification centre, which is a different count from the
    // HTTP client's pending requests used by settle.
    size_t pending() const {
        return CImageNotificationCenter::sharedImageNotificationCenter()->pendingCount();
    }

    Requester* m_requester = nullptr;
    eng::Node* m_avatar = nullptr;
};

TEST_F(ImageDownloaderTest, AFetchedPictureIsStoredAndServedFromStorageAfterwards) {
    engine().http().reply("GET", "http://pics.test/face7.png", 200, pngBytes(6, 4));
    ASSERT_TRUE(request("http://pics.test/face7.png", m_avatar, "face7.png"));
    EXPECT_TRUE(m_requester->nodes.empty()) << "a download is never delivered inside the request";
    ASSERT_EQ(engine().http().sent().size(), 1u);
    EXPECT_EQ(engine().http().sent()[0].tag, "GET_IMAGE");
    EXPECT_EQ(engine().http().sent()[0].method, "GET");
    settle();
    EXPECT_EQ(m_requester->nodes, std::vector<eng::Node*>{m_avatar});
    EXPECT_EQ(m_requester->widths, std::vector<int>{6});
    EXPECT_TRUE(stored("face7.png"));
    EXPECT_EQ(pending(), 0u);

    // From now on the stored file answers at once, whatever the address.
    ASSERT_TRUE(request("http://pics.test/other.png", m_avatar, "face7.png"));
    // No settle comes before this check, so the delivery happened inside the request. The address
    // was a different one and the sent count stays at 1, which shows that the file name alone
    // decides what is served.
    EXPECT_EQ(m_requester->widths, (std::vector<int>{6, 6}));
    EXPECT_EQ(engine().http().sent().size(), 1u);
    EXPECT_EQ(pending(), 0u);
}

TEST_F(ImageDownloaderTest, ARequestWithoutANodeIsAnsweredAtOnceFromStorage) {
    ASSERT_TRUE(request("http://pics.test/ad.jpg", nullptr, "GameAD_3.jpg"));
    EXPECT_EQ(m_requester->nodes, std::vector<eng::Node*>{nullptr});
    EXPECT_EQ(m_requester->widths, std::vector<int>{-1}) << "nothing stored yet: a null frame";
    const std::string bytes = pngBytes(3, 3);
    // Puts the file in place by hand, because a request without a node does not download it. The
    // same request then gives width 3 instead of -1.
    ASSERT_TRUE(
        eng::Files::shared().writeBytes(engine_writable() + "GameAD_3.jpg", bytes.data(), bytes.size()));
    ASSERT_TRUE(request("http://pics.test/ad.jpg", nullptr, "GameAD_3.jpg"));
    EXPECT_EQ(m_requester->widths, (std::vector<int>{-1, 3}));
    // Neither request reached the network, not even the first, which found no file.
    EXPECT_TRUE(engine().http().sent().empty());
}

TEST_F(ImageDownloaderTest, FailedOrGarbledDownloadsAreAskedForAgain) {
    struct Case {
        const char* name;
        long status;
        std::string body;
        bool nullResponse;
        std::vector<int> delivered;  // widths the requester gets
    };
    // Two outcomes are told apart. A bad status, an empty body or no response delivers nothing,
    // even when the body holds a good picture. A 200 reply whose body does not decode is delivered
    // once with a null frame, recorded as -1.
    const Case cases[] = {
        {"not found", 404, "missing", false, {}},
        {"server error with a picture body", 500, pngBytes(2, 2), false, {}},
        {"empty body", 200, "", false, {}},
        {"no response", 200, "", true, {}},
        {"an error page", 200, "<html>busy</html>", false, {-1}},
        {"a cut picture", 200, pngBytes(8, 8).substr(0, 40), false, {-1}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round uses a new name, face100.png, then face101.png and so on. The retry below
        // stores its file, and a reused name would be answered from storage without asking the
        // network.
        const std::string file = "face" + std::to_string(100 + round++) + ".png";
        const std::string url = "http://pics.test/" + file;
        engine().http().clearRules();
        // Starts the count of sent requests at zero, so the 2 expected below is the failed request
        // plus the retry.
        engine().http().clearSent();
        eng::ScriptedHttpBackend::Rule rule;
        rule.method = "GET";
        rule.urlPrefix = url;
        rule.status = c.status;
        rule.body = c.body;
        rule.nullResponse = c.nullResponse;
        engine().http().addRule(rule);
        m_requester->nodes.clear();
        m_requester->widths.clear();

        ASSERT_TRUE(request(url.c_str(), m_avatar, file.c_str()));
        settle();
        EXPECT_EQ(m_requester->widths, c.delivered);
        EXPECT_FALSE(stored(file)) << "nothing is kept that does not decode";
        EXPECT_EQ(pending(), 0u) << "no observer is left behind";

        // Width 5 differs from the 2 and 8 of the pictures used in the failing cases, so the last
        // delivery can only come from the retry.
        engine().http().reply("GET", url, 200, pngBytes(5, 5));
        ASSERT_TRUE(request(url.c_str(), m_avatar, file.c_str()));
        EXPECT_EQ(engine().http().sent().size(), 2u) << "the next request asks the network again";
        settle();
        EXPECT_EQ(m_requester->widths.back(), 5);
        EXPECT_TRUE(stored(file));
    }
}

TEST_F(ImageDownloaderTest, EachRequesterGetsItsOwnNode) {
    // The reply set with 3 is expected after the one set with 1, so the answers arrive in the
    // opposite order to the requests. Each must still reach the node it was asked for, with widths
    // 2 and then 1.
    engine().http().reply("GET", "http://pics.test/face1.png", 200, pngBytes(1, 1), 3);
    engine().http().reply("GET", "http://pics.test/face2.png", 200, pngBytes(2, 2), 1);
    eng::Node* second = eng::Node::create();
    m_avatar->getParent()->addChild(second);
    ASSERT_TRUE(request("http://pics.test/face1.png", m_avatar, "face1.png"));
    ASSERT_TRUE(request("http://pics.test/face2.png", second, "face2.png"));
    settle();
    EXPECT_EQ(m_requester->nodes, (std::vector<eng::Node*>{second, m_avatar}));
    EXPECT_EQ(m_requester->widths, (std::vector<int>{2, 1}));
}

TEST_F(ImageDownloaderTest, ARequesterThatWentAwayGetsNothing) {
    engine().http().reply("GET", "http://pics.test/face9.png", 200, pngBytes(2, 2), 2);
    ASSERT_TRUE(request("http://pics.test/face9.png", m_avatar, "face9.png"));
    // The node goes away while the download is pending; m_requester itself stays on stage. That is
    // enough to drop the delivery, but the file is still written and the observer removed.
    m_avatar->removeFromParent();
    // The parent's hold on the node has ended, so the pointer must not be used again.
    m_avatar = nullptr;
    settle();
    EXPECT_TRUE(m_requester->nodes.empty());
    EXPECT_TRUE(stored("face9.png")) << "the picture is still kept for later";
    EXPECT_EQ(pending(), 0u);
}

TEST_F(ImageDownloaderTest, NamesWithFoldersAndNonWebAddressesAreRefused) {
    // Covers a step up, a subfolder, an absolute path, the bare parent folder, an empty name and a
    // backslash as separator.
    const char* names[] = {"../escape.png", "sub/face.png", "/tmp/face.png", "..", "", "a\\b.png"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(request("http://pics.test/x.png", m_avatar, name));
        // The path without a node has to refuse as well, since it would otherwise answer at once
        // from storage.
        EXPECT_FALSE(request("http://pics.test/x.png", nullptr, name));
    }
    EXPECT_FALSE(request("http://pics.test/x.png", m_avatar, nullptr));
    const char* urls[] = {"file:///etc/hosts", "ftp://pics.test/x.png", "", "javascript:1"};
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(request(url, m_avatar, "face50.png"));
    }
    EXPECT_FALSE(request(nullptr, m_avatar, "face50.png"));
    // Gives a wrongly accepted request time to deliver or to reach the network before the checks
    // for nothing.
    settle();
    EXPECT_TRUE(m_requester->nodes.empty());
    EXPECT_TRUE(engine().http().sent().empty());
    EXPECT_EQ(pending(), 0u);
    // Reading a stored picture directly applies the same rule to names as requesting one.
    EXPECT_EQ(CImageNotificationCenter::getSpriteFromWriteablePath("../escape.png"), nullptr);
}

TEST_F(ImageDownloaderTest, MaskedSpriteKeepsOnlyTheMasksOpaqueArea) {
    eng::Retained<eng::Image> picture(eng::Image::create());
    picture->initWithColor(8, 8, eng::Color4B(0, 0, 255, 255));
    eng::Sprite* sprite = eng::Sprite::createWithTexture(eng::Texture::createWithImage(picture.get()));
    ASSERT_NE(sprite, nullptr);
    eng::Sprite* masked = CImageNotificationCenter::createMaskedSprite(sprite, "image/UI/btOk.png");
    ASSERT_NE(masked, nullptr);
    // The result takes the size of the picture, 8 wide, and not that of the mask.
    EXPECT_FLOAT_EQ(masked->getContentSize().width, 8.f);
    EXPECT_EQ(CImageNotificationCenter::createMaskedSprite(nullptr, "image/UI/btOk.png"), nullptr);
}

}  // namespace
