#pragma once
// Controller of the title scene, the first scene of the app: its play control
// starts a game, its continue control (shown while an unfinished game is
// kept) brings that game back; the back key ends the app at once.
#include "engine/Component.h"

namespace rb {

class TitleScene : public Cloneable<TitleScene> {
  public:
    void onPlay();
    void onContinue();
    // The statistics screen.
    void onStats();
    void start() override;
    void update(float dt) override;
    uint64_t quietFrames() const override { return kQuietUntilInput; }  // keys only
    const HandlerTable& handlers() const override;

  private:
    void loadScene();
};

}  // namespace rb
