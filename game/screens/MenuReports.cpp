/*
 * Formats the menus' analytics events and logs them through AnalyticsManager.
 */
#include "game/screens/MenuReports.h"

#include "game/services/AnalyticsManager.h"

namespace menureport {

namespace {

void send(const std::string& event, const std::string& parameters)
{
    AnalyticsManager::getInstance()->logEvent(event.c_str(), parameters.c_str());
}

}  // namespace

void event(const std::string& name, const std::string& parameters)
{
    // Empty parameter text is sent as an event without parameters rather than as empty text.
    if (parameters.empty()) {
        AnalyticsManager::getInstance()->logEventWithoutParameters(name.c_str());
    } else {
        send(name, parameters);
    }
}

std::string oneParameter(const char* key, const std::string& value)
{
    // Wraps the single key-value member in braces.
    return "{" + makeEventParameter(key, value.c_str()) + "}";
}

void screenEntered(const std::string& event)
{
    send(event, oneParameter("Enter", "Finish"));
    AnalyticsManager::getInstance()->logEventWithoutParameters(event.c_str());
}

void button(const std::string& event, const std::string& name)
{
    send(event, oneParameter("Button Name", name));
}

void buttonValue(const std::string& event, int value)
{
    // Built with the integer form of the member helper instead of oneParameter.
    send(event, "{" + makeEventParameterInt("Button Name", value) + "}");
}

}  // namespace menureport
