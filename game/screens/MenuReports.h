#pragma once

#include <string>

// The analytics reports every menu screen sends.
namespace menureport {

// The parameter text of one member: {"key":"value"}.
std::string oneParameter(const char* key, const std::string& value);
// One event with the given parameter text; none when it is empty.
void event(const std::string& name, const std::string& parameters);
// The screen's entry: the event with "Enter" = "Finish", then the same event without parameters.
void screenEntered(const std::string& event);
// A button of a screen: the event with "Button Name" = name.
void button(const std::string& event, const std::string& name);
// A dialog's answer: the event with "Button Name" = value.
void buttonValue(const std::string& event, int value);

}  // namespace menureport
