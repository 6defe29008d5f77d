// CGameADLayer: one login advert. A spinner and a loading text stand until
// the advert's picture arrives (downloaded once and kept as
// "GameAD_<id>.jpg"), then the picture fills the panel; its button closes the
// dialog and has the lobby show the next advert not shown yet.
#pragma once

#include <string>

#include "GlobalDef/StateRecords.h"
#include "Views/Dialogs/DialogFrame.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"

namespace eng {
class LayerColor;
class SpriteFrame;
}  // namespace eng
class CSpriteImage;

class CGameADLayer : public CDialogFrame, public CAdvertView {
public:
    static constexpr float kPanelWidth = 680.f;
    static constexpr float kPanelHeight = 330.f;

    static CGameADLayer* create() { return eng::makeAutoreleased<CGameADLayer>(); }
    static void Register();
    bool init() override;

    // Asks for the advert's picture (the stored file when there is one).
    void onLoadData(const tagGameAdInfo* advert) override;
    void ImageDownLoad(eng::Node* node, eng::SpriteFrame* frame);
    void onClickOk();

    eng::LayerColor* getPicturePanel() const { return m_pPanel; }
    CSpriteImage* getPictureNode() const { return m_pPicture; }
    const std::string& getFileName() const { return m_fileName; }

    // The picture's scale on each axis so that it fills the panel less one
    // pixel on each side.
    static eng::Vec2 PictureScale(const eng::Size& picture);

    CGameADLayer() = default;

private:
    eng::LayerColor* m_pPanel = nullptr;
    CSpriteImage* m_pPicture = nullptr;
    std::string m_fileName;
};
