// Pictures of the layout faults, drawn by the desktop back end at three window
// shapes (a tall phone-like window, a wide desktop window and a square one):
// each check looks at the pixels where the game says its objects are.
// Built with the desktop back end only (see cmake/Sdl.cmake).
#ifdef ROLLBANK_HAVE_SDL
#include "SdlTestSupport.h"

namespace rb::sdl_test {
namespace {

struct Shape {
    int width, height;
};

void PrintTo(const Shape& s, std::ostream* out) {
    *out << s.width << "x" << s.height;
}

constexpr Shape kShapes[] = {{540, 1170}, {1280, 720}, {900, 900}};

DrawRect rectOf(Engine& engine, std::string_view name) {
    return engine.findAny(name)->getComponent<Widget>()->drawRect();
}

class LayoutPictures : public AppTest, public ::testing::WithParamInterface<Shape> {
  protected:
    Frame shot() { return shoot(GetParam().width, GetParam().height); }
    // Game time passes until the house banner strip is on screen.
    bool stepUntilBanner() {
        for (int i = 0; i < 40; ++i) {
            const GameObject* strip = engine().findAny("HouseAdBanner");
            if (strip != nullptr && strip->activeInHierarchy()) {
                return true;
            }
            wait(0.5);
        }
        return false;
    }
};

// Fault: in the browser the finished rounds' numbers were grey on grey.
TEST_P(LayoutPictures, FaultFinishedRoundNumbersGreyOnGrey) {
    run("tap play");
    throwDice("1 1 1 2 3 4");
    for (int i = 0; i < 3; ++i) {
        run("tap board 0");
        wait(0.5);
    }
    run("tap collect");
    wait(2);
    const GameObject& line = *game()->mPointsGrid->cells().at(0);
    ASSERT_EQ(line.findChild("points")->getComponent<Label>()->text, "1000");
    const DrawRect r = line.findChild("points")->getComponent<Label>()->drawRect();
    const Frame frame = shot();
    int bright = 0, n = 0;
    frame.inBox(r.center, r.width, r.height * 0.6f, [&](const Rgb& p) {
        bright += p.luminance() > 200 ? 1 : 0;
        ++n;
    });
    EXPECT_GT(static_cast<float>(bright) / static_cast<float>(n), 0.04f)
        << "the past round's points are not drawn in light ink";
}

// Fault: the FARKLE banner covered the dice that made the farkle.
TEST_P(LayoutPictures, FaultFarkleBannerCoveredTheDice) {
    run("tap play");
    throwDice("5 2 3 4 6 6");
    run("tap board 0");
    wait(0.5);
    throwDice("2 3 4 6 6");
    wait(1);
    ASSERT_TRUE(game()->mFarkleBtn->activeSelf());
    // Each die looks the same with the banner up as without it.
    const auto ivory = [](const Rgb& p) {
        return p.r > 170 && p.g > 160 && p.b > 130 && p.r - p.b < 70;
    };
    const Frame frame = shot();
    game()->mFarkleBtn->setActive(false);
    const Frame bare = shot();
    game()->mFarkleBtn->setActive(true);
    for (const GameObject* die : game()->diceOnBoard()) {
        const float seen = frame.fraction(where(*die), 34, ivory);
        EXPECT_GT(seen, 0.3f);
        EXPECT_NEAR(seen, bare.fraction(where(*die), 34, ivory), 0.01f)
            << "the banner covers the die at " << where(*die).x << "," << where(*die).y;
    }
    // The banner itself is drawn: its red ribbon fills its middle.
    const DrawRect banner = rectOf(engine(), "FarkleBanner");
    EXPECT_GT(frame.fraction({banner.center.x - 200, banner.center.y}, 10,
                             [](const Rgb& p) { return p.r > 150 && p.g < 90; }),
              0.5f);
}

// Fault: the cup's base was hidden behind the banner strip.
TEST_P(LayoutPictures, FaultCupBaseHiddenBehindTheBannerStrip) {
    run("tap play");
    ASSERT_TRUE(stepUntilBanner());
    const DrawRect cup = rectOf(engine(), "Cup");
    const Frame frame = shot();
    GameObject& strip = *engine().findAny("HouseAdBanner");
    strip.setActive(false);
    const Frame bare = shot();
    strip.setActive(true);
    // The cup's lowest band looks the same with the strip up as without it.
    const Vec2 base{cup.center.x, cup.center.y - cup.height / 2 + 6};
    const auto band = [&](const Frame& f) {
        double sum = 0;
        int n = 0;
        f.inBox(base, cup.width * 0.6f, 10, [&](const Rgb& p) {
            sum += p.luminance();
            ++n;
        });
        return sum / std::max(1, n);
    };
    EXPECT_NEAR(band(frame), band(bare), 1.0) << "the strip covers the cup's base";
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, LayoutPictures, ::testing::ValuesIn(kShapes),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace rb::sdl_test

#endif  // ROLLBANK_HAVE_SDL
