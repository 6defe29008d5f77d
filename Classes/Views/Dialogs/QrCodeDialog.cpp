/*
 * Shows a player's QR picture on a card by chaining three web requests. Entering the scene asks
 * for an access token, the token reply triggers a POST for a ticket, and the ticket reply starts a
 * picture download into the holder sprite. The two text replies share one completion handler,
 * which tells them apart by request tag. A waiting notice on the parent spans the whole chain and
 * is cleared when the picture arrives, when a reply has no usable value, or on closing.
 */
#include "Views/Dialogs/QrCodeDialog.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "Common/AutoScreenSize.h"
#include "Common/GlobalUnits.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/DialogRules.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "Widgets/ImageDownloader.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/SpriteImage.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/services/Files.h"
#include "engine/services/Settings.h"

namespace {

constexpr const char* kTag = "qr-code";

// An empty result counts as unset, so a setting saved as blank still yields the fallback address.
std::string Setting(const char* key, const std::string& fallback) {
    const std::string value = eng::Settings::shared().getString(key, fallback);
    return value.empty() ? fallback : value;
}

std::string ApiBase() {
    return Setting(dialogrules::SETTINGS_KEY_WECHAT_API, lobbyweb::DEFAULT_WEB_SERVICE);
}

std::string PictureBase() {
    return Setting(dialogrules::SETTINGS_KEY_WECHAT_PICTURE, lobbyweb::DEFAULT_WEB_SERVICE);
}

bool OpenQrCode(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, ErWeiMa::create(), LobbyService::QrCode, zOrder);
}

// Drops the player's stored picture once its code has expired.
void DropExpiredPicture(const std::string& name) {
    const std::string path = eng::Files::shared().writablePath() + name;
    struct stat info {};
    // A failing stat normally means that no picture is stored for this player, so there is nothing
    // to drop.
    if (stat(path.c_str(), &info) != 0) {
        return;
    }
    // The age is counted from the file's last modification, which is when the picture was written.
    if (dialogrules::QrCacheExpired(static_cast<int64_t>(info.st_mtime),
                                    static_cast<int64_t>(std::time(nullptr)))) {
        ENG_LOGI(kTag, "the stored QR picture has expired");
        std::remove(path.c_str());
    }
}

}  // namespace

void ErWeiMa::Register() {
    CLobbyScene::RegisterService(LobbyService::QrCode, &OpenQrCode);
}

bool ErWeiMa::init() {
    DialogFrameStyle style;
    // No close button is needed because onTouchBegan and TVkeyArrowClicked both close the dialog.
    style.closeButton = false;
    if (!initFrame(style)) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    const float s = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    eng::Sprite* card = eng::Sprite::create("image/UI/erweima.png");
    if (card == nullptr) {
        return false;
    }
    card->setPosition({win.width / 2.f, win.height / 2.f});
    card->setScale(s);
    addChild(card, 1);
    m_pHolder = CSpriteImage::create();
    if (m_pHolder == nullptr) {
        return false;
    }
    const eng::Size cs = card->getContentSize();
    m_pHolder->setAnchorPoint({0.5f, 0.f});
    // The holder is a child of the card, so these are card units and scale with it. A card 694
    // wide puts the holder's middle at 495. The bottom anchor means a taller picture grows upward
    // from 57.
    m_pHolder->setPosition({cs.width * 495.f / 694.f, 57.f});
    m_pHolder->setScale(0.45f);
    card->addChild(m_pHolder, 1);
    return true;
}

void ErWeiMa::onEnter() {
    CDialogFrame::onEnter();
    // The request waits for onEnter because its notice hangs on the parent, which does not exist
    // yet during init.
    onHttpRequestErWeiMaToken();
}

void ErWeiMa::onHttpRequestErWeiMaToken() {
    if (eng::Node* parent = getParent()) {
        CNoticeLayer::Show(parent, NOTICE_WAITING, dialogrules::QR_WAITING_TEXT,
                           CAutoScreenSize::init()->m_dUniformScale);
    }
    auto& settings = eng::Settings::shared();
    const std::string url =
        dialogrules::QrTokenUrl(ApiBase(), settings.getString(dialogrules::SETTINGS_KEY_WECHAT_APP_ID),
                                settings.getString(dialogrules::SETTINGS_KEY_WECHAT_APP_SECRET));
    lobbyweb::Send(this, url, dialogrules::QR_TAG_TOKEN, nullptr, &ErWeiMa::onHttpRequestErWeiMaCompleted);
}

std::string ErWeiMa::getJsonData() const {
    return dialogrules::QrTicketBody(g_GlobalUnits.m_dwGameID);
}

void ErWeiMa::onHttpRequestErWeiMaTicket(const char* accessToken) {
    auto* request = new eng::HttpRequest();
    // A null token becomes empty text, since building a std::string from null is undefined.
    request->setUrl(dialogrules::QrTicketUrl(ApiBase(), accessToken != nullptr ? accessToken : ""));
    request->setTag(dialogrules::QR_TAG_TICKET);
    request->setRequestType(eng::HttpRequest::Type::Post);
    request->setHeaders({dialogrules::QR_CONTENT_TYPE});
    request->setRequestData(getJsonData());
    request->setResponseCallback(this, &ErWeiMa::onHttpRequestErWeiMaCompleted);
    eng::HttpClient::getInstance()->send(request);
    // Gives up the reference this method has held since new; the request must not be touched after
    // this.
    request->release();
}

void ErWeiMa::onHttpRequestErWeiMaCompleted(eng::HttpClient* /*client*/, eng::HttpResponse* response) {
    if (response == nullptr) {
        return;
    }
    const std::string tag = response->getTag();
    if (!tag.empty()) {
        ENG_LOGI(kTag, "%s completed", tag.c_str());
    }
    if (!response->isSucceed()) {
        // The failure text may name the address, which holds the secret.
        ENG_LOGW(kTag, "response failed");
        ClearLobbyNotice();
        return;
    }
    ENG_LOGI(kTag, "response code: %ld", response->getResponseCode());
    if (tag == dialogrules::QR_TAG_TOKEN) {
        ENG_LOGI(kTag, "GET TOKEN if");
        const auto token = dialogrules::JsonTextMember(response->bodyView(), "access_token");
        // A transfer can succeed and still carry an error body, so a missing member and an empty
        // one both end the chain here.
        if (!token || token->empty()) {
            ENG_LOGW(kTag, "the token reply holds no access token (%zu bytes)",
                     response->getResponseDataSize());
            ClearLobbyNotice();
            return;
        }
        ENG_LOGI(kTag, "access token received");
        onHttpRequestErWeiMaTicket(token->c_str());
    } else if (tag == dialogrules::QR_TAG_TICKET) {
        ENG_LOGI(kTag, "POST TICKET if");
        ENG_LOGI(kTag, "result buffer: %.*s", static_cast<int>(response->getResponseDataSize()),
                 response->getResponseData());
        const auto ticket = dialogrules::JsonTextMember(response->bodyView(), "ticket");
        if (!ticket || ticket->empty()) {
            ClearLobbyNotice();
            return;
        }
        // The name is built from the game id, so players sharing a device keep separate files. The
        // expiry check has to run before the downloader is given the same name, so that an old
        // file is gone by then.
        const std::string name = dialogrules::QrCacheName(g_GlobalUnits.m_dwGameID);
        DropExpiredPicture(name);
        const std::string url = dialogrules::QrPictureUrl(PictureBase(), *ticket);
        CImageDownloader* downloader = CImageDownloader::create();
        if (downloader == nullptr || !downloader->SendHttpRequest(this, IMAGE_LOADED(ErWeiMa::ImageDownLoad),
                                                                  url.c_str(), m_pHolder, name.c_str())) {
            // If the download cannot be started, the notice is cleared here instead of in
            // ImageDownLoad.
            ClearLobbyNotice();
        }
    }
}

// Ends the chain. A null node or frame means there is no picture, and the holder is left as it
// was.
void ErWeiMa::ImageDownLoad(eng::Node* node, eng::SpriteFrame* frame) {
    if (node == nullptr || frame == nullptr) {
        ClearLobbyNotice();
        return;
    }
    ClearLobbyNotice();
    m_pHolder->setDisplayFrame(frame);
    m_bShown = true;
}

void ErWeiMa::ClearLobbyNotice() {
    // The dialog may not stand under a lobby, in which case there is no notice to clear.
    if (CLobbyScene* lobby = FindLobby()) {
        lobby->ClearNoticeLayer();
    }
}

bool ErWeiMa::onTouchBegan(eng::Touch* /*touch*/) {
    onClickClose();
    return true;
}

void ErWeiMa::TVkeyArrowClicked(int /*code*/) {
    onClickClose();
}

void ErWeiMa::onClickClose() {
    // The notice belongs to the lobby, so closing the dialog in the middle of a request would
    // otherwise leave it up. It is cleared first, while the dialog is still attached.
    ClearLobbyNotice();
    CloseDialog();
}
