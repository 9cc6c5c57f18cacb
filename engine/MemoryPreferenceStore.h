#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/PreferenceStore.h"

namespace rb {

// Preferences in memory for one session: the tests' store and the fallback when no file can be
// used. A key holds exactly one kind; writing another kind under it replaces the old value.
class MemoryPreferenceStore final : public PreferenceStore {
  public:
    std::optional<int32_t> getInt(std::string_view key) const override;
    std::optional<float> getFloat(std::string_view key) const override;
    std::optional<std::string> getText(std::string_view key) const override;
    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setText(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    void deleteAll() override;
    // Nothing to do: memory is all there is.
    void flush() override {}

  private:
    using Value = std::variant<int32_t, float, std::string>;

    template <typename T>
    std::optional<T> get(std::string_view key) const;
    void put(std::string_view key, Value value);

    std::map<std::string, Value, std::less<>> mValues;
};

}  // namespace rb
