#pragma once
// Fills gaps of the older libc++ that Debian's Emscripten ships, so the game's
// sources build for the browser unchanged: floating-point to_chars and
// from_chars, std::atomic<std::shared_ptr<T>>, std::jthread (without stop
// tokens) and three-way comparison of std::array. cmake/Web.cmake checks which
// of them the library lacks and force-includes this header with the matching
// ROLLBANK_NEED_* macros; with a complete library nothing is added.
#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace rb::compat {

#if defined(ROLLBANK_NEED_FLOAT_TO_CHARS) || defined(ROLLBANK_NEED_FLOAT_FROM_CHARS)
// A decimal number's text, as scanNumber finds it, read by the browser's own
// number reading, correctly rounded as strtod reads it (the C library's
// strtod works in software long double arithmetic, a large part of the
// wasm). In engine/web/compat/library_compat.js.
extern "C" double rb_compat_read_decimal(const char* text, size_t length);

// What strtod reads of a text (without its leading white space and hex
// numbers): an optional sign, then "inf" or "infinity", "nan" or
// "nan(letters, digits, _)" in any letter case, or a decimal: digits with at
// most one point, at least one digit, and an exponent (e or E, an optional
// sign, digits) where digits follow it.
struct NumberText {
    enum class Kind { None, Decimal, Infinity, NaN };
    Kind kind = Kind::None;
    size_t length = 0;  // characters read, the sign's included
    bool negative = false;
    bool nonzero = false;  // a decimal with a digit other than 0 before its exponent
};

inline NumberText scanNumber(const char* first, const char* last) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto word = [&](const char* at, std::string_view w) {
        if (static_cast<size_t>(last - at) < w.size()) {
            return false;
        }
        for (size_t i = 0; i < w.size(); ++i) {
            if ((at[i] | 0x20) != w[i]) {
                return false;
            }
        }
        return true;
    };
    NumberText text;
    const char* p = first;
    if (p != last && (*p == '-' || *p == '+')) {
        text.negative = *p == '-';
        ++p;
    }
    if (word(p, "inf")) {
        text.kind = NumberText::Kind::Infinity;
        text.length = static_cast<size_t>(p - first) + (word(p, "infinity") ? 8 : 3);
        return text;
    }
    if (word(p, "nan")) {
        p += 3;
        const char* q = p;
        if (q != last && *q == '(') {
            ++q;
            while (q != last &&
                   (digit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) {
                ++q;
            }
            if (q != last && *q == ')') {
                p = q + 1;
            }
        }
        text.kind = NumberText::Kind::NaN;
        text.length = static_cast<size_t>(p - first);
        return text;
    }
    bool digits = false, point = false;
    for (; p != last && (digit(*p) || (*p == '.' && !point)); ++p) {
        point = point || *p == '.';
        digits = digits || digit(*p);
        text.nonzero = text.nonzero || (*p >= '1' && *p <= '9');
    }
    if (!digits) {
        return NumberText{};
    }
    if (p != last && (*p | 0x20) == 'e') {
        const char* q = p + 1;
        if (q != last && (*q == '-' || *q == '+')) {
            ++q;
        }
        if (q != last && digit(*q)) {
            for (p = q; p != last && digit(*p); ++p) {
            }
        }
    }
    text.kind = NumberText::Kind::Decimal;
    text.length = static_cast<size_t>(p - first);
    return text;
}

// The number strtod reads at the start of [first, last) (see scanNumber),
// how many characters it reads (0: none) and whether strtod reports it out
// of a double's range (beyond the largest, or below the smallest normal one
// but not zero).
struct ReadNumber {
    double value = 0;
    size_t length = 0;
    bool outOfRange = false;
};

inline ReadNumber readNumber(const char* first, const char* last) {
    const NumberText text = scanNumber(first, last);
    ReadNumber read;
    read.length = text.length;
    switch (text.kind) {
        case NumberText::Kind::None:
            break;
        case NumberText::Kind::Infinity:
            read.value = text.negative ? -HUGE_VAL : HUGE_VAL;
            break;
        case NumberText::Kind::NaN:
            read.value = std::numeric_limits<double>::quiet_NaN();  // strtod drops the sign
            break;
        case NumberText::Kind::Decimal:
            read.value = rb_compat_read_decimal(first, text.length);
            read.outOfRange =
                std::isinf(read.value) || (text.nonzero && std::fabs(read.value) < DBL_MIN);
            break;
    }
    return read;
}
#endif

#if defined(ROLLBANK_NEED_FLOAT_TO_CHARS)
// A finite value of at least 0 written exactly by the browser, as the
// desktop's to_chars writes it (printf's digits where a precision is given):
// format is a chars_format, or 0 for the plain form; a precision below 0 asks
// for the shortest text that reads back as the value (as a float when
// isFloat is set). The text goes to out when it has at most capacity
// characters; returns its length. In engine/web/compat/library_compat.js.
extern "C" int rb_compat_write_number(double value, int isFloat, int format, int precision,
                                      char* out, int capacity);

template <class Float>
std::to_chars_result writeNumber(char* first, char* last, Float value, int format, int precision) {
    if ((format & static_cast<int>(std::chars_format::hex)) != 0) {
        return {last, std::errc::invalid_argument};  // not supplied: the game writes no hex
    }
    char* p = first;
    if (std::signbit(value)) {
        if (p == last) {
            return {last, std::errc::value_too_large};
        }
        *p++ = '-';
    }
    const size_t room = static_cast<size_t>(last - p);
    size_t length = 0;
    if (std::isnan(value) || std::isinf(value)) {
        length = 3;
        if (room >= length) {
            std::memcpy(p, std::isnan(value) ? "nan" : "inf", length);
        }
    } else {
        length = static_cast<size_t>(rb_compat_write_number(
            std::fabs(static_cast<double>(value)), std::is_same_v<Float, float> ? 1 : 0, format,
            precision, p, static_cast<int>(std::min<size_t>(room, INT_MAX))));
    }
    if (room < length) {
        return {last, std::errc::value_too_large};
    }
    return {p + length, std::errc()};
}
#endif

#if defined(ROLLBANK_NEED_FLOAT_FROM_CHARS)
// from_chars in the general format: no leading space or plus sign, no hex.
template <class Float>
std::from_chars_result parseFloat(const char* first, const char* last, Float& value) {
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+' ||
        *first == '\r' || *first == '\f' || *first == '\v') {
        return {first, std::errc::invalid_argument};
    }
    // scanNumber reads no hex: "0x10" is the "0" alone, as in the general format.
    const ReadNumber read = readNumber(first, last);
    if (read.length == 0) {
        return {first, std::errc::invalid_argument};
    }
    const auto result = static_cast<Float>(read.value);
    if (read.outOfRange || (std::isinf(result) && !std::isinf(read.value))) {
        return {first + read.length, std::errc::result_out_of_range};
    }
    value = result;
    return {first + read.length, std::errc()};
}
#endif

}  // namespace rb::compat

namespace std {

#if defined(ROLLBANK_NEED_FLOAT_TO_CHARS)
inline to_chars_result to_chars(char* first, char* last, float value) {
    return rb::compat::writeNumber(first, last, value, 0, -1);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return rb::compat::writeNumber(first, last, value, 0, -1);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
    return rb::compat::writeNumber(first, last, value, static_cast<int>(format), -1);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    return rb::compat::writeNumber(first, last, value, static_cast<int>(format), -1);
}
// A precision below 0 is printf's default, 6.
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format,
                                int precision) {
    return rb::compat::writeNumber(first, last, value, static_cast<int>(format),
                                   precision < 0 ? 6 : precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
    return rb::compat::writeNumber(first, last, value, static_cast<int>(format),
                                   precision < 0 ? 6 : precision);
}
#endif

#if defined(ROLLBANK_NEED_FLOAT_FROM_CHARS)
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return rb::compat::parseFloat(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return rb::compat::parseFloat(first, last, value);
}
#endif

#if defined(ROLLBANK_NEED_ATOMIC_SHARED_PTR)
// Built on the library's atomic free functions for shared_ptr (one lock pool).
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
template <class T>
struct atomic<shared_ptr<T>> {
    using value_type = shared_ptr<T>;

    constexpr atomic() noexcept = default;
    atomic(shared_ptr<T> desired) noexcept : mValue(std::move(desired)) {}
    atomic(const atomic&) = delete;
    atomic& operator=(const atomic&) = delete;

    bool is_lock_free() const noexcept { return false; }
    shared_ptr<T> load(memory_order = memory_order_seq_cst) const noexcept {
        return std::atomic_load(&mValue);
    }
    operator shared_ptr<T>() const noexcept { return load(); }
    void store(shared_ptr<T> desired, memory_order = memory_order_seq_cst) noexcept {
        std::atomic_store(&mValue, std::move(desired));
    }
    void operator=(shared_ptr<T> desired) noexcept { store(std::move(desired)); }
    shared_ptr<T> exchange(shared_ptr<T> desired, memory_order = memory_order_seq_cst) noexcept {
        return std::atomic_exchange(&mValue, std::move(desired));
    }
    bool compare_exchange_weak(shared_ptr<T>& expected, shared_ptr<T> desired,
                               memory_order = memory_order_seq_cst,
                               memory_order = memory_order_seq_cst) noexcept {
        return std::atomic_compare_exchange_weak(&mValue, &expected, std::move(desired));
    }
    bool compare_exchange_strong(shared_ptr<T>& expected, shared_ptr<T> desired,
                                 memory_order = memory_order_seq_cst,
                                 memory_order = memory_order_seq_cst) noexcept {
        return std::atomic_compare_exchange_strong(&mValue, &expected, std::move(desired));
    }

  private:
    shared_ptr<T> mValue;
};
#pragma clang diagnostic pop
#endif

#if defined(ROLLBANK_NEED_JTHREAD)
// A thread that joins when it goes (no stop token: the callable gets only its
// own arguments). The browser build has no threads, so starting one there
// fails as std::thread does (and, without exceptions, stops the program).
class jthread {
  public:
    using id = thread::id;

    jthread() noexcept = default;
    template <class F, class... Args>
    explicit jthread(F&& f, Args&&... args)
        : mThread(std::forward<F>(f), std::forward<Args>(args)...) {}
    jthread(jthread&&) noexcept = default;
    jthread& operator=(jthread&& other) noexcept {
        if (mThread.joinable()) {
            mThread.join();
        }
        mThread = std::move(other.mThread);
        return *this;
    }
    ~jthread() {
        if (mThread.joinable()) {
            mThread.join();
        }
    }

    bool joinable() const noexcept { return mThread.joinable(); }
    void join() { mThread.join(); }
    void detach() { mThread.detach(); }
    id get_id() const noexcept { return mThread.get_id(); }
    static unsigned hardware_concurrency() noexcept { return thread::hardware_concurrency(); }

  private:
    thread mThread;
};
#endif

#if defined(ROLLBANK_NEED_ARRAY_THREE_WAY)
template <class T, size_t N>
constexpr auto operator<=>(const array<T, N>& a, const array<T, N>& b)
    -> decltype(declval<const T&>() <=> declval<const T&>()) {
    for (size_t i = 0; i < N; ++i) {
        if (auto c = a[i] <=> b[i]; c != 0) {
            return c;
        }
    }
    return decltype(declval<const T&>() <=> declval<const T&>())::equivalent;
}
#endif

}  // namespace std
