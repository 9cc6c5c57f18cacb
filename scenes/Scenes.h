#pragma once
// The app's two scenes, built in code as a scene editor would have set them
// up: the title scene (build index 0) and "GameScene".
#include <vector>

#include "engine/Backend.h"

namespace rb {

class Engine;

constexpr const char* kTitleSceneName = "TitleScene";
constexpr const char* kGameSceneName = "GameScene";
constexpr const char* kStatsSceneName = "StatsScene";

// Registers the scenes in build order: title, game, statistics.
void registerScenes(Engine& engine);

void buildTitleScene(Engine& engine);
void buildGameScene(Engine& engine);
void buildStatsScene(Engine& engine);

// The six effect clips, by effect index, synthesised on first use.
const std::vector<AudioClip>& effectClips();

}  // namespace rb
