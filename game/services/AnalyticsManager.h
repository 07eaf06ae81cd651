#pragma once

#include "engine/foundation/Lasting.h"

#include <map>
#include <string>

// Event parameters as JSON text: one member "key":"value", both with spaces turned into "_"
// and escaped, so callers can wrap members with "{%s}" or "{%s,%s,...}".
std::string makeEventParameter(const char* key, const char* value);
std::string makeEventParameterInt(const char* key, int value);
// Percentages in five-point bands from 51 up ("51-55" ... "91-95", "95+"), else the number.
std::string makeEventParameterPercent(const char* key, int percent);
// Durations in minute bands ("0", "0.0-0.5", ... "60+"); each band starts 100 ms after its mark.
std::string makeEventParameterDuration(const char* key, long milliseconds);
// The current local hour, two digits.
std::string makeEventParameterHour(const char* key);

// The one place that reports usage. Off unless PARVOLUX_ANALYTICS names a file, to which each
// event and user property is appended as one JSON line. Main thread only.
class AnalyticsManager {
public:
    static constexpr const char* kFileVariable = "PARVOLUX_ANALYTICS";

    static AnalyticsManager* getInstance();

    // Parameters are JSON object text; text that does not parse costs only the parameters.
    void logEvent(const char* name, const char* parameters);
    void logEventWithoutParameters(const char* name);
    void setUserProperty(const char* name, const char* value);

    // Spaces become "_".
    static std::string withoutSpaces(const std::string& text);
    // The members of a JSON object of texts; false when the text is not one.
    static bool parseParameters(const char* text, std::map<std::string, std::string>* out);

private:
    friend class engine::Lasting<AnalyticsManager>;
    AnalyticsManager() = default;
    void send(const std::string& line);
};
