// Where the game says its objects are: everything on the screen, tags inside
// the grid, the cup clear of the banner strip, the farkle banner clear of the
// dice, and tap targets a finger can hit. Measured from the scenes' own
// objects, the same data the pictures are drawn from.
#include "TableFixture.h"
#include "scenes/SceneKit.h"

namespace rb::table_test {
namespace {

// An axis-aligned box in design units.
struct Box {
    float left, right, bottom, top;
    bool inside(const Box& o, float slack = 0.5f) const {
        return left >= o.left - slack && right <= o.right + slack && bottom >= o.bottom - slack &&
               top <= o.top + slack;
    }
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ".." << b.right << " x " << b.bottom << ".." << b.top << "]";
}

// The box around a rectangle turned by its rotation.
Box boxOf(Vec2 centre, float w, float h, float degrees) {
    const float a = degrees * kPi / 180;
    const float hw = (std::fabs(std::cos(a)) * w + std::fabs(std::sin(a)) * h) / 2;
    const float hh = (std::fabs(std::sin(a)) * w + std::fabs(std::cos(a)) * h) / 2;
    return {centre.x - hw, centre.x + hw, centre.y - hh, centre.y + hh};
}

Box boxOf(const Widget& w) {
    const DrawRect r = w.drawRect();
    return boxOf(r.center, r.width, r.height, r.rotation);
}

Box boxOf(const GameObject& obj) {
    return boxOf(*obj.getComponent<Widget>());
}

constexpr Box kScreen{-kDesignWidth / 2, kDesignWidth / 2, -kDesignHeight / 2, kDesignHeight / 2};

// Every object with a widget under `root`, shown or not.
void eachWidget(const GameObject& root, const std::function<void(const GameObject&)>& f) {
    if (root.getComponent<Widget>() != nullptr) {
        f(root);
    }
    for (const GameObject* child : root.children()) {
        eachWidget(*child, f);
    }
}

using Layout = TableTest;

// Fault: the points table was cut off at the right edge of the screen.
TEST_F(Layout, FaultPointsTableCutOffAtTheRightEdge) {
    startGame();
    for (const char* name : {"PointsGrid", "FarkleGrid", "GameScore", "ScoreCaption",
                             "FarkleStreak", "SoundButton", "HintButton", "HintGoalButton",
                             "HintLabel", "InfoMsg", "CupPrompt", "Board", "CollectButton"}) {
        const GameObject* obj = engine().findAny(name);
        ASSERT_NE(obj, nullptr) << name;
        eachWidget(*obj, [&](const GameObject& part) {
            EXPECT_TRUE(boxOf(part).inside(kScreen))
                << name << "/" << part.name() << " " << boxOf(part);
        });
    }
}

// Fault: the combination tags ("Full house", "3 pairs", ...) of dice in the
// grid's outer cells hung over the grid's border.
TEST_F(Layout, FaultCombinationTagsHungOffTheGrid) {
    startGame();
    const GameObject& grid = *engine().findAny("FarkleGrid");
    const Box frame = boxOf(grid);
    const GameObject& die = *engine().findAny("DiceTemplate");
    constexpr float kSetAside = 0.8f;
    int tags = 0;
    for (const GameObject* marker : die.children()) {
        const std::string& name = marker->name();
        if (!name.starts_with("value")) {
            continue;
        }
        const auto* w = marker->getComponent<Widget>();
        const Vec3 at = marker->localPosition();
        for (const GameObject* cell : grid.getComponent<LayoutGrid>()->cells()) {
            const Vec3 c = cell->worldPosition();
            const Box tag = boxOf({c.x + at.x * kSetAside, c.y + at.y * kSetAside},
                                  w->width * kSetAside, w->height * kSetAside, 0);
            EXPECT_TRUE(tag.inside(frame)) << name << " on " << cell->name() << " " << tag;
        }
        ++tags;
    }
    EXPECT_EQ(tags, 8);
}

// Fault: the cup's base was hidden behind the banner strip at the bottom.
TEST_F(Layout, FaultCupBaseHiddenBehindTheBannerStrip) {
    startGame();
    const Box cup = boxOf(*engine().findAny("Cup"));
    const Box strip = boxOf(*engine().findAny("HouseAdBanner"));
    const Box board = boxOf(*engine().findAny("Board"));
    EXPECT_GE(cup.bottom, strip.top) << cup << " " << strip;
    EXPECT_LE(cup.top, board.bottom + 0.5f) << "the cup stays off the board";
}

// Fault: the FARKLE banner covered the dice that made the farkle.
TEST_F(Layout, FaultFarkleBannerCoveredTheDice) {
    startGame();
    const Box banner = boxOf(*engine().findAny("FarkleBanner"));
    const auto* face = engine().findAny("DiceTemplate")->findChild("dice")->getComponent<Widget>();
    for (int i = 0; const GameObject* spot = engine().findAny("BoardTarget_" + std::to_string(i));
         ++i) {
        const Vec3 p = spot->worldPosition();
        const float s = spot->localScale().x;
        const Box die = boxOf({p.x, p.y}, face->width * s, face->height * s, spot->localEuler().z);
        EXPECT_FALSE(die.overlaps(banner)) << spot->name() << " " << die << " " << banner;
    }
}

// Every tap target of both scenes, dialogs included, is a finger wide: 88
// design units are 44 CSS pixels on a 360-pixel-wide phone. A die set aside
// in the grid has one cell (70 units): the grid has no room for more.
TEST_F(Layout, TapTargetsAreAFingerWide) {
    const auto check = [&](const GameObject& root) {
        eachWidget(root, [&](const GameObject& obj) {
            const auto* area = obj.getComponent<Collider>();
            if (area == nullptr) {
                return;
            }
            const auto* w = obj.getComponent<Widget>();
            const Vec3 s = obj.worldScale();
            const float width = (area->width > 0 ? area->width : w->width) * s.x;
            const float height = (area->height > 0 ? area->height : w->height) * s.y;
            EXPECT_GE(std::min(width, height), kit::kMinTapSide - 0.01f) << obj.name();
        });
    };
    check(*engine().findAny("TitleRoot"));
    check(*engine().findAny("AdHelper"));
    startGame();
    check(*engine().findAny("GameRoot"));
    throwDice({1, 5, 2, 3, 4, 6});
    for (const GameObject* die : game().diceOnBoard()) {
        const auto* area = die->getComponent<Collider>();
        EXPECT_GE(area->width * die->worldScale().x, kit::kMinTapSide - 0.01f);
    }
    setAside(0);
    const GameObject& aside = *row(1).front();
    EXPECT_GE(aside.getComponent<Collider>()->width * aside.worldScale().x, 70 - 0.01f);
}

}  // namespace
}  // namespace rb::table_test
