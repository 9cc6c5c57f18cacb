#pragma once
// The record every die object carries: its face, what it scores alone and as
// one of three of a kind, when it entered the Farkle grid, the cell it was
// flown to, and whether it counts for its row. Faces are 1 to 6; -1 only
// exists between construction and the moment the face is drawn.
#include <cstdint>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace rb {

class DiceGo : public Cloneable<DiceGo> {
  public:
    int32_t mValue = -1;
    int32_t mFarkleGridIndex = -1;
    int32_t mScore = -1;
    int32_t mPosition = 0;
    int32_t mScoreForThrees = -1;
    bool mState = true;
};

// The record of a die object; every die object has exactly one.
inline DiceGo& diceOf(const GameObject& die) {
    return *die.getComponent<DiceGo>();
}

// Writes the single-die score and the three-of-a-kind score of the die's face.
// A face outside 1..6 keeps both at -1.
void setDiceScores(GameObject& dice);

// Orders dice by face, lowest first (1, -1 or 0).
struct DiceSort {
    static int Compare(const GameObject& lhs, const GameObject& rhs);
};

// Orders dice by entry stamp, earliest first (1, -1 or 0).
struct DicePosSort {
    static int Compare(const GameObject& lhs, const GameObject& rhs);
};

}  // namespace rb
