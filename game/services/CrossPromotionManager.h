#pragma once

#include "engine/foundation/Lasting.h"
#include "game/services/RemoteConfigManager.h"

#include <map>
#include <string>

// The switch and weights of cross-promotion. Prepared, not connected: nothing registers it
// with the remote configuration, so at run time it stays off and empty.
class CrossPromotionManager : public RemoteConfigManagerDelegate {
public:
    static constexpr const char* kShowKey = "CROSSPROMOTION_SHOW";
    static constexpr const char* kWeightsKey = "CROSSPROMOTION_ADS_WEIGHT";

    static CrossPromotionManager* getInstance();

    void callbackGetDataForKey(const std::string& key, const std::string& value) override;
    // A JSON object from product code to weight; text that is not one leaves the weights. The
    // text comes from the remote configuration (its override file is bounded); nesting of any
    // depth is read without recursion, and a weight no float can hold is left out.
    void parseWeights(const std::string& text);
    // 0 to 4 for the five known product codes; 0 for any other.
    static int productIndex(const std::string& code);

    bool isShown() const { return show_; }
    const std::map<int, float>& getWeights() const { return weights_; }
    float getTotalWeight() const { return totalWeight_; }

private:
    friend class engine::Lasting<CrossPromotionManager>;
    CrossPromotionManager() = default;

    bool show_ = false;
    std::map<int, float> weights_;
    float totalWeight_ = 0.0f;
};
