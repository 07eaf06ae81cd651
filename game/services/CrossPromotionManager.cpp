/*
 * Holds the cross-promotion switch and per-product weights, filled as the remote configuration
 * hands keys to callbackGetDataForKey. The switch key sets show_ only from "1"; the weights key
 * goes to parseWeights, which maps product codes to indices through productIndex and replaces
 * weights_ and totalWeight_ together, and only when the text parses as a JSON object.
 */
#include "game/services/CrossPromotionManager.h"
#include "engine/foundation/Lasting.h"

#include <rapidjson/document.h>

#include <cfloat>
#include <cmath>

namespace {

// The maker's other products, by the short codes the weights use.
const char* const kProductCodes[] = {"PB", "SBK", "TW", "NP", "MZ"};

}  // namespace

CrossPromotionManager* CrossPromotionManager::getInstance()
{
    static engine::Lasting<CrossPromotionManager> instance;
    return instance.get();
}

void CrossPromotionManager::callbackGetDataForKey(const std::string& key, const std::string& value)
{
    // An empty value leaves both the switch and the weights as they were.
    if (value.empty()) {
        return;
    }
    if (key == kShowKey) {
        show_ = value == "1";
    } else if (key == kWeightsKey) {
        parseWeights(value);
    }
}

int CrossPromotionManager::productIndex(const std::string& code)
{
    for (int i = 0; i < static_cast<int>(sizeof kProductCodes / sizeof kProductCodes[0]); ++i) {
        if (code == kProductCodes[i]) {
            return i;
        }
    }
    return 0;
}

void CrossPromotionManager::parseWeights(const std::string& text)
{
    rapidjson::Document document;
    // Iterative: a deeply nested text must not use up the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        return;
    }
    std::map<int, float> weights;
    float total = 0.0f;
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
        if (!it->value.IsNumber()) {
            continue;
        }
        const double value = it->value.GetDouble();
        // Weights outside float range are dropped so the cast below stays defined; for example,
        // 1e40 is skipped and adds nothing to the total.
        if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
            continue;
        }
        const auto weight = static_cast<float>(value);
        weights.emplace(productIndex(it->name.GetString()), weight);
        total += weight;
    }
    weights_ = std::move(weights);
    totalWeight_ = total;
}
