/*
 * Keeps preferences in a map in memory, so they last only as long as the store. Typed setters go
 * through put and typed getters through get, which share one variant value per key.
 */
#include "engine/MemoryPreferenceStore.h"

#include <utility>

namespace rb {

template <typename T>
std::optional<T> MemoryPreferenceStore::get(std::string_view key) const {
    const auto it = mValues.find(key);
    if (it == mValues.end()) {
        return std::nullopt;
    }
    // No conversion between types: after setInt on a key, getFloat on it returns nullopt, just as
    // for an absent key.
    if (const T* value = std::get_if<T>(&it->second)) {
        return *value;
    }
    return std::nullopt;
}

void MemoryPreferenceStore::put(std::string_view key, Value value) {
    const auto it = mValues.find(key);
    if (it == mValues.end()) {
        mValues.emplace(std::string(key), std::move(value));
    } else {
        // The new value replaces the old one even when its type differs.
        it->second = std::move(value);
    }
}

std::optional<int32_t> MemoryPreferenceStore::getInt(std::string_view key) const {
    return get<int32_t>(key);
}

std::optional<float> MemoryPreferenceStore::getFloat(std::string_view key) const {
    return get<float>(key);
}

std::optional<std::string> MemoryPreferenceStore::getText(std::string_view key) const {
    return get<std::string>(key);
}

void MemoryPreferenceStore::setInt(std::string_view key, int32_t value) {
    put(key, value);
}

void MemoryPreferenceStore::setFloat(std::string_view key, float value) {
    put(key, value);
}

void MemoryPreferenceStore::setText(std::string_view key, std::string_view value) {
    put(key, std::string(value));
}

bool MemoryPreferenceStore::hasKey(std::string_view key) const {
    // True for a value of any type, so a typed getter may still return nullopt.
    return mValues.contains(key);
}

void MemoryPreferenceStore::deleteAll() {
    mValues.clear();
}

}  // namespace rb
