// Pictures painted ahead on worker threads are the same as those painted on
// demand, each is handed out once, and none is lost.
// Built with the desktop back end only (see cmake/Sdl.cmake).
#ifdef ROLLBANK_HAVE_SDL
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/sdl/BackgroundPainter.h"

namespace rb::sdl {
namespace {

TEST(BackgroundPainter, PaintsWhatTheCatalogueHoldsExactlyOnceEach) {
    BackgroundPainter painter(0.5f, {"Game_Play/Dice_3", "Ui/Button"});
    EXPECT_FLOAT_EQ(painter.density(), 0.5f);
    auto first = painter.take("Game_Play/Dice_3");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->recipe->name, "Game_Play/Dice_3");
    EXPECT_FALSE(painter.take("Game_Play/Dice_3").has_value()) << "handed out twice";
    EXPECT_FALSE(painter.take("No/Such_Picture").has_value());

    std::set<std::string> seen{"Game_Play/Dice_3"};
    for (const art::AssetRecipe& recipe : art::assetCatalogue()) {
        if (seen.count(std::string(recipe.name)) != 0) {
            continue;
        }
        // Whatever the workers have finished comes out without waiting ...
        while (auto ready = painter.takeReady()) {
            EXPECT_TRUE(seen.insert(std::string(ready->recipe->name)).second);
        }
        // ... and the rest on request.
        if (seen.count(std::string(recipe.name)) == 0) {
            auto p = painter.take(recipe.name);
            ASSERT_TRUE(p.has_value()) << recipe.name;
            seen.insert(std::string(recipe.name));
        }
    }
    EXPECT_EQ(seen.size(), art::assetCatalogue().size());
    EXPECT_FALSE(painter.takeReady().has_value());
}

// The painter is destroyed with most of the catalogue still to paint: its
// workers stop (under the sanitizers, without touching it afterwards).
TEST(BackgroundPainter, PaintsTheSameBytesAsPaintingOnDemand) {
    BackgroundPainter painter(0.75f, {});
    for (const char* name : {"Game_Play/Dice_5", "Ui/Dialog", "Game_Play/Cup", "Game_Play/Table"}) {
        const art::AssetRecipe* recipe = art::findAsset(name);
        ASSERT_NE(recipe, nullptr);
        const PaintedPicture direct = paintPicture(*recipe, 0.75f);
        auto ahead = painter.take(name);
        ASSERT_TRUE(ahead.has_value());
        EXPECT_EQ(ahead->width, direct.width);
        EXPECT_EQ(ahead->height, direct.height);
        EXPECT_EQ(ahead->rgba, direct.rgba) << name;
        EXPECT_EQ(direct.rgba.size(), static_cast<size_t>(direct.width * direct.height * 4));
    }
}

// A picture painted by rows comes out the same whatever bands it is cut
// into: a band paints its own rows exactly and touches no other.
TEST(BackgroundPainter, PicturesPaintedByRowsAreTheSameInAnyBands) {
    int byRows = 0;
    for (const art::AssetRecipe& recipe : art::assetCatalogue()) {
        if (recipe.paintRows == nullptr) {
            continue;
        }
        ++byRows;
        for (const float density : {0.75f, 1.25f}) {
            const std::vector<uint8_t> whole = art::paintAsset(recipe, density).rgba8();
            const int rows = art::assetCanvas(recipe, density).canvas.height();
            for (const int bands : {2, 7, rows}) {
                art::AssetCanvas banded = art::assetCanvas(recipe, density);
                // Bands painted last first, so that none relies on the one above.
                for (int b = bands - 1; b >= 0; --b) {
                    recipe.paintRows(banded.canvas, banded.scale, rows * b / bands,
                                     rows * (b + 1) / bands);
                }
                EXPECT_EQ(banded.canvas.rgba8(), whole)
                    << recipe.name << " at " << density << " in " << bands << " bands";
            }
        }
    }
    EXPECT_GT(byRows, 0) << "the table is painted by rows";
}

TEST(BackgroundPainter, HeldBackPicturesWaitUntilTheRestMayBePainted) {
    BackgroundPainter painter(0.5f, {"Ui/Button"}, true);
    ASSERT_TRUE(painter.take("Ui/Button").has_value());
    EXPECT_FALSE(painter.takeReady().has_value()) << "painted before the first frame was up";
    painter.paintTheRest();
    auto later = painter.take("Game_Play/Cup");
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->recipe->name, "Game_Play/Cup");
}

TEST(BackgroundPainter, StopsCleanlyWithPicturesHeldBack) {
    BackgroundPainter painter(0.5f, {"Ui/Button"}, true);
}

}  // namespace
}  // namespace rb::sdl

#endif  // ROLLBANK_HAVE_SDL
