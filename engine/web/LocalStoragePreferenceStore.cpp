/*
 * Stores typed preferences as tagged strings in the browser's localStorage. Setters format a value
 * and pass it to put, which adds the tag; getters fetch through raw and give nullopt unless the
 * tag and the text fit the type asked for. storageRead and storageWrite below them work on full
 * keys, without adding the prefix.
 */
#include <charconv>
#include <cstdlib>

#include "base/Decimal.h"
#include "base/NumberText.h"
#include "engine/web/Glue.h"
#include "engine/web/WebBackend.h"

namespace rb::web {

namespace {
// Reads and writes both build their keys here, and deleteAll clears by the same prefix, so the
// three must agree.
std::string storageKey(std::string_view key) {
    std::string k(LocalStoragePreferenceStore::kPrefix);
    k.append(key);
    return k;
}
}  // namespace

std::optional<std::string> storageRead(std::string_view key) {
    const int length = rbw_storage_get(key.data(), static_cast<int>(key.size()));
    if (length < 0) {
        return std::nullopt;
    }
    // One byte more than the value, for the terminating zero that rbw_storage_take writes; the
    // resize below drops it again. That call names no key, so it has to follow its rbw_storage_get
    // directly.
    std::string value(static_cast<size_t>(length) + 1, '\0');
    rbw_storage_take(value.data(), length + 1);
    value.resize(static_cast<size_t>(length));
    return value;
}

bool storageWrite(std::string_view key, std::string_view value) {
    return rbw_storage_set(key.data(), static_cast<int>(key.size()), value.data(),
                           static_cast<int>(value.size())) != 0;
}

std::optional<std::string> LocalStoragePreferenceStore::raw(std::string_view key) const {
    return storageRead(storageKey(key));
}

void LocalStoragePreferenceStore::put(std::string_view key, char kind, std::string_view value) {
    std::string v;
    v.reserve(value.size() + 2);
    v.push_back(kind);
    v.push_back(':');
    v.append(value);
    storageWrite(storageKey(key), v);
}

std::optional<int32_t> LocalStoragePreferenceStore::getInt(std::string_view key) const {
    const auto v = raw(key);
    // Kinds are not converted: "f:2" read as an integer gives nullopt.
    if (!v || !v->starts_with("i:")) {
        return std::nullopt;
    }
    int32_t out = 0;
    const char* begin = v->data() + 2;
    const char* end = v->data() + v->size();
    auto [p, ec] = readDecimal(begin, end, out);
    // The number must fill the rest of the value: "i:12x" stops at the x and is refused, and so is
    // a bare "i:".
    if (ec != std::errc() || p != end || begin == end) {
        return std::nullopt;
    }
    return out;
}

std::optional<float> LocalStoragePreferenceStore::getFloat(std::string_view key) const {
    const auto v = raw(key);
    if (!v || !v->starts_with("f:") || v->size() == 2) {
        return std::nullopt;
    }
    // The whole text after the kind, as setFloat writes it.
    const char* begin = v->data() + 2;
    const char* end = v->data() + v->size();
    float out = 0;
    const auto [stop, error] = std::from_chars(begin, end, out);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> LocalStoragePreferenceStore::getText(std::string_view key) const {
    auto v = raw(key);
    if (!v || !v->starts_with("t:")) {
        return std::nullopt;
    }
    // An empty text is stored as "t:" and comes back as an empty string, distinct from a missing
    // key.
    return v->substr(2);
}

void LocalStoragePreferenceStore::setInt(std::string_view key, int32_t value) {
    put(key, 'i', std::to_string(value));
}

void LocalStoragePreferenceStore::setFloat(std::string_view key, float value) {
    // Nine significant digits read back as the same float.
    put(key, 'f', generalText(value, 9));
}

void LocalStoragePreferenceStore::setText(std::string_view key, std::string_view value) {
    put(key, 't', value);
}

// True for a value of any kind, even one that the getter for another kind refuses.
bool LocalStoragePreferenceStore::hasKey(std::string_view key) const {
    return raw(key).has_value();
}

void LocalStoragePreferenceStore::deleteAll() {
    rbw_storage_clear(kPrefix.data(), static_cast<int>(kPrefix.size()));
}

}  // namespace rb::web
