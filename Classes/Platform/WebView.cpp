/*
 * Hands URLs to the app's side for opening, through one implementation object held in a file-wide
 * slot. Initialising a view fills the slot, replacing what was there, and destroying that view
 * empties it. Calls made while the slot is empty do nothing.
 */
#include "Platform/WebView.h"

#include "engine/base/Log.h"
#include "platform/AppSide.h"

namespace {

CWebViewImplAndroid* s_pWebViewImpl = nullptr;

// The page without its query: queries carry order signatures and accounts,
// which stay out of the log.
std::string pageOf(const std::string& url) {
    // Without a '?' find gives npos and the whole URL is kept.
    return url.substr(0, url.find('?'));
}

}  // namespace

void CWebViewImplAndroid::openURL(const std::string& url) {
    ENG_LOGI("webview", "open url %s", pageOf(url).c_str());
    platform::appSide().openUrl(url);
}

void CWebViewImplAndroid::openWebURL(const std::string& url) {
    ENG_LOGI("webview", "open web url %s", pageOf(url).c_str());
    platform::appSide().openWebUrl(url);
}

CWebViewImplAndroid* __createWebView(CWebView* view) {
    return new CWebViewImplAndroid(view);
}

CWebView* CWebView::create() {
    return eng::makeAutoreleased<CWebView>();
}

bool CWebView::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    // A newer view takes the slot; the older one's implementation goes.
    delete s_pWebViewImpl;
    s_pWebViewImpl = __createWebView(this);
    return s_pWebViewImpl != nullptr;
}

CWebView::~CWebView() {
    // An older view may go after a newer one has taken the slot; the owner test keeps it from
    // deleting the newer view's implementation.
    if (s_pWebViewImpl != nullptr && s_pWebViewImpl->getWebView() == this) {
        delete s_pWebViewImpl;
        s_pWebViewImpl = nullptr;
    }
}

CWebViewImplAndroid* CWebView::currentImpl() {
    return s_pWebViewImpl;
}

void CWebView::opendURL(const std::string& url) {
    if (s_pWebViewImpl != nullptr) {
        s_pWebViewImpl->openURL(url);
    }
}

void CWebView::openWebURL(const std::string& url) {
    if (s_pWebViewImpl != nullptr) {
        s_pWebViewImpl->openWebURL(url);
    }
}

void CWebView::onBackbuttonClick() {
    removeFromParent();
}
