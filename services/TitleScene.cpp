#include "services/TitleScene.h"

#include "engine/Engine.h"

namespace rb {

const HandlerTable& TitleScene::handlers() const {
    static const HandlerTable table("TitleScene", {handler("onPlay", &TitleScene::onPlay)});
    return table;
}

void TitleScene::onPlay() {
    loadScene();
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
