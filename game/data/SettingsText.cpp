#include "game/data/SettingsText.h"

namespace settingstext {

void parse(const std::string& text, Entries* entries)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const size_t colon = text.find(':', start);
        if (colon < end && colon + 1 < end) {
            (*entries)[text.substr(start, colon - start)] = text.substr(colon + 1, end - colon - 1);
        }
        start = end + 1;
    }
}

std::string serialize(const Entries& entries)
{
    std::string text;
    for (const auto& entry : entries) {
        text += entry.first;
        text += ':';
        text += entry.second;
        text += '\n';
    }
    return text;
}

}  // namespace settingstext
