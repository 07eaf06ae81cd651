/*
 * Provides the web view and video player wrapper interfaces on a platform that has neither. Every
 * web operation goes through setupWebView, which fails and logs once per wrapper. The navigation
 * callbacks still route URLs: those with the JS scheme go to the JS callback, the rest go to the
 * load filter, and finish and failure reports go to their own callbacks. The video wrapper logs
 * each URL it can't play and only stores its frame.
 */
#include "engine/widgets/UIWebViewWrapper.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Log.h"

#include <new>

namespace engine {
namespace ui {

UIWebViewWrapper* UIWebViewWrapper::newWebViewWrapper()
{
    auto* wrapper = new (std::nothrow) UIWebViewWrapper();
    if (wrapper != nullptr) {
        wrapper->autorelease();
    }
    return wrapper;
}

void UIWebViewWrapper::refuse(const char* operation)
{
    // The flag is kept per wrapper, so ten calls on one wrapper log one line, and a second wrapper
    // logs again.
    if (refusalLogged_) {
        return;
    }
    refusalLogged_ = true;
    log("UIWebViewWrapper::%s: this platform has no web view; nothing is shown", operation);
}

bool UIWebViewWrapper::setupWebView()
{
    refuse("setupWebView");
    return false;
}

void UIWebViewWrapper::setVisible(bool /*visible*/)
{
    setupWebView();
}

void UIWebViewWrapper::setOpacityWebView(float /*opacity*/)
{
    setupWebView();
}

void UIWebViewWrapper::setBackgroundTransparent()
{
    setupWebView();
}

void UIWebViewWrapper::setFrameWithX(float /*x*/, float /*y*/, float /*width*/, float /*height*/)
{
    setupWebView();
}

void UIWebViewWrapper::loadHTMLString(const std::string& /*html*/, const std::string& /*baseURL*/)
{
    setupWebView();
}

void UIWebViewWrapper::loadUrl(const std::string& /*url*/, bool /*cleanCachedData*/)
{
    setupWebView();
}

void UIWebViewWrapper::loadFile(const std::string& /*filePath*/)
{
    setupWebView();
}

void UIWebViewWrapper::evaluateJS(const std::string& /*js*/)
{
    setupWebView();
}

void UIWebViewWrapper::setScalesPageToFit(bool /*scales*/)
{
    setupWebView();
}

void UIWebViewWrapper::loadData(const std::string& /*data*/, const std::string& /*mimeType*/,
                                const std::string& /*encoding*/, const std::string& /*baseURL*/)
{
    // Acts only on an existing web view, and there never is one.
}

std::string UIWebViewWrapper::schemeOf(const std::string& url)
{
    // The scheme is the text before the first colon: "app:run" gives "app", while ":run" and "run"
    // give an empty string.
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return std::string();
    }
    return url.substr(0, colon);
}

bool UIWebViewWrapper::shouldStartLoadWithRequest(const std::string& url)
{
    // An empty jsScheme_ intercepts nothing; without this check, every URL with no scheme would
    // match it.
    if (!jsScheme_.empty() && schemeOf(url) == jsScheme_) {
        // The callbacks here and below run as copies: one may set the wrapper's callbacks
        // again, its own among them, while it runs.
        if (onJsCallback_) {
            callCopy(onJsCallback_, url);
        }
        return false;
    }
    // A JS-scheme URL has already returned false, with or without a callback. Empty URLs skip the
    // filter and load, and with no filter every URL loads.
    if (shouldStartLoading_ && !url.empty()) {
        return callCopy(shouldStartLoading_, url);
    }
    return true;
}

void UIWebViewWrapper::webViewDidFinishLoad(const std::string& url)
{
    if (didFinishLoading_) {
        callCopy(didFinishLoading_, url);
    }
}

void UIWebViewWrapper::didFailLoadWithError(const std::string& failingUrl)
{
    if (didFailLoading_ && !failingUrl.empty()) {
        callCopy(didFailLoading_, failingUrl);
    }
}

std::string UIWebViewWrapper::baseURLFor(const std::string& path, const std::string& resourcePath)
{
    // Relative paths are joined to resourcePath, and only spaces are escaped; for example, "a b"
    // with "/res" becomes "/res/a%20b/".
    std::string base = !path.empty() && path[0] == '/' ? path : resourcePath + "/" + path;
    std::string escaped;
    for (char c : base) {
        if (c == ' ') {
            escaped += "%20";
        } else {
            escaped += c;
        }
    }
    if (escaped.empty() || escaped.back() != '/') {
        escaped += '/';
    }
    return escaped;
}

UIVideoViewWrapperIos* UIVideoViewWrapperIos::create(VideoWidget* videoPlayer)
{
    auto* wrapper = new (std::nothrow) UIVideoViewWrapperIos(videoPlayer);
    if (wrapper != nullptr) {
        wrapper->autorelease();
    }
    return wrapper;
}

void UIVideoViewWrapperIos::setURL(int source, const std::string& url)
{
    // Logs on every call, unlike the web wrapper's one-time refusal; kSourceUrl is reported as a
    // stream and any other source as a file.
    log("UIVideoViewWrapperIos::setURL: this platform has no movie player; %s %s is not played",
        source == kSourceUrl ? "stream" : "file", url.c_str());
}

void UIVideoViewWrapperIos::setFrame(int32_t left, int32_t top, int32_t width, int32_t height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

}  // namespace ui
}  // namespace engine
