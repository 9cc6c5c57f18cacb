#pragma once
// How the dice tests print a list of faces: "{1,1,5}" in messages and
// "F115" (or "Empty") as a parameterised test's name.
#include <string>
#include <vector>

namespace rb::test {

inline std::string facesText(const std::vector<int>& faces) {
    std::string s;
    for (int f : faces) {
        s += (s.empty() ? "" : ",") + std::to_string(f);
    }
    return "{" + s + "}";
}

inline std::string facesName(const std::vector<int>& faces) {
    std::string s = faces.empty() ? "Empty" : "F";
    for (int f : faces) {
        s += std::to_string(f);
    }
    return s;
}

}  // namespace rb::test
