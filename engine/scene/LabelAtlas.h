#pragma once

#include "engine/scene/AtlasNode.h"
#include "engine/scene/LabelProtocol.h"

#include <string>

namespace engine {

// Text in a fixed-width bitmap font: each byte picks one cell of a character-map texture,
// counted from a start character. Made empty by create and usable after initWithString;
// an uninitialised label draws nothing. Bytes whose cell lies outside the grid draw blank.
class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // Not initialised: call initWithString next.
    static LabelAtlas* create();

    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth,
                        int itemHeight, int startChar);

    std::string getDescription() const override;
    void setString(const std::string& text) override;
    const std::string& getString() const override { return text_; }
    void updateAtlasValues() override;

protected:
    LabelAtlas() = default;
    ~LabelAtlas() override = default;

    void updateColor() override;

private:
    std::string text_;
    int mapStartChar_ = 0;
};

}  // namespace engine
