// The interface particle emitter and the life of its particles: starting,
// stopping and restarting, the emission counter, the particle cap, making
// particle objects, and colour, size, rotation, life and placement over time.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "effects/UIGravityParticle.h"
#include "effects/UIParticle.h"
#include "effects/UIParticleSystem.h"
#include "effects/UIRadiusParticle.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "engine/headless/HeadlessBackend.h"

namespace rb {
namespace {

// An emitter on its own object with calm settings: long-lived, motionless
// particles of size 1 and a steady colour, emitting without end once started.
struct Rig {
    // Members are initialised in declaration order, so engine must stay declared before
    // emitterObj, and emitterObj before ps. Each one is needed to build the next.
    explicit Rig(float frameSeconds)
        : engine(1, frameSeconds),
          emitterObj(engine.createObject("anim")),
          ps(emitterObj.addComponent<UIParticleSystem>()) {
        ps.MaxParticles = 100;
        // Four particles a second means an interval of 0.25 s, the figure behind most of the frame
        // counts in the tests below.
        ps.EmissionRate = 4;
        // A duration of -1 means no end. The emitter still does nothing until ResetSystem is
        // called.
        ps.Duration = -1;
        ps.ParticleLifespan = 100;
        ps.StartParticleSize = 1;
        // A finish size of -1 is a marker for keeping the birth size, not a size to shrink to.
        ps.FinishParticleSize = -1;
        ps.StartColor = ps.FinishColor = {1, 1, 1, 1};
        ps.FinishRadius = -1;
    }
    // Runs frames one by one.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.tick();
        }
    }
    int drawnSprites() {
        // A new renderer for each call makes the count cover this one render only.
        NullRenderer renderer;
        engine.render(renderer);
        return renderer.drawCalls();
    }
    // Uses at, so a wrong index throws instead of reading past the list. The reference is good
    // only while that particle lives.
    UIParticle& particle(size_t i) const { return *ps.particles().at(i); }

    Engine engine;
    GameObject& emitterObj;
    UIParticleSystem& ps;
};

// The cast also matches the gravity and radius kinds, so an object that wrongly carried two
// particles of different kinds would be counted as two.
int particleComponents(const GameObject& obj) {
    int n = 0;
    for (auto* c : obj.components()) {
        n += dynamic_cast<UIParticle*>(c) != nullptr ? 1 : 0;
    }
    return n;
}

// The rate is high and 10 s pass, so the zeros can only come from the emitter not having been
// started.
TEST(UIParticleSystem, EmitterThatWasNeverStartedEmitsNothing) {
    Rig rig(0.25f);
    rig.ps.EmissionRate = 100;
    rig.frames(40);
    EXPECT_EQ(rig.emitterObj.childCount(), 0u);
    EXPECT_FALSE(rig.ps.isPlaying());
    EXPECT_EQ(rig.ps.emitCounter(), 0.f);
    EXPECT_EQ(rig.ps.elapsed(), 0.f);
}

// The counter owes emission time; a particle is made only while it is strictly
// above the interval, and each particle takes one interval off it.
TEST(UIParticleSystem, EmissionCounterTurnsOwedTimeIntoParticles) {
    struct Case {
        float frame;
        std::vector<float> counterAfter;
        std::vector<int> madeAfter;
    };
    // The frame lengths and the interval are exact in binary, so the boundary at 0.25 is tested
    // without rounding. In the 1 s row the first frame goes 1, 0.75, 0.5, 0.25 and stops with
    // three made; the next starts from 1.25 and makes four.
    const Case cases[] = {
        // Rate 4 (interval 0.25): 0.25 is not above the interval, 0.375 is.
        {0.125f, {0.125f, 0.25f, 0.125f, 0.25f, 0.125f, 0.25f}, {0, 0, 1, 1, 2, 2}},
        // One 1 s frame: three particles and 0.25 left over, then four more.
        {1.f, {0.25f, 0.25f}, {3, 7}},
        {0.5f, {0.25f, 0.25f}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        Rig rig(c.frame);
        // Starts the emitter; settings alone do not.
        rig.ps.ResetSystem();
        for (size_t f = 0; f < c.counterAfter.size(); ++f) {
            rig.frames(1);
            EXPECT_FLOAT_EQ(rig.ps.emitCounter(), c.counterAfter[f]) << "after frame " << f + 1;
            EXPECT_EQ(rig.ps.particles().size(), static_cast<size_t>(c.madeAfter[f]))
                << "after frame " << f + 1;
        }
        // The list and the child objects must agree, so no particle object is left behind
        // unlisted.
        EXPECT_EQ(rig.emitterObj.childCount(), rig.ps.particles().size());
    }
}

TEST(UIParticleSystem, FullEmitterStoresNoTimeAndResumesWhenAParticleDies) {
    Rig rig(1.f);
    rig.ps.MaxParticles = 1;
    rig.ps.ParticleLifespan = 2.5f;  // dies in frame 4, after the emitter's step
    rig.ps.ResetSystem();
    // Frame 1 gains 1 s and loses two intervals although only one particle fits, leaving 0.5.
    // Frame 2 gains nothing because the emitter is full, and loses one more interval. The 0.25
    // left is not above the interval, so it stays. Frame 5 has room again: 0.25 + 1 - 0.5 = 0.75.
    const float counterAfter[] = {0.5f, 0.25f, 0.25f, 0.25f, 0.75f};
    // A particle first ages in the frame after the emitter made it. Made in frame 1 with 2.5 s to
    // live, it has 1.5, 0.5 and then -0.5 left after frames 2, 3 and 4.
    const size_t liveAfter[] = {1, 1, 1, 0, 1};
    for (int f = 0; f < 5; ++f) {
        rig.frames(1);
        EXPECT_FLOAT_EQ(rig.ps.emitCounter(), counterAfter[f]) << "after frame " << f + 1;
        EXPECT_EQ(rig.ps.particles().size(), liveAfter[f]) << "after frame " << f + 1;
        EXPECT_EQ(rig.emitterObj.childCount(), liveAfter[f]) << "after frame " << f + 1;
    }
    // The replacement made in frame 5 fills the cap again, so a direct call is refused too.
    EXPECT_EQ(rig.ps.AddParticle(), nullptr);
}

TEST(UIParticleSystem, NoRateOrNoRoomEmitsNothing) {
    struct Case {
        float rate;
        int32_t max;
        // With a rate, elapsed reaches 1.0 in frame 4, which is not past the duration, and 1.25 in
        // frame 5, where the emitter stops and the clock stays.
        float elapsedAfter;
        bool playingAfter;
    };
    // Duration 1 over 20 frames of 0.25 s. Without a rate time does not pass for
    // the emitter, so its duration never ends it.
    const Case cases[] = {
        {0, 10, 0, true},
        {-2, 10, 0, true},
        {4, 0, 1.25f, false},
        {4, -1, 1.25f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + " max " + std::to_string(c.max));
        Rig rig(0.25f);
        rig.ps.EmissionRate = c.rate;
        rig.ps.MaxParticles = c.max;
        rig.ps.Duration = 1;
        rig.ps.ResetSystem();
        rig.frames(20);
        EXPECT_EQ(rig.emitterObj.childCount(), 0u);
        // Stays at zero also for the rows with a rate, because an emitter with no room takes in no
        // time.
        EXPECT_EQ(rig.ps.emitCounter(), 0.f);
        EXPECT_FLOAT_EQ(rig.ps.elapsed(), c.elapsedAfter);
        EXPECT_EQ(rig.ps.isPlaying(), c.playingAfter);
        // Only the rows without room are tried by hand; a refused call must not leave an object
        // under the emitter either.
        if (c.max <= 0) {
            EXPECT_EQ(rig.ps.AddParticle(), nullptr);
            EXPECT_EQ(rig.emitterObj.childCount(), 0u);
        }
    }
}

TEST(UIParticleSystem, DurationEndsEmissionInTheFirstFrameElapsedExceedsIt) {
    struct Case {
        float duration;
        // The last frame after which the emitter is still playing. For duration 0 that is frame 0,
        // as the first frame already takes elapsed past zero.
        std::optional<int> lastPlayingFrame;  // none: plays on
    };
    const Case cases[] = {
        {2, 4},  // Elapsed 2.0 is not past 2; 2.5 in frame 5 is
        {0, 0},
        {-1, std::nullopt},
        {-1.0000001f, std::nullopt},  // -1 within the approximate equality
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("duration " + std::to_string(c.duration));
        Rig rig(0.5f);
        // The interval equals the frame length, so frame 1 reaches 0.5 without exceeding it, and
        // each later frame makes one and keeps 0.5.
        rig.ps.EmissionRate = 2;  // one particle per frame from the second frame on
        rig.ps.MaxParticles = 1000;
        rig.ps.Duration = c.duration;
        rig.ps.ResetSystem();
        for (int f = 1; f <= 200; ++f) {
            const size_t before = rig.ps.particles().size();
            rig.frames(1);
            const bool shouldPlay = !c.lastPlayingFrame || f <= *c.lastPlayingFrame;
            ASSERT_EQ(rig.ps.isPlaying(), shouldPlay) << "after frame " << f;
            // The frame in which the emitter stops is left out, since it may still emit before its
            // time runs out. From the next frame on the list must not change.
            if (c.lastPlayingFrame && f > *c.lastPlayingFrame + 1) {
                ASSERT_EQ(rig.ps.particles().size(), before) << "emitted after stopping";
            }
        }
        if (!c.lastPlayingFrame) {
            // One for each of frames 2 to 200. The oldest has aged 198 frames, or 99 s, by then,
            // so none has reached its 100 s life, and the cap of 1000 is far off.
            EXPECT_EQ(rig.ps.particles().size(), 199u);
        }
    }
}

TEST(UIParticleSystem, StopSystemLetsLiveParticlesLiveOut) {
    Rig rig(0.25f);
    rig.ps.ParticleLifespan = 1;
    rig.ps.ResetSystem();
    rig.frames(4);  // one particle in each of frames 2 to 4
    ASSERT_EQ(rig.ps.particles().size(), 3u);
    // Kept to show that stopping freezes the counter and does not clear it.
    const float counter = rig.ps.emitCounter();
    rig.ps.StopSystem();
    EXPECT_FALSE(rig.ps.isPlaying());
    rig.frames(1);
    EXPECT_EQ(rig.ps.particles().size(), 3u);
    EXPECT_EQ(rig.ps.emitCounter(), counter);
    // The particles made in frames 2, 3 and 4 each live four frames after their birth, so they go
    // in frames 6, 7 and 8.
    rig.frames(3);
    EXPECT_EQ(rig.ps.particles().size(), 0u);
    EXPECT_EQ(rig.emitterObj.childCount(), 0u);
}

TEST(UIParticleSystem, ResetSystemClearsLiveParticlesAtOnceAndStartsOver) {
    Rig rig(0.125f);
    rig.ps.ResetSystem();
    rig.frames(10);
    ASSERT_EQ(rig.ps.particles().size(), 4u);
    // Ids are kept instead of pointers because the objects are gone after the reset and must not
    // be touched.
    std::vector<ObjectId> old;
    for (auto* p : rig.ps.particles()) {
        old.push_back(p->gameObject().id());
    }

    // Called between frames, so the objects are destroyed before the call returns. The test with
    // the Restarter covers the call from inside a frame.
    rig.ps.ResetSystem();
    EXPECT_TRUE(rig.ps.particles().empty());
    for (ObjectId id : old) {
        EXPECT_FALSE(rig.engine.isAlive(id));
    }
    EXPECT_EQ(rig.emitterObj.childCount(), 0u);
    EXPECT_EQ(rig.ps.emitCounter(), 0.f);
    EXPECT_EQ(rig.ps.elapsed(), 0.f);
    EXPECT_TRUE(rig.ps.isPlaying());

    // Emission starts from the beginning: the first particle in the third frame.
    rig.frames(2);
    // Two frames bring the counter to exactly 0.25, which is not enough. Time kept from before the
    // reset would make a particle here.
    EXPECT_TRUE(rig.ps.particles().empty());
    rig.frames(1);
    EXPECT_EQ(rig.ps.particles().size(), 1u);
}

// Restarts an emitter from inside a frame, as a scene trigger would.
class Restarter : public Cloneable<Restarter> {
  public:
    UIParticleSystem* target = nullptr;
    bool armed = false;
    void update(float) override {
        if (armed) {
            // Cleared before the call so that one arming gives exactly one restart.
            armed = false;
            target->ResetSystem();
        }
    }
};

TEST(UIParticleSystem, ResetSystemDuringAFrameRemovesParticlesByTheFrameEnd) {
    Rig rig(0.125f);
    // Created after the emitter. The zero elapsed time expected at the end holds only if the
    // emitter does not step again after the reset in the same frame.
    auto& restarter = rig.engine.createObject("trigger").addComponent<Restarter>();
    restarter.target = &rig.ps;
    rig.ps.ResetSystem();
    rig.frames(10);
    ASSERT_EQ(rig.ps.particles().size(), 4u);
    restarter.armed = true;
    rig.frames(1);
    // The eleventh frame is also one in which the emitter is due to make a particle, so the reset
    // has to clear a newborn along with the four older ones.
    EXPECT_TRUE(rig.ps.particles().empty());
    EXPECT_EQ(rig.emitterObj.childCount(), 0u);
    EXPECT_EQ(rig.ps.elapsed(), 0.f);
}

TEST(UIParticleSystem, FirstParticleIsANewSpriteOfTheEmitterKind) {
    struct Case {
        std::string atlas, sprite;
        UIParticleMode kind;
        // The atlas and the sprite name joined by a slash, or the sprite name alone when the atlas
        // is empty.
        std::string asset;
    };
    const Case cases[] = {
        {"Effects", "Star", UIParticleMode::Gravity, "Effects/Star"},
        {"", "Star", UIParticleMode::Radius, "Star"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        Rig rig(0.25f);
        rig.ps.Atlas = c.atlas;
        rig.ps.SpriteName = c.sprite;
        rig.ps.EmitterType = c.kind;
        rig.ps.width = 30;
        rig.ps.height = 20;
        rig.ps.depth = 7;
        // AddParticle works without ResetSystem, so a test can get one particle from an emitter
        // that is not playing.
        UIParticle* p = rig.ps.AddParticle();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->ParticleSystem, &rig.ps);
        EXPECT_EQ(rig.ps.particles(), (std::vector<UIParticle*>{p}));
        GameObject& obj = p->gameObject();
        EXPECT_EQ(obj.parent(), &rig.emitterObj);
        EXPECT_EQ(obj.localPosition(), (Vec3{0, 0, 0}));
        // Both casts are checked against the row, so a particle of the wrong kind fails twice and
        // one matching both kinds fails as well.
        EXPECT_EQ(c.kind == UIParticleMode::Gravity,
                  dynamic_cast<UIGravityParticle*>(p) != nullptr);
        EXPECT_EQ(c.kind == UIParticleMode::Radius, dynamic_cast<UIRadiusParticle*>(p) != nullptr);
        auto* sprite = obj.getComponent<Sprite>();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->asset, c.asset);
        EXPECT_EQ(sprite->width, 30.f);
        EXPECT_EQ(sprite->height, 20.f);
        EXPECT_EQ(sprite->depth, 7);
    }
}

TEST(UIParticleSystem, LaterParticlesCloneTheOldestParticleObject) {
    Rig rig(0.25f);
    rig.ps.SpriteName = "Star";
    // Equal start and end values hold the rotation at 10, which turns the object by 10 degrees in
    // each frame: 30 after three.
    rig.ps.RotationStart = rig.ps.RotationEnd = 10;
    rig.ps.StartParticleSize = 2;
    // Moves a particle to x = 5 once it has had a frame, so a clone that kept the position of the
    // oldest particle would be noticed.
    rig.ps.SourcePosition = {5, 0};
    rig.ps.AddParticle();
    rig.frames(3);
    GameObject& oldest = rig.particle(0).gameObject();
    ASSERT_FLOAT_EQ(oldest.localEuler().z, 30.f);

    rig.ps.SpriteName = "Moon";  // a clone keeps the oldest particle's picture
    UIParticle* p = rig.ps.AddParticle();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(rig.ps.particles().size(), 2u);
    EXPECT_EQ(rig.ps.particles()[1], p);
    GameObject& clone = p->gameObject();
    EXPECT_NE(&clone, &oldest);
    EXPECT_EQ(clone.parent(), &rig.emitterObj);
    EXPECT_EQ(clone.localPosition(), (Vec3{0, 0, 0}));
    // The oldest object already has a particle component. The clone must end up with one, not the
    // copied one plus a new one.
    EXPECT_EQ(particleComponents(clone), 1);
    ASSERT_NE(clone.getComponent<Sprite>(), nullptr);
    EXPECT_EQ(clone.getComponent<Sprite>()->asset, "Star");
    EXPECT_FLOAT_EQ(clone.localEuler().z, 30.f);

    // Its own turns build on the orientation it was cloned with.
    rig.frames(1);
    // The 30 degrees taken over from the oldest plus its own first turn of 10.
    EXPECT_FLOAT_EQ(clone.localEuler().z, 40.f);
    // The clone began at the origin and takes its place from SourcePosition in its first frame.
    EXPECT_EQ(clone.localPosition(), (Vec3{5, 0, 0}));
}

TEST(UIParticleSystem, NewParticleShowsNothingBeforeItsFirstFrame) {
    Rig rig(0.125f);
    rig.ps.ResetSystem();
    // A particle gets its first update in the frame after the emitter makes it, so those from
    // frames 3 and 5 appear after frames 4 and 6.
    const int drawnAfter[] = {0, 0, 0, 1, 1, 2};  // made in frames 3 and 5
    for (int f = 0; f < 6; ++f) {
        rig.frames(1);
        EXPECT_EQ(rig.drawnSprites(), drawnAfter[f]) << "after frame " << f + 1;
    }
}

TEST(UIParticleSystem, UnknownEmitterTypeFailsWithEmitterTypeError) {
    Rig rig(0.125f);
    // A value other than the two kinds used in these tests. The emitter only finds out when it
    // makes a particle, so the reset and the first two frames pass without error.
    rig.ps.EmitterType = static_cast<UIParticleMode>(2);
    LogCapture log;
    rig.ps.ResetSystem();
    rig.frames(3);
    // Inside a frame the exception does not reach the test; it ends up as a log line, and the
    // engine can go on ticking.
    EXPECT_EQ(log.count("emitterType error"), 1);
    // The object was made and placed, but carries no particle and is not listed.
    ASSERT_EQ(rig.emitterObj.childCount(), 1u);
    const GameObject& orphan = rig.emitterObj.child(0);
    EXPECT_NE(orphan.getComponent<Sprite>(), nullptr);
    EXPECT_EQ(particleComponents(orphan), 0);
    EXPECT_TRUE(rig.ps.particles().empty());
    // The failure ended that frame's step before its time was counted.
    EXPECT_FLOAT_EQ(rig.ps.elapsed(), 0.25f);
    // The interval was already taken off when the call failed: 0.375 - 0.25. If it were not, the
    // emitter would fail again in the very next frame.
    EXPECT_FLOAT_EQ(rig.ps.emitCounter(), 0.125f);
    EXPECT_TRUE(rig.ps.isPlaying());

    rig.frames(2);
    // The counter needs two more frames to pass the interval, 0.25 and then 0.375, so the second
    // failure comes in frame 5.
    EXPECT_EQ(log.count("emitterType error"), 2);

    try {
        // Called directly, outside a frame, the same failure reaches the caller as an exception.
        rig.ps.AddParticle();
        ADD_FAILURE() << "AddParticle accepted an unknown emitter type";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "emitterType error");
    }
}

TEST(UIParticleSystem, CopyTakesTheSettingsButNoneOfTheLiveState) {
    Rig rig(0.125f);
    rig.ps.SpriteName = "Star";
    rig.ps.ResetSystem();
    // One frame gives the source some owed time but no particle yet, so there is no child that the
    // copy could take along.
    rig.frames(1);
    ASSERT_TRUE(rig.ps.isPlaying());
    ASSERT_GT(rig.ps.emitCounter(), 0.f);

    GameObject& copyObj = rig.engine.instantiate(rig.emitterObj, rig.engine.sceneRoot());
    auto* copy = copyObj.getComponent<UIParticleSystem>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->SpriteName, "Star");
    EXPECT_EQ(copy->EmissionRate, 4.f);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(copy->emitCounter(), 0.f);
    EXPECT_EQ(copy->elapsed(), 0.f);
    // Long enough for a playing emitter with these settings to make particles, so the empty copy
    // shows that it really is idle.
    rig.frames(8);
    EXPECT_EQ(copyObj.childCount(), 0u);
}

// One particle made directly (the emitter stays idle), then its frames.

TEST(UIParticle, LivesForItsTimeToLive) {
    struct Case {
        float lifespan;
        int removedInFrame;
    };
    // With 0.25 s frames, a life of 1 s reaches exactly 0 in frame 4 and ends there, 0.9 passes
    // zero in the same frame, and 1.1 has 0.1 left and needs a fifth. Zero or less ends in the
    // first frame.
    const Case cases[] = {{1.f, 4}, {0.9f, 4}, {1.1f, 5}, {0.f, 1}, {-2.f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("lifespan " + std::to_string(c.lifespan));
        Rig rig(0.25f);
        rig.ps.ParticleLifespan = c.lifespan;
        // Only the id is kept, since the particle pointer is no longer valid once the object is
        // removed.
        const ObjectId id = rig.ps.AddParticle()->gameObject().id();
        for (int f = 1; f <= c.removedInFrame; ++f) {
            rig.frames(1);
            const bool alive = f < c.removedInFrame;
            ASSERT_EQ(rig.engine.isAlive(id), alive) << "after frame " << f;
            ASSERT_EQ(rig.ps.particles().size(), alive ? 1u : 0u) << "after frame " << f;
        }
    }
}

TEST(UIParticle, ParticleWithoutLifeIsNeverShown) {
    Rig rig(0.25f);
    rig.ps.ParticleLifespan = 0;
    rig.ps.AddParticle();
    // Checked both before and after the only frame it gets, so it cannot flash up for a moment.
    EXPECT_EQ(rig.drawnSprites(), 0);
    rig.frames(1);
    EXPECT_EQ(rig.drawnSprites(), 0);
    EXPECT_EQ(rig.emitterObj.childCount(), 0u);
}

TEST(UIParticle, SizeChangesLinearlyAndNeverGoesBelowZero) {
    struct Case {
        const char* name;
        float start, finish;
        float sizeAfter[3];
    };
    // Life 1 s in frames of 0.25 s.
    const Case cases[] = {
        {"finish -1 keeps the birth size", 2, -1, {2, 2, 2}},
        {"finish 0 shrinks to 0 at the end of life", 2, 0, {1.5f, 1, 0.5f}},
        {"grows towards a larger finish", 1, 3, {1.5f, 2, 2.5f}},
        {"negative birth size starts at 0", -3, 1, {0.25f, 0.5f, 0.75f}},
        {"negative finish size counts as 0", 2, -5, {1.5f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(0.25f);
        rig.ps.ParticleLifespan = 1;
        rig.ps.StartParticleSize = c.start;
        rig.ps.FinishParticleSize = c.finish;
        UIParticle& p = *rig.ps.AddParticle();
        GameObject& obj = p.gameObject();
        // The z scale of 3 must survive, because size drives only x and y.
        obj.setLocalScale({1, 1, 3});
        // Stops after three frames because the fourth ends the particle's life and would leave p
        // and obj dangling.
        for (int f = 0; f < 3; ++f) {
            rig.frames(1);
            EXPECT_FLOAT_EQ(p.Size, c.sizeAfter[f]) << "after frame " << f + 1;
            EXPECT_EQ(obj.localScale(), (Vec3{p.Size, p.Size, 3})) << "after frame " << f + 1;
        }
    }
}

TEST(UIParticle, ColourIsMidwayAtHalfLife) {
    Rig rig(0.25f);
    rig.ps.ParticleLifespan = 1;
    rig.ps.StartColor = {1, 0, 0.2f, 1};
    rig.ps.FinishColor = {0, 2, 0.6f, 0};  // not clamped to 0..1
    UIParticle& p = *rig.ps.AddParticle();
    // Two of the four frames in its life. Green runs from 0 to 2, so it stands at 1, and blue is
    // halfway between 0.2 and 0.6.
    rig.frames(2);
    const ColorF mid{0.5f, 1, 0.4f, 0.5f};
    EXPECT_NEAR(p.Color.r, mid.r, 1e-6);
    EXPECT_NEAR(p.Color.g, mid.g, 1e-6);
    EXPECT_NEAR(p.Color.b, mid.b, 1e-6);
    EXPECT_NEAR(p.Color.a, mid.a, 1e-6);
    ASSERT_NE(p.Sprite, nullptr);
    // The sprite must carry the very same colour, so this comparison has no tolerance.
    EXPECT_EQ(p.Sprite->color, p.Color);
    EXPECT_TRUE(p.Sprite->enabled);
}

TEST(UIParticle, RotationValueTurnsTheObjectEveryFrame) {
    Rig rig(0.25f);
    rig.ps.ParticleLifespan = 1;
    rig.ps.RotationStart = 0;
    rig.ps.RotationEnd = 40;
    UIParticle& p = *rig.ps.AddParticle();
    // The value climbs by 40 x 0.25 = 10 in each frame.
    const float rotationAfter[] = {10, 20, 30};
    // The angle is the running sum of those values: 10, then 10 + 20, then 10 + 20 + 30.
    const float turnedAfter[] = {10, 30, 60};  // a turn by the current value, not an angle
    for (int f = 0; f < 3; ++f) {
        rig.frames(1);
        EXPECT_FLOAT_EQ(p.Rotation, rotationAfter[f]);
        EXPECT_FLOAT_EQ(p.gameObject().localEuler().z, turnedAfter[f]);
    }
}

TEST(UIParticle, LocalParticlesFollowTheEmitterWorldParticlesStay) {
    struct Case {
        UIParticleSimulationSpace space;
        // In world space this is the emitter's position, (100, 50), at the particle's start. In
        // local space it stays zero, as the parent supplies the offset.
        Vec3 startPos;
        Vec3 worldAfterMove;
    };
    const Case cases[] = {
        {UIParticleSimulationSpace::Local, {0, 0, 0}, {305, 50, 0}},
        {UIParticleSimulationSpace::World, {100, 50, 0}, {105, 50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space == UIParticleSimulationSpace::Local ? "local" : "world");
        Rig rig(0.25f);
        rig.emitterObj.setLocalPosition({100, 50, 0});
        rig.ps.SimulationSpace = c.space;
        rig.ps.SourcePosition = {5, 0};
        UIParticle& p = *rig.ps.AddParticle();
        rig.frames(1);
        EXPECT_EQ(p.StartPos, c.startPos);
        EXPECT_EQ(p.gameObject().worldPosition(), (Vec3{105, 50, 0}));
        // Moves the emitter by 200 in x. The local particle goes along to 300 + 5, while the world
        // particle must cancel the movement of its parent to stay at 105.
        rig.emitterObj.setLocalPosition({300, 50, 0});
        rig.frames(1);
        EXPECT_EQ(p.gameObject().worldPosition(), c.worldAfterMove);
    }
}

TEST(UIParticle, RandomDrawStaysWithinTheVariance) {
    Random source(3);
    // Without variance the base value must come back exactly, with no rounding.
    EXPECT_EQ(UIParticle::Random(source, 4.5f, 0), 4.5f);
    float lo = 100, hi = -100, sum = 0;
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) {
        const float v = UIParticle::Random(source, 10, 3);
        ASSERT_GE(v, 7.f);
        ASSERT_LE(v, 13.f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    // The draws must also come close to both ends, so a generator that used only part of the range
    // from 7 to 13 would fail even though it passes the limits above.
    EXPECT_LT(lo, 7.1f);
    EXPECT_GT(hi, 12.9f);
    EXPECT_NEAR(sum / kDraws, 10.f, 0.2f);
}

}  // namespace
}  // namespace rb

namespace rb {
namespace {

// Destroying the emitter component alone used to leave its particles pointing
// at freed memory on their next frame.
TEST(UIParticleSystemLifetime, DestroyingTheEmitterComponentTakesItsParticles) {
    Engine engine(3);
    GameObject& obj = engine.createObject("emitter");
    auto& ps = obj.addComponent<UIParticleSystem>();
    ps.MaxParticles = 10;
    ps.EmissionRate = 60;
    ps.Duration = -1;
    // Far longer than the 0.4 s that the test runs, so no particle can disappear by reaching the
    // end of its life.
    ps.ParticleLifespan = 5;
    ps.StartParticleSize = 1;
    ps.FinishParticleSize = -1;
    ps.ResetSystem();
    engine.runFor(0.2);
    // Without live particles here, the empty list at the end would prove nothing.
    ASSERT_GT(obj.childCount(), 0u);
    // Destroys only the component. The object stays, so its child count can still be read, and its
    // children do not go merely because their parent did.
    engine.destroy(ps);
    // Runs further frames, in which a particle left behind would be updated and still use its
    // emitter.
    engine.runFor(0.2);
    EXPECT_EQ(obj.childCount(), 0u);
}

}  // namespace
}  // namespace rb
