#include "access/Access.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "automation/Json.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "rules/DiceGo.h"
#include "services/PreferenceManager.h"
#include "stats/StatsScreen.h"
#include "table/GameScene.h"

namespace rb {
namespace {

const GameObject* shown(const Engine& engine, std::string_view name) {
    return engine.find(name);  // active objects only
}

bool takesTaps(const GameObject* obj) {
    const auto* area = obj != nullptr ? obj->getComponent<Collider>() : nullptr;
    return area != nullptr && area->enabled && obj->activeInHierarchy();
}

Vec2 centre(const GameObject& obj) {
    const Vec3 p = obj.worldPosition();
    return {p.x, p.y};
}

std::string captionOf(const GameObject& obj) {
    const GameObject* caption = obj.findChild("caption");
    const auto* label = caption != nullptr ? caption->getComponent<Label>() : nullptr;
    return label != nullptr ? label->text : std::string();
}

std::string textOf(const GameObject* obj, std::string_view child) {
    const GameObject* c = obj != nullptr ? obj->findChild(child) : nullptr;
    const auto* label = c != nullptr ? c->getComponent<Label>() : nullptr;
    return label != nullptr ? label->text : std::string();
}

GameScene* gameOf(Engine& engine) {
    GameObject* obj = engine.findAny("GameController");
    GameScene* game = obj != nullptr ? obj->getComponent<GameScene>() : nullptr;
    return game != nullptr && game->hasStarted() ? game : nullptr;
}

std::string faceList(const std::vector<int>& faces) {
    std::string out;
    for (size_t i = 0; i < faces.size(); ++i) {
        out += (i == 0 ? "" : ", ") + std::to_string(faces[i]);
    }
    return out;
}

void add(std::vector<AccessControl>& out, const GameObject* obj, std::string name) {
    if (takesTaps(obj)) {
        out.push_back({std::move(name), centre(*obj)});
    }
}

std::string onOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

std::vector<AccessControl> accessControls(Engine& engine) {
    std::vector<AccessControl> out;
    // Dialogs first: while one is up, only its controls take taps.
    if (const GameObject* close = shown(engine, "AdCloseButton")) {
        add(out, close, "Close the ad");
        return out;
    }
    if (shown(engine, "QuitYesButton") != nullptr) {
        add(out, shown(engine, "QuitNoButton"), "No, keep playing");
        add(out, shown(engine, "QuitYesButton"), "Yes, leave the game");
        return out;
    }
    if (const GameObject* ok = shown(engine, "PopUpOkButton")) {
        add(out, ok, "OK");
        return out;
    }
    if (const GameObject* again = shown(engine, "PlayAgainButton")) {
        add(out, again, "Play again");
        add(out, shown(engine, "ReviewButton"), "Review this game");
        return out;
    }
    if (const GameObject* close = shown(engine, "RulesCloseButton")) {
        add(out, close, "Got it");
        return out;
    }
    // The title and the settings screen: their buttons by caption.
    for (const char* name : {"PlayButton", "RulesButton", "SettingsButton", "SettingsSound",
                             "SettingsHint", "SettingsGoal", "SettingsMotion", "SettingsVibration",
                             "SettingsText", "SettingsContrast", "SettingsDone"}) {
        if (const GameObject* b = shown(engine, name)) {
            std::string caption = captionOf(*b);
            if (caption == "PLAY" || caption == "DONE" || caption == "SETTINGS") {
                caption = caption.substr(0, 1) + std::string(caption.begin() + 1, caption.end());
                for (size_t i = 1; i < caption.size(); ++i) {
                    caption[i] = static_cast<char>(std::tolower(caption[i]));
                }
            } else if (caption == "HOW TO PLAY") {
                caption = "How to play";
            }
            add(out, b, caption);
        }
    }
    // The journal's screens: continuing, the statistics with their listed games, the review.
    add(out, shown(engine, "ContinueButton"), "Continue the unfinished game");
    add(out, shown(engine, "StatsButton"), "Statistics");
    for (int i = 0; i < stats::kListedGames; ++i) {
        const GameObject* row = shown(engine, "StatsGame" + std::to_string(i));
        if (row != nullptr) {
            // "#12  2026-12-24  finished  4350  ..." read as "12, 2026-12-24, finished, ..."
            std::string words = captionOf(*row).substr(1);
            for (size_t at; (at = words.find("  ")) != std::string::npos;) {
                words.replace(at, 2, ", ");
            }
            add(out, row, "Review game " + words);
        }
    }
    add(out, shown(engine, "ReviewOlderButton"), "Older game");
    add(out, shown(engine, "ReviewNewerButton"), "Newer game");
    if (shown(engine, "StatsBackButton") != nullptr) {
        add(out, shown(engine, "ReviewButton"), "Review the newest game");
    }
    add(out, shown(engine, "StatsBackButton"), "Back");
    add(out, shown(engine, "ReviewBackButton"), "Back");
    GameScene* game = gameOf(engine);
    if (game == nullptr) {
        return out;
    }
    const Refusal throwing = game->canThrow();
    add(out, game->mCup,
        throwing == Refusal::None
            ? std::string("Throw the dice")
            : "Throw the dice (" + std::string(refusalPrompt(throwing)) + ")");
    if (const GameObject* cupRefusal = shown(engine, "CupRefusal");
        !takesTaps(game->mCup) && cupRefusal != nullptr && throwing != Refusal::None &&
        (throwing == Refusal::NothingSetAside || throwing == Refusal::DiceDontCount)) {
        out.push_back(
            {"Throw the dice (" + std::string(refusalPrompt(throwing)) + ")", centre(*cupRefusal)});
    }
    const auto byPlace = game->thrownDiceByPlace();
    for (size_t i = 0; i < byPlace.size(); ++i) {
        const GameObject* die = byPlace[i];
        if (die != nullptr) {
            add(out, die,
                "Set aside " + std::to_string(diceOf(*die).mValue) + ", die " +
                    std::to_string(i + 1));
        }
    }
    if (const DiceList* row = game->farkleGrid().getRow(game->farkleRowIndex())) {
        for (const GameObject* die : *row) {
            const DiceGo& d = diceOf(*die);
            add(out, die,
                "Give back " + std::to_string(d.mValue) + (d.mState ? "" : ", does not count"));
        }
    }
    if (game->mCollectBtn != nullptr && game->mCollectBtn->activeSelf()) {
        add(out, game->mCollectBtn,
            "Bank " +
                textOf(game->mPointsGrid->cells().at(static_cast<size_t>(game->round())),
                       "points") +
                " points");
    }
    add(out, game->mHintBtn, "Hint: " + onOff(game->hintOn()));
    if (game->hintOn()) {
        std::string goal = game->hintGoalCaption();
        if (const size_t nl = goal.find('\n'); nl != std::string::npos) {
            goal.replace(nl, 1, " ");
        }
        add(out, game->mHintGoalBtn, "Hint " + goal);
    }
    add(out, game->mSoundBtn, "Sound: " + onOff(PreferenceManager::isSoundEnabled()));
    return out;
}

std::vector<std::string> Announcer::changes(Engine& engine) {
    std::vector<std::string> said;
    const std::string& scene = engine.activeSceneName();
    if (scene != mScene) {
        mScene = scene;
        *this = Announcer{};
        mScene = scene;
        said.push_back(scene == "GameScene"       ? "A new game. Round 1 of 10."
                       : scene == "SettingsScene" ? "Settings."
                                                  : "Rollbank. Throw six dice, bank your points.");
    }
    GameScene* game = gameOf(engine);
    if (game == nullptr) {
        return said;
    }
    if (game->round() != mRound && mRound >= 0 && game->round() < 10) {
        said.push_back("Score " + std::to_string(game->gameScore()) + ". Round " +
                       std::to_string(game->round() + 1) + " of 10.");
    } else if (game->gameScore() != mScore) {
        said.push_back("Score " + std::to_string(game->gameScore()) + ".");
    }
    mRound = game->round();
    mScore = game->gameScore();

    // The faces of a throw, once they lie on the board.
    const int throwKey = game->round() * 100 + game->subRound();
    const auto& board = game->diceOnBoard();
    const bool landed = !board.empty() && game->subRound() > 0 &&
                        std::all_of(board.begin(), board.end(),
                                    [](const GameObject* d) { return d->activeSelf(); }) &&
                        game->canThrow() != Refusal::ThrowUnderWay;
    if (landed && throwKey != mThrowSeen) {
        mThrowSeen = throwKey;
        std::vector<int> faces;
        for (const GameObject* die : game->thrownDiceByPlace()) {
            if (die != nullptr) {
                faces.push_back(diceOf(*die).mValue);
            }
        }
        said.push_back("Thrown: " + faceList(faces) + ".");
    }
    const bool farkle = game->mFarkleBtn != nullptr && game->mFarkleBtn->activeSelf();
    if (farkle && !mFarkle) {
        said.push_back(game->farkleCount() >= 3 ? "Farkle! The third in a row: minus 500."
                                                : "Farkle! The round is lost.");
    }
    mFarkle = farkle;
    const std::string info = game->mInfoMsg != nullptr ? game->mInfoMsg->text : "";
    if (info != mInfo && !info.empty()) {
        said.push_back(info == "No scoring dice!!" ? "No scoring dice: a bonus of 500." : info);
    }
    mInfo = info;

    // What is set aside in the current row and what it is worth.
    const int r = game->farkleRowIndex();
    const std::string rowSum = r >= 1 && static_cast<size_t>(r) <= game->mRowSums.size()
                                   ? game->mRowSums[static_cast<size_t>(r) - 1]->text
                                   : "";
    const DiceList* row = game->farkleGrid().getRow(r);
    std::vector<int> aside;
    if (row != nullptr) {
        for (const GameObject* die : *row) {
            aside.push_back(diceOf(*die).mValue);
        }
    }
    const std::string rowKey = faceList(aside) + "=" + rowSum;
    if (rowKey != mRowSum && !aside.empty()) {
        said.push_back("Set aside: " + faceList(aside) + ", worth " +
                       (rowSum.empty() ? std::string("nothing") : rowSum) + ".");
    }
    mRowSum = rowKey;
    const std::string total =
        game->round() < 10
            ? textOf(game->mPointsGrid->cells().at(static_cast<size_t>(game->round())), "points")
            : "";
    const bool bankable = game->canBank() == Refusal::None;
    if ((total != mTotal || bankable != mBankable) && !total.empty() && !farkle) {
        said.push_back("Round total " + total +
                       (bankable ? ", you can bank." : ", bank from 300."));
    }
    mTotal = total;
    mBankable = bankable;

    if (game->prompt() != mPrompt && !game->prompt().empty()) {
        said.push_back(game->prompt() + ".");
    }
    mPrompt = game->prompt();
    const bool popup = game->mPopUpDlg != nullptr && game->mPopUpDlg->activeSelf();
    if (popup && !mPopup) {
        said.push_back(textOf(game->mPopUpDlg, "title") + " " + textOf(game->mPopUpDlg, "message"));
    }
    mPopup = popup;
    const bool quit = game->isShowingQuitDlg();
    if (quit && !mQuit) {
        said.push_back(textOf(game->mQuitDlg, "title") + " " + textOf(game->mQuitDlg, "message"));
    }
    mQuit = quit;
    const std::string hint = game->hintText();
    if (hint != mHint && !hint.empty()) {
        std::string words = hint;
        std::replace(words.begin(), words.end(), '\n', ' ');
        said.push_back("Hint: " + words + ".");
    }
    mHint = hint;
    const bool end = game->isShowingEndDlg();
    if (end && !mEnd) {
        said.push_back("Game over. " + game->mGameEndDlgTitle->text + " " +
                       game->mGameEndDlgMSg->text);
    }
    mEnd = end;
    return said;
}

std::string accessJson(Engine& engine, Announcer& announcer) {
    JsonWriter j;
    j.beginObject();
    j.key("controls").beginArray();
    for (const AccessControl& c : accessControls(engine)) {
        j.value(c.name);
    }
    j.endArray();
    j.key("said").beginArray();
    for (const std::string& s : announcer.changes(engine)) {
        j.value(s);
    }
    j.endArray();
    j.endObject();
    return j.str();
}

}  // namespace rb
