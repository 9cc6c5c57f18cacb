#pragma once
// The persistent key-value store of 32-bit integers, 32-bit floats and texts
// behind the stored preferences. Each back end supplies one (SQLite on the
// desktop, localStorage in the browser, memory in tests).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rb {

class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;

    // A read of a missing key, or of a key holding another kind, gives nullopt.
    virtual std::optional<int32_t> getInt(std::string_view key) const = 0;
    virtual std::optional<float> getFloat(std::string_view key) const = 0;
    virtual std::optional<std::string> getText(std::string_view key) const = 0;
    virtual void setInt(std::string_view key, int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setText(std::string_view key, std::string_view value) = 0;
    virtual bool hasKey(std::string_view key) const = 0;
    virtual void deleteAll() = 0;
    // Makes every write so far durable.
    virtual void flush() = 0;
};

}  // namespace rb
