#include "core/Faces.h"

namespace rb::core {

Faces Faces::of(std::initializer_list<int> faces) {
    return of(std::vector<int>(faces));
}

Faces Faces::of(const std::vector<int>& faces) {
    Faces out;
    for (int f : faces) {
        if (f >= 1 && f <= 6) {
            ++out.counts[static_cast<size_t>(f)];
        }
    }
    return out;
}

int Faces::size() const {
    int n = 0;
    for (int f = 1; f <= 6; ++f) {
        n += (*this)[f];
    }
    return n;
}

bool Faces::contains(const Faces& part) const {
    for (int f = 1; f <= 6; ++f) {
        if (part[f] > (*this)[f]) {
            return false;
        }
    }
    return true;
}

Faces Faces::plus(const Faces& other) const {
    Faces out = *this;
    for (size_t f = 1; f <= 6; ++f) {
        out.counts[f] += other.counts[f];
    }
    return out;
}

Faces Faces::minus(const Faces& part) const {
    Faces out = *this;
    for (size_t f = 1; f <= 6; ++f) {
        out.counts[f] -= part.counts[f];
    }
    return out;
}

std::vector<int> Faces::list() const {
    std::vector<int> out;
    for (int f = 1; f <= 6; ++f) {
        out.insert(out.end(), static_cast<size_t>((*this)[f]), f);
    }
    return out;
}

std::string Faces::text() const {
    std::string out;
    for (int f : list()) {
        if (!out.empty()) {
            out += ' ';
        }
        out += static_cast<char>('0' + f);
    }
    return out;
}

}  // namespace rb::core
