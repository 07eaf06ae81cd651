#pragma once

#include <cctype>
#include <string>

namespace testsupport {

// A table row's description as a gtest parameter name: letters and digits, each run of
// anything else one underscore ("custom command drops its own node" ->
// "custom_command_drops_its_own_node"), so that one row can be run alone with --gtest_filter.
inline std::string rowName(const char* description)
{
    std::string name;
    for (const char* c = description; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
            name += *c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name;
}

// Names each row of a table after its description (a field "name"), as the last argument of
// INSTANTIATE_TEST_SUITE_P.
struct RowNamesFromDescriptions {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const
    {
        return rowName(info.param.name);
    }
};

}  // namespace testsupport
