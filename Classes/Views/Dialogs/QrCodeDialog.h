// ErWeiMa: the player's personal promotion QR code. It asks the public
// platform's API (the setting WeChatApiURL) for an access token with the
// application id and secret (settings, empty by default), then for a QR
// ticket of the player's game id, and shows the ticket's picture (from
// WeChatPictureURL), cached per player until it expires. Any touch or key
// closes it. The token and the secret never reach the log.
#pragma once

#include <string>

#include "Views/Dialogs/DialogFrame.h"

namespace eng {
class HttpClient;
class HttpResponse;
class Sprite;
class SpriteFrame;
}  // namespace eng

class ErWeiMa : public CDialogFrame {
public:
    static ErWeiMa* create() { return eng::makeAutoreleased<ErWeiMa>(); }
    static void Register();

    bool init() override;
    void onEnter() override;

    void onHttpRequestErWeiMaToken();
    void onHttpRequestErWeiMaTicket(const char* accessToken);
    std::string getJsonData() const;
    void onHttpRequestErWeiMaCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    void ImageDownLoad(eng::Node* node, eng::SpriteFrame* frame);

    bool onTouchBegan(eng::Touch* touch) override;
    void TVkeyArrowClicked(int code) override;
    void onClickClose() override;

    eng::Sprite* getHolder() const { return m_pHolder; }
    bool hasPicture() const { return m_bShown; }

    ErWeiMa() = default;

private:
    // The waiting box on the lobby ends with every failure and the close.
    void ClearLobbyNotice();

    eng::Sprite* m_pHolder = nullptr;
    bool m_bShown = false;
};
