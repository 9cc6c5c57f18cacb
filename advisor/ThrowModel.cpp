#include "advisor/ThrowModel.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "base/Sort.h"
#include "core/Rules.h"

namespace rb::advisor {

std::vector<PlayableRow> playableRows(const Faces& thrown) {
    std::vector<PlayableRow> out;
    if (!holdsScoringDie(thrown)) {
        return out;
    }
    for (const Faces& part : allParts(thrown)) {
        if (part.empty()) {
            continue;
        }
        const RowOutcome o = rowOutcome(part);
        // A row whose dice all count always has a value above 0; the check
        // keeps the cup's own condition explicit.
        if (o.allCount && rowScoringValue(part) > 0) {
            out.push_back({part, o.value, thrown.size() - part.size()});
        }
    }
    sortBy(out, [](const PlayableRow& a, const PlayableRow& b) {
        return std::tuple(-a.value, a.row.size(), a.row) <
               std::tuple(-b.value, b.row.size(), b.row);
    });
    return out;
}

namespace {

ThrowModel build() {
    ThrowModel model;
    for (int n = 1; n <= kDiceCount; ++n) {
        ThrowModel::ForDice& forDice = model.byDice[static_cast<size_t>(n)];
        // Best steps of a throw -> summed probability of such throws.
        std::map<std::vector<std::pair<int, int>>, double> merged;
        for (const WeightedThrow& t : allThrows(n)) {
            const std::vector<PlayableRow> rows = playableRows(t.faces);
            if (rows.empty()) {
                (n == kDiceCount ? forDice.bonus : forDice.farkle) += t.probability;
                continue;
            }
            std::array<int, kDiceCount + 1> best{};  // by dice thrown next; 0 = none
            for (const PlayableRow& r : rows) {
                auto& b = best[static_cast<size_t>(diceToThrowAfter(r.diceLeft))];
                b = std::max(b, r.value / kPointStep);
            }
            std::vector<std::pair<int, int>> key;
            for (int d = 1; d <= kDiceCount; ++d) {
                if (best[static_cast<size_t>(d)] > 0) {
                    key.emplace_back(best[static_cast<size_t>(d)], d);
                    model.maxPoints = std::max(model.maxPoints, best[static_cast<size_t>(d)]);
                }
            }
            merged[key] += t.probability;
        }
        for (const auto& [key, probability] : merged) {
            ThrowModel::Kind kind;
            kind.probability = probability;
            kind.firstStep = static_cast<uint32_t>(model.steps.size());
            kind.stepCount = static_cast<uint32_t>(key.size());
            for (const auto& [points, dice] : key) {
                model.steps.push_back({static_cast<int16_t>(points), static_cast<int16_t>(dice)});
            }
            forDice.kinds.push_back(kind);
        }
    }
    return model;
}

}  // namespace

const ThrowModel& ThrowModel::get() {
    static const ThrowModel model = build();
    return model;
}

}  // namespace rb::advisor
