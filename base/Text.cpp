#include "base/Text.h"

#include <charconv>
#include <utility>

namespace rb {

TextBuilder& TextBuilder::operator<<(const char* piece) {
    mText += piece;
    return *this;
}

TextBuilder& TextBuilder::operator<<(std::string_view piece) {
    mText += piece;
    return *this;
}

TextBuilder& TextBuilder::operator<<(char c) {
    mText += c;
    return *this;
}

TextBuilder& TextBuilder::number(long long n) {
    char digits[24];
    mText.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    return *this;
}

TextBuilder& TextBuilder::number(unsigned long long n) {
    char digits[24];
    mText.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    return *this;
}

std::string TextBuilder::take() {
    return std::exchange(mText, {});
}

}  // namespace rb
