#pragma once
// A text put together from pieces in one buffer: words, other texts, single
// characters and whole numbers in decimal (the digits std::to_string gives):
// (TextBuilder() << "Round " << 3 << " of 10.").take(). Each piece is one
// call, without a temporary text per piece.
#include <concepts>
#include <string>
#include <string_view>

namespace rb {

class TextBuilder {
  public:
    TextBuilder& operator<<(const char* piece);
    TextBuilder& operator<<(std::string_view piece);
    TextBuilder& operator<<(char c);
    template <std::integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) TextBuilder& operator<<(T n) {
        if constexpr (std::signed_integral<T>) {
            return number(static_cast<long long>(n));
        } else {
            return number(static_cast<unsigned long long>(n));
        }
    }

    // The text so far, handed over: the builder is empty afterwards.
    std::string take();
    // The text so far, as long as the builder lives and takes no more pieces.
    std::string_view view() const { return mText; }

  private:
    TextBuilder& number(long long n);
    TextBuilder& number(unsigned long long n);

    std::string mText;
};

}  // namespace rb
