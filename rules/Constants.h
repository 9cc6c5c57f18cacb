#pragma once
// Face to sprite name and face to three-of-a-kind score.
#include <map>
#include <string>

namespace rb {

struct Constants {
    static const std::map<int, std::string> DICE_TO_SPRITE_MAP;
    static const std::map<int, int> DICE_TO_3SCORE_MAP;
};

}  // namespace rb
