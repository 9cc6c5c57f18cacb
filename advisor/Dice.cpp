#include "advisor/Dice.h"

#include <cmath>

namespace rb::advisor {

std::optional<Faces> parseFaces(std::string_view text) {
    Faces out;
    for (char ch : text) {
        if (ch >= '1' && ch <= '6') {
            ++out.counts[static_cast<size_t>(ch - '0')];
        } else if (ch != ' ' && ch != ',' && ch != '\t') {
            return std::nullopt;
        }
    }
    if (out.size() > kDiceCount) {
        return std::nullopt;
    }
    return out;
}

namespace {
void extendThrows(Faces& current, int face, int left, double ways, int n,
                  std::vector<WeightedThrow>& out) {
    if (face == 6) {
        current.counts[6] = left;
        double w = ways;
        for (int k = 2; k <= left; ++k) {
            w /= k;
        }
        out.push_back({current, w / std::pow(6.0, n)});
        current.counts[6] = 0;
        return;
    }
    double w = ways;
    for (int c = 0; c <= left; ++c) {
        if (c > 0) {
            w /= c;  // ways carries n! / (c1! ... c_face!)
        }
        current.counts[static_cast<size_t>(face)] = c;
        extendThrows(current, face + 1, left - c, w, n, out);
    }
    current.counts[static_cast<size_t>(face)] = 0;
}
}  // namespace

std::vector<WeightedThrow> allThrows(int n) {
    std::vector<WeightedThrow> out;
    if (n < 0 || n > kDiceCount) {
        return out;
    }
    double factorial = 1;
    for (int k = 2; k <= n; ++k) {
        factorial *= k;
    }
    Faces current;
    extendThrows(current, 1, n, factorial, n, out);
    return out;
}

std::vector<Faces> allParts(const Faces& dice) {
    std::vector<Faces> out{Faces{}};
    for (size_t f = 1; f <= 6; ++f) {
        const size_t before = out.size();
        for (int c = 1; c <= dice.counts[f]; ++c) {
            for (size_t i = 0; i < before; ++i) {
                Faces p = out[i];
                p.counts[f] = c;
                out.push_back(p);
            }
        }
    }
    return out;
}

}  // namespace rb::advisor
