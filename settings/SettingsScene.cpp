#include "settings/SettingsScene.h"

#include <string>

#include "engine/Engine.h"
#include "services/PreferenceManager.h"
#include "settings/Settings.h"
#include "table/GameScene.h"

namespace rb {
namespace {

std::string onOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

const HandlerTable& SettingsScene::handlers() const {
    static const HandlerTable table(
        "SettingsScene", {
                             handler("onToggleSound", &SettingsScene::onToggleSound),
                             handler("onToggleHint", &SettingsScene::onToggleHint),
                             handler("onNextGoal", &SettingsScene::onNextGoal),
                             handler("onToggleMotion", &SettingsScene::onToggleMotion),
                             handler("onToggleVibration", &SettingsScene::onToggleVibration),
                             handler("onToggleText", &SettingsScene::onToggleText),
                             handler("onToggleContrast", &SettingsScene::onToggleContrast),
                             handler("onDone", &SettingsScene::onDone),
                         });
    return table;
}

void SettingsScene::start() {
    refresh();
}

void SettingsScene::update(float) {
    if (engine().input().keyDown(Key::Escape)) {
        onDone();
    }
}

void SettingsScene::refresh() {
    if (mCaptions.size() != kRows) {
        return;
    }
    mCaptions[Sound]->text = "Sound: " + onOff(PreferenceManager::isSoundEnabled());
    mCaptions[Hint]->text = "Hint when a game starts: " + onOff(Settings::hintAtStart());
    mCaptions[Goal]->text =
        "Hint aiming for: " + std::string(GameScene::goalWords(Settings::hintGoal()));
    mCaptions[Motion]->text =
        "Reduced motion: " + onOff(Settings::reducedMotion(engine().screen().reducedMotion));
    mCaptions[Vibration]->text = "Vibration: " + onOff(Settings::vibration());
    mCaptions[Text]->text = "Larger text: " + onOff(Settings::largerText());
    mCaptions[Contrast]->text = "High contrast: " + onOff(Settings::highContrast());
}

void SettingsScene::onToggleSound() {
    PreferenceManager::setIsSoundEnabled(!PreferenceManager::isSoundEnabled());
    refresh();
}

void SettingsScene::onToggleHint() {
    Settings::setHintAtStart(!Settings::hintAtStart());
    refresh();
}

void SettingsScene::onNextGoal() {
    Settings::setHintGoal((Settings::hintGoal() + 1) % GameScene::goalCount());
    refresh();
}

void SettingsScene::onToggleMotion() {
    Settings::setReducedMotion(!Settings::reducedMotion(engine().screen().reducedMotion));
    refresh();
}

void SettingsScene::onToggleVibration() {
    Settings::setVibration(!Settings::vibration());
    refresh();
}

void SettingsScene::onToggleText() {
    Settings::setLargerText(!Settings::largerText());
    refresh();
}

void SettingsScene::onToggleContrast() {
    Settings::setHighContrast(!Settings::highContrast());
    refresh();
}

void SettingsScene::onDone() {
    engine().loadScene(0);
}

const HandlerTable& SettingsLink::handlers() const {
    static const HandlerTable table("SettingsLink",
                                    {handler("onOpenSettings", &SettingsLink::onOpenSettings)});
    return table;
}

void SettingsLink::onOpenSettings() {
    engine().loadScene("SettingsScene");
}

}  // namespace rb
