/*
 * Turns analytics events and user properties into one-line JSON objects appended to the file named
 * by an environment variable; when it is unset or empty nothing is written. Parameter helpers make
 * "key":"value" fragments with spaces turned to underscores, and report durations and percentages
 * as bands. logEvent reads its parameters as a JSON object of strings; when they don't parse, the
 * event is written without them.
 */
#include "game/services/AnalyticsManager.h"
#include "engine/foundation/Lasting.h"

#include "engine/foundation/Log.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Minute bands of durations, in milliseconds; every band starts 100 ms after its mark.
constexpr long kBandOffset = 100;
constexpr long kHalfMinute = 30000;
constexpr long kMinute = 60000;
const char* const kHalfMinuteBands[] = {
    "0.5-1.0", "1.0-1.5", "1.5-2.0", "2.0-2.5", "2.5-3.0", "3.0-3.5", "3.5-4.0",
    "4.0-4.5", "4.5-5.0", "5.0-5.5", "5.5-6.0", "6.0-6.5", "6.5-7.0", "7.0-7.5",
    "7.5-8.0", "8.0-8.5", "8.5-9.0", "9.0-9.5", "9.5-10"};
const char* const kMinuteBands[] = {"10-11", "11-12", "12-13", "13-14", "14-15", "15-16"};
const char* const kTwoMinuteBands[] = {"16-18", "18-20", "20-22", "22-24",
                                       "24-26", "26-28", "28-30"};

// For example, 95000 ms: (95000 − 30100) / 30000 = 2 gives "1.5-2.0". 700000 ms gives (700000 −
// 600100) / 60000 = 1, which is "11-12". 1500000 ms gives 539900 / 120000 = 4, which is "24-26".
std::string durationBand(long t)
{
    if (t < kBandOffset) {
        return "0";
    }
    if (t < kHalfMinute + kBandOffset) {
        return "0.0-0.5";
    }
    if (t < 20 * kHalfMinute + kBandOffset) {
        return kHalfMinuteBands[(t - kHalfMinute - kBandOffset) / kHalfMinute];
    }
    if (t < 16 * kMinute + kBandOffset) {
        return kMinuteBands[(t - 10 * kMinute - kBandOffset) / kMinute];
    }
    if (t < 30 * kMinute + kBandOffset) {
        return kTwoMinuteBands[(t - 16 * kMinute - kBandOffset) / (2 * kMinute)];
    }
    if (t < 40 * kMinute + kBandOffset) {
        return "31-40";
    }
    if (t < 50 * kMinute + kBandOffset) {
        return "41-50";
    }
    if (t < 60 * kMinute + kBandOffset) {
        return "51-60";
    }
    return "60+";
}

// From 51 to 95, percentages fall in bands of five: 73 gives 51 + 4 · 5 = 71, so "71-75". Below 51
// the number itself is returned, negatives included.
std::string percentBand(int percent)
{
    if (percent >= 96) {
        return "95+";
    }
    if (percent >= 51) {
        const int low = 51 + (percent - 51) / 5 * 5;
        return std::to_string(low) + "-" + std::to_string(low + 4);
    }
    return std::to_string(percent);
}

void writeString(rapidjson::Writer<rapidjson::StringBuffer>& writer, const std::string& text)
{
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

// The text as a quoted JSON string with its escapes.
std::string jsonString(const std::string& text)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writeString(writer, text);
    return buffer.GetString();
}

}  // namespace

std::string makeEventParameter(const char* key, const char* value)
{
    // A null key or value counts as empty. For example, "Theme Name" and "Dark Wood" give
    // "Theme_Name":"Dark_Wood".
    const std::string k = AnalyticsManager::withoutSpaces(key != nullptr ? key : "");
    const std::string v = AnalyticsManager::withoutSpaces(value != nullptr ? value : "");
    return jsonString(k) + ":" + jsonString(v);
}

std::string makeEventParameterInt(const char* key, int value)
{
    return makeEventParameter(key, std::to_string(value).c_str());
}

std::string makeEventParameterPercent(const char* key, int percent)
{
    return makeEventParameter(key, percentBand(percent).c_str());
}

std::string makeEventParameterDuration(const char* key, long milliseconds)
{
    return makeEventParameter(key, durationBand(milliseconds).c_str());
}

std::string makeEventParameterHour(const char* key)
{
    const time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char hour[8];
    // The local hour as two digits, zero-padded, such as "07".
    std::snprintf(hour, sizeof hour, "%.2d", local.tm_hour);
    return makeEventParameter(key, hour);
}

AnalyticsManager* AnalyticsManager::getInstance()
{
    static engine::Lasting<AnalyticsManager> instance;
    return instance.get();
}

std::string AnalyticsManager::withoutSpaces(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (c == ' ') {
            c = '_';
        }
    }
    return out;
}

bool AnalyticsManager::parseParameters(const char* text, std::map<std::string, std::string>* out)
{
    // out is emptied first, so every false return leaves it empty.
    out->clear();
    if (text == nullptr) {
        return false;
    }
    rapidjson::Document document;
    document.Parse(text);
    if (document.HasParseError() || !document.IsObject()) {
        return false;
    }
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
        // A single non-string value fails the whole object. A repeated key keeps its last value.
        if (!it->value.IsString()) {
            out->clear();
            return false;
        }
        (*out)[it->name.GetString()] = it->value.GetString();
    }
    return true;
}

void AnalyticsManager::logEvent(const char* name, const char* parameters)
{
    engine::log("LogEvent [%s]:%s", name != nullptr ? name : "",
                parameters != nullptr ? parameters : "");
    std::map<std::string, std::string> members;
    // The result is ignored: bad parameters leave members empty and the event goes out without
    // them. The map writes keys in sorted order.
    parseParameters(parameters, &members);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("event");
    writeString(writer, withoutSpaces(name != nullptr ? name : ""));
    if (!members.empty()) {
        writer.Key("parameters");
        writer.StartObject();
        for (const auto& [key, value] : members) {
            writeString(writer, key);
            writeString(writer, value);
        }
        writer.EndObject();
    }
    writer.EndObject();
    send(buffer.GetString());
}

void AnalyticsManager::logEventWithoutParameters(const char* name)
{
    logEvent(name, nullptr);
}

void AnalyticsManager::setUserProperty(const char* name, const char* value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("userProperty");
    writeString(writer, withoutSpaces(name != nullptr ? name : ""));
    writer.Key("value");
    writeString(writer, withoutSpaces(value != nullptr ? value : ""));
    writer.EndObject();
    send(buffer.GetString());
}

void AnalyticsManager::send(const std::string& line)
{
    const char* path = std::getenv(kFileVariable);
    if (path == nullptr || *path == '\0') {
        return;
    }
    // The file is opened for append and closed on every call, so each call adds exactly one line.
    FILE* file = std::fopen(path, "a");
    if (file == nullptr) {
        engine::log("AnalyticsManager::send: cannot append to %s", path);
        return;
    }
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
}
