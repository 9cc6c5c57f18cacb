// The settings scene's content: a title, one wide control per setting with
// its value in words, and DONE, wired to the SettingsScene controller.
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "settings/SettingsScene.h"

namespace rb {

void buildSettingsScene(Engine& engine) {
    GameObject& root = engine.createObject("SettingsRoot");
    GameObject& controllerObj = root.createChild("SettingsController");
    auto& settings = controllerObj.addComponent<SettingsScene>();

    kit::background(root);
    kit::label(root, "Title", "Settings", {0, 520}, 600, 90, 64, 10, {1.f, 0.84f, 0.35f, 1});
    const std::pair<const char*, const char*> rows[] = {
        {"SettingsSound", "onToggleSound"},
        {"SettingsHint", "onToggleHint"},
        {"SettingsGoal", "onNextGoal"},
        {"SettingsMotion", "onToggleMotion"},
        {"SettingsVibration", "onToggleVibration"},
        {"SettingsText", "onToggleText"},
        {"SettingsContrast", "onToggleContrast"},
    };
    float y = 380;
    for (const auto& [name, method] : rows) {
        GameObject& b =
            kit::button(root, name, "Ui/Button", " ", {0, y}, 600, 96, 20, controllerObj, method);
        auto& caption = *b.findChild("caption")->getComponent<Label>();
        caption.fontSize = kit::textSize(30);
        caption.width = 560;
        settings.mCaptions.push_back(&caption);
        y -= 116;
    }
    kit::button(root, "SettingsDone", "Ui/Button", "DONE", {0, -490}, 300, 100, 20, controllerObj,
                "onDone");
    // A portrait screen; on a landscape one, scaled to its height.
    kit::fitPortrait(root);
}

}  // namespace rb
