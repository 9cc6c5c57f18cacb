#include "services/TitleScene.h"

#include "engine/Engine.h"
#include "services/SavedGames.h"

namespace rb {

namespace {
struct SavedGamesSlot {
    SavedGames* provider = nullptr;
};
}  // namespace

SavedGames* SavedGames::current(Engine& engine) {
    return engine.local<SavedGamesSlot>().provider;
}

void SavedGames::setCurrent(Engine& engine, SavedGames* provider) {
    engine.local<SavedGamesSlot>().provider = provider;
}

const HandlerTable& TitleScene::handlers() const {
    static const HandlerTable table("TitleScene", {handler("onPlay", &TitleScene::onPlay),
                                                   handler("onContinue", &TitleScene::onContinue),
                                                   handler("onStats", &TitleScene::onStats)});
    return table;
}

void TitleScene::start() {
    const SavedGames* saved = SavedGames::current(engine());
    if (GameObject* button = engine().findAny("ContinueButton")) {
        button->setActive(saved != nullptr && saved->canContinue());
    }
}

void TitleScene::onPlay() {
    loadScene();
}

void TitleScene::onContinue() {
    SavedGames* saved = SavedGames::current(engine());
    if (saved == nullptr || !saved->canContinue()) {
        return;
    }
    saved->continueNextGame();
    loadScene();
}

void TitleScene::onStats() {
    engine().loadScene("StatsScene");
}

void TitleScene::loadScene() {
    engine().loadScene("GameScene");
}

void TitleScene::update(float) {
    if (engine().input().keyDown(Key::Escape)) {
        engine().quit();
    }
}

}  // namespace rb
