#pragma once

#include "engine/scene/Node.h"

#include <functional>
#include <string>
#include <vector>

// The splash screen's progress bar: loads sprite sheets into the sprite-frame cache, one per
// frame on the main thread, and grows its fill by one share per sheet. The sheets' textures
// are decoded ahead, several at once, on the texture cache's loader threads, so a frame mostly
// only uploads its sheet. The image holds the empty bar in its upper half and the full bar in
// its lower half.
class LoadingBar : public engine::Node {
public:
    static constexpr const char* kImageFile = "loading_bar.png";
    static constexpr int kBatchTag = 10001;
    static constexpr int kBackgroundTag = 10002;
    static constexpr int kFillTag = 10003;
    static constexpr int kBatchCapacity = 2;

    static LoadingBar* create();

    // Loads the files, one per frame, then calls the completion (may be empty) once, in the
    // frame that loads the last file. An empty list completes at once.
    void startLoading(const std::vector<std::string>& files, std::function<void()> completion);
    void loadNextFile(float dt);
    void advance();
    void setFillWidth(float width);

    float getFullWidth() const { return fullWidth_; }
    float getHalfHeight() const { return halfHeight_; }
    int getLoadedCount() const { return static_cast<int>(loadedCount_); }
    bool isLoading() const { return loading_; }

protected:
    LoadingBar() = default;
    ~LoadingBar() override = default;
    bool init() override;

private:
    void finish();

    float fileCount_ = 0.0f;
    float loadedCount_ = 0.0f;
    float fullWidth_ = 0.0f;   // points
    float halfHeight_ = 0.0f;  // points
    std::function<void()> completion_;
    std::vector<std::string> files_;
    bool loading_ = false;
};
