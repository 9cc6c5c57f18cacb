// The die record, its scores per face, the face tables and the two orderings
// of die objects that lay out a row of set-aside dice.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "rules/Constants.h"
#include "rules/DiceGo.h"

namespace rb {
namespace {

GameObject& makeDie(Engine& engine, int face, int stamp = 0) {
    auto& die = engine.createObject("die");
    auto& record = die.addComponent<DiceGo>();
    record.mValue = face;
    record.mPosition = stamp;
    setDiceScores(die);
    return die;
}

std::vector<int> facesOf(const std::vector<GameObject*>& dice) {
    std::vector<int> faces;
    for (const auto* d : dice) {
        faces.push_back(diceOf(*d).mValue);
    }
    return faces;
}

struct FaceScores {
    int face;
    int score;           // expected mScore
    int scoreForThrees;  // expected mScoreForThrees
};

void PrintTo(const FaceScores& c, std::ostream* os) {
    *os << "face " << c.face;
}

class SetDiceScores : public testing::TestWithParam<FaceScores> {};

TEST_P(SetDiceScores, WritesTheScoresOfTheFaceAndNothingElse) {
    const FaceScores c = GetParam();
    Engine engine;
    auto& die = engine.createObject("die");
    auto& record = die.addComponent<DiceGo>();
    record.mValue = c.face;
    record.mFarkleGridIndex = 17;
    record.mPosition = 9;
    record.mState = false;
    setDiceScores(die);
    EXPECT_EQ(record.mScore, c.score);
    EXPECT_EQ(record.mScoreForThrees, c.scoreForThrees);
    EXPECT_EQ(record.mValue, c.face);
    EXPECT_EQ(record.mFarkleGridIndex, 17);
    EXPECT_EQ(record.mPosition, 9);
    EXPECT_FALSE(record.mState);
}

// Faces other than 1 and 5 score nothing alone and keep -1; faces outside
// 1..6 get no scores at all.
INSTANTIATE_TEST_SUITE_P(EveryFace, SetDiceScores,
                         testing::Values(FaceScores{1, 100, 1000}, FaceScores{2, -1, 200},
                                         FaceScores{3, -1, 300}, FaceScores{4, -1, 400},
                                         FaceScores{5, 50, 500}, FaceScores{6, -1, 600},
                                         FaceScores{0, -1, -1}, FaceScores{7, -1, -1},
                                         FaceScores{-1, -1, -1}),
                         [](const testing::TestParamInfo<FaceScores>& info) {
                             const int f = info.param.face;
                             return f < 0 ? std::string("Unset") : "Face" + std::to_string(f);
                         });

TEST(Constants, FaceTablesCoverExactlyTheSixFaces) {
    ASSERT_EQ(Constants::DICE_TO_SPRITE_MAP.size(), 6u);
    ASSERT_EQ(Constants::DICE_TO_3SCORE_MAP.size(), 6u);
    const int threes[] = {1000, 200, 300, 400, 500, 600};
    for (int face = 1; face <= 6; ++face) {
        SCOPED_TRACE(face);
        EXPECT_EQ(Constants::DICE_TO_SPRITE_MAP.at(face), "Dice_" + std::to_string(face));
        EXPECT_EQ(Constants::DICE_TO_3SCORE_MAP.at(face), threes[face - 1]);
    }
}

TEST(Constants, ThreeOfAKindTableAgreesWithTheRecordScores) {
    Engine engine;
    for (int face = 1; face <= 6; ++face) {
        SCOPED_TRACE(face);
        EXPECT_EQ(diceOf(makeDie(engine, face)).mScoreForThrees,
                  Constants::DICE_TO_3SCORE_MAP.at(face));
    }
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

// Every pair of keys 1..6 both ways: the result is the sign of the
// difference, and each comparer reads its own key only (equal keys compare
// equal whatever the other key holds).
TEST(DiceComparers, CompareGivesTheSignOfTheKeyDifference) {
    Engine engine;
    for (int a = 1; a <= 6; ++a) {
        for (int b = 1; b <= 6; ++b) {
            // The other key runs low against high and high against low, so a
            // comparer that read it would give a wrong sign in one of the two.
            for (int other : {1, 6}) {
                SCOPED_TRACE("a=" + std::to_string(a) + " b=" + std::to_string(b) +
                             " other=" + std::to_string(other));
                EXPECT_EQ(
                    DiceSort::Compare(makeDie(engine, a, other), makeDie(engine, b, 7 - other)),
                    sign(a - b));
                EXPECT_EQ(
                    DicePosSort::Compare(makeDie(engine, other, a), makeDie(engine, 7 - other, b)),
                    sign(a - b));
            }
        }
    }
}

TEST(DiceComparers, SortingOrdersByFaceOrByStampLowestFirst) {
    Engine engine;
    std::vector<GameObject*> dice = {&makeDie(engine, 5), &makeDie(engine, 1), &makeDie(engine, 3)};
    std::sort(dice.begin(), dice.end(), [](const GameObject* l, const GameObject* r) {
        return DiceSort::Compare(*l, *r) < 0;
    });
    EXPECT_EQ(facesOf(dice), (std::vector<int>{1, 3, 5}));

    // Stamps 4, 9, 2 on faces 6, 1, 3: by stamp the faces come out 3, 6, 1.
    dice = {&makeDie(engine, 6, 4), &makeDie(engine, 1, 9), &makeDie(engine, 3, 2)};
    std::sort(dice.begin(), dice.end(), [](const GameObject* l, const GameObject* r) {
        return DicePosSort::Compare(*l, *r) < 0;
    });
    EXPECT_EQ(facesOf(dice), (std::vector<int>{3, 6, 1}));
}

}  // namespace
}  // namespace rb
