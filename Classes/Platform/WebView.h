// CWebView: opens a web page (the find-password page, the web-pay page and the
// like) by asking the app to open a URL; it draws nothing itself. Callers
// create one and call opendURL at once; it need not be added to a scene.
#pragma once

#include <string>

#include "engine/core/Layer.h"

class CWebView;

// The platform side of the web view. One lives at a time, in a single slot,
// made when a CWebView initialises and deleted when that CWebView goes.
class CWebViewImplAndroid {
public:
    explicit CWebViewImplAndroid(CWebView* view) : m_pWebView(view) {}
    virtual ~CWebViewImplAndroid() = default;

    void openURL(const std::string& url);
    void openWebURL(const std::string& url);
    CWebView* getWebView() const { return m_pWebView; }

private:
    CWebView* m_pWebView;
};

CWebViewImplAndroid* __createWebView(CWebView* view);

class CWebView : public eng::Layer {
public:
    static CWebView* create();
    bool init() override;

    // Fire and forget.
    void opendURL(const std::string& url);
    void openWebURL(const std::string& url);

    void onBackbuttonClick();
    void webViewDidFinishLoad() {}

    // The implementation in the slot (null when no web view lives).
    static CWebViewImplAndroid* currentImpl();

    CWebView() = default;

protected:
    ~CWebView() override;
};
