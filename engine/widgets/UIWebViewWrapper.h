#pragma once

#include "engine/foundation/Ref.h"

#include <functional>
#include <string>

namespace engine {
namespace ui {

// Shows web content over the GL view for a web widget and reports navigation to four
// function objects. This platform has no web view: every attempt to open one is refused and
// logged, and nothing is ever loaded. The navigation rules stay, for the day one exists.
class UIWebViewWrapper : public Ref {
public:
    using ShouldStartLoading = std::function<bool(const std::string& url)>;
    using UrlCallback = std::function<void(const std::string& url)>;

    static UIWebViewWrapper* newWebViewWrapper();

    // Refused: there is no native web view here.
    bool setupWebView();
    bool hasWebView() const { return false; }

    void setVisible(bool visible);
    void setOpacityWebView(float opacity);
    float getOpacityWebView() const { return 0.0f; }
    void setBackgroundTransparent();
    void setFrameWithX(float x, float y, float width, float height);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void loadUrl(const std::string& url, bool cleanCachedData);
    void loadFile(const std::string& filePath);
    void evaluateJS(const std::string& js);
    void setScalesPageToFit(bool scales);
    void setBounces(bool /*bounces*/) {}
    void loadData(const std::string& data, const std::string& mimeType,
                  const std::string& encoding, const std::string& baseURL);
    void stopLoading() {}
    void reload() {}
    bool canGoForward() const { return false; }
    bool canGoBack() const { return false; }
    void goBack() {}
    void goForward() {}

    void setJavascriptInterfaceScheme(const std::string& scheme) { jsScheme_ = scheme; }
    const std::string& jsScheme() const { return jsScheme_; }
    void setShouldStartLoading(const ShouldStartLoading& f) { shouldStartLoading_ = f; }
    void setDidFinishLoading(const UrlCallback& f) { didFinishLoading_ = f; }
    void setDidFailLoading(const UrlCallback& f) { didFailLoading_ = f; }
    void setOnJsCallback(const UrlCallback& f) { onJsCallback_ = f; }

    // ---- navigation rules, as a web view's delegate applies them
    // Whether a request to url may load; a URL of the script scheme goes to the script
    // callback instead and never loads.
    bool shouldStartLoadWithRequest(const std::string& url);
    void webViewDidFinishLoad(const std::string& url);
    void didFailLoadWithError(const std::string& failingUrl);
    // A base path made absolute against the resource folder, blanks escaped, ending in "/".
    static std::string baseURLFor(const std::string& path, const std::string& resourcePath);
    // The scheme of a URL ("myapp" of "myapp://ping"), empty when there is none.
    static std::string schemeOf(const std::string& url);

protected:
    UIWebViewWrapper() = default;
    ~UIWebViewWrapper() override = default;

    // Logs the refusal once per wrapper.
    void refuse(const char* operation);

    std::string jsScheme_;
    ShouldStartLoading shouldStartLoading_;
    UrlCallback didFinishLoading_;
    UrlCallback didFailLoading_;
    UrlCallback onJsCallback_;
    bool refusalLogged_ = false;
};

class VideoWidget;

// Plays a movie for a video widget over the GL view. This platform has no movie player: a
// movie is refused and logged, and no playback event is ever sent.
class UIVideoViewWrapperIos : public Ref {
public:
    // Playback events handed to the widget.
    static constexpr int kPlaying = 0;
    static constexpr int kPaused = 1;
    static constexpr int kStopped = 2;
    static constexpr int kCompleted = 3;
    static constexpr int kSourceUrl = 1;

    static UIVideoViewWrapperIos* create(VideoWidget* videoPlayer);

    void setURL(int source, const std::string& url);
    void setFrame(int32_t left, int32_t top, int32_t width, int32_t height);
    void play() {}
    void pause() {}
    void stop() {}
    void resume() {}
    void seekTo(float /*seconds*/) {}
    void setVisible(bool /*visible*/) {}
    void setKeepRatioEnabled(bool enabled) { keepRatioEnabled_ = enabled; }
    bool isKeepRatioEnabled() const { return keepRatioEnabled_; }
    void setFullScreenEnabled(bool /*enabled*/) {}
    bool isFullScreenEnabled() const { return false; }
    bool hasMoviePlayer() const { return false; }

protected:
    explicit UIVideoViewWrapperIos(VideoWidget* videoPlayer) : videoPlayer_(videoPlayer) {}
    ~UIVideoViewWrapperIos() override = default;

    int32_t left_ = 0;  // native points
    int32_t top_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool keepRatioEnabled_ = false;
    VideoWidget* videoPlayer_ = nullptr;  // weak: the widget owns this wrapper
};

}  // namespace ui
}  // namespace engine
