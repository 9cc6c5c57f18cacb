// Unit checks of the browser build's own C++ parts, compiled with Emscripten
// and run under Node.js (no browser): the localStorage preference store (on
// the page's storage glue over the stand-in localStorage of full_storage.js),
// the standard-library gaps filled for this libc++, and the hints' questions
// and answers as the page and its web worker pass them.
//   node build/web/web_unit_test.js     (exit status 0 when every check holds)
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "advisor/Advice.h"
#include "advisor/Solver.h"
#include "base/Decimal.h"
#include "base/Sort.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/web/WebBackend.h"
#include "web/HintWorker.h"

// The page's storage glue, reached directly to see what is stored.
EM_JS(void, storedValue, (const char* key, char* out, int capacity),
      { stringToUTF8(RollbankStorage.get(UTF8ToString(key)) || "", out, capacity); });
EM_JS(void, storeRaw, (const char* key, const char* value),
      { RollbankStorage.set(UTF8ToString(key), UTF8ToString(value)); });

// The stand-in localStorage itself, beneath the glue.
EM_JS(void, pageStorage, (const char* key, char* out, int capacity),
      { stringToUTF8(localStorage.getItem(UTF8ToString(key)) || "<none>", out, capacity); });
EM_JS(void, setQuotaFull, (int full), { rollbankTestStorage.full = full != 0; });

namespace {

int failures = 0;

void check(bool ok, const char* what, int line) {
    if (!ok) {
        std::printf("FAILED (line %d): %s\n", line, what);
        ++failures;
    }
}
#define CHECK(x) check((x), #x, __LINE__)

std::string toChars(float v) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("<error>");
}

std::string inPageStorage(const char* key) {
    char value[64] = {};
    pageStorage(key, value, sizeof value);
    return value;
}

// The quota was full when the page started: the probe's write failed and the
// game ignored everything saved, as if the browser had no localStorage.
void quotaFullStillReadsSavedPreferences() {
    rb::web::LocalStoragePreferenceStore store;
    CHECK(store.getInt("isSoundEnabled") == 1);
    CHECK(store.getText("playerName") == "GUEST");

    // A refused write still holds for this session and leaves the saved value.
    store.setInt("isSoundEnabled", 0);
    CHECK(store.getInt("isSoundEnabled") == 0);
    CHECK(inPageStorage("rollbank.isSoundEnabled") == "i:1");

    // With room again, writes are stored; the unsaved value still wins.
    setQuotaFull(0);
    store.setText("playerName", "Zoe");
    CHECK(store.getText("playerName") == "Zoe");
    CHECK(inPageStorage("rollbank.playerName") == "t:Zoe");
    CHECK(store.getInt("isSoundEnabled") == 0);

    store.deleteAll();
    CHECK(!store.hasKey("isSoundEnabled") && !store.hasKey("playerName"));
    CHECK(inPageStorage("rollbank.isSoundEnabled") == "<none>");
}

void storeKeepsKinds() {
    rb::web::LocalStoragePreferenceStore store;
    store.deleteAll();
    CHECK(!store.hasKey("isSoundEnabled"));
    CHECK(!store.getInt("isSoundEnabled").has_value());

    store.setInt("isSoundEnabled", 1);
    CHECK(store.getInt("isSoundEnabled") == 1);
    CHECK(!store.getFloat("isSoundEnabled").has_value());
    CHECK(!store.getText("isSoundEnabled").has_value());
    CHECK(store.hasKey("isSoundEnabled"));

    store.setInt("low", std::numeric_limits<int32_t>::min());
    CHECK(store.getInt("low") == std::numeric_limits<int32_t>::min());

    for (float v : {0.75f, 1.f, 0.1f, -3.4e38f, 1e-40f, 123456.789f}) {
        store.setFloat("volume", v);
        CHECK(store.getFloat("volume") == v);
    }
    store.setFloat("volume", std::numeric_limits<float>::infinity());
    CHECK(store.getFloat("volume") == std::numeric_limits<float>::infinity());
    CHECK(!store.getInt("volume").has_value());

    store.setText("playerName", "GUEST");
    CHECK(store.getText("playerName") == "GUEST");
    CHECK(!store.getInt("playerName").has_value());
    store.setText("playerName", "");
    CHECK(store.getText("playerName") == "");
    store.setText("playerName", "Zo\xC3\xAB \xE2\x9A\x80 1:2");
    CHECK(store.getText("playerName") == "Zo\xC3\xAB \xE2\x9A\x80 1:2");
    store.setText("coins", "1000");
    CHECK(store.getText("coins") == "1000");
    CHECK(!store.getInt("coins").has_value());  // text, not an integer

    // A kind written over another replaces it.
    store.setInt("coins", 7);
    CHECK(store.getInt("coins") == 7);
    CHECK(!store.getText("coins").has_value());

    // Keys are kept under the game's prefix, as "<kind>:<value>".
    char stored[64] = {};
    storedValue("rollbank.coins", stored, sizeof stored);
    CHECK(std::string_view(stored) == "i:7");

    // Values the game never writes read as missing, not as garbage.
    storeRaw("rollbank.bad1", "i:12x");
    storeRaw("rollbank.bad2", "i:99999999999");
    storeRaw("rollbank.bad3", "f:");
    storeRaw("rollbank.bad4", "17");
    storeRaw("rollbank.bad5", "f:1.5x");
    CHECK(!store.getInt("bad1").has_value());
    CHECK(!store.getInt("bad2").has_value());
    CHECK(!store.getFloat("bad3").has_value());
    CHECK(!store.getInt("bad4").has_value() && !store.getText("bad4").has_value());
    CHECK(!store.getFloat("bad5").has_value());
    CHECK(store.hasKey("bad4"));

    // deleteAll removes the game's keys only.
    storeRaw("another.app", "x");
    store.deleteAll();
    CHECK(!store.hasKey("coins") && !store.hasKey("playerName") && !store.hasKey("bad1"));
    storedValue("another.app", stored, sizeof stored);
    CHECK(std::string_view(stored) == "x");
}

void floatTextRoundTrips() {
    CHECK(toChars(0.75f) == "0.75");
    CHECK(toChars(1.f) == "1");
    CHECK(toChars(-2.5f) == "-2.5");
    CHECK(toChars(0.f) == "0");
    CHECK(toChars(1e20f) == "1e+20");
    CHECK(toChars(100.f) == "100");
    CHECK(toChars(0.001f) == "0.001");
    CHECK(toChars(5.8109407f) == "5.8109407");
    CHECK(toChars(std::numeric_limits<float>::infinity()) == "inf");
    for (float v : {0.1f, 3.14159265f, 1e-30f, 16777216.f, 3.4028235e38f}) {
        const std::string text = toChars(v);
        CHECK(std::strtof(text.c_str(), nullptr) == v);
    }
    char small[3];
    CHECK(std::to_chars(small, small + sizeof small, 0.125f).ec == std::errc::value_too_large);
}

void textToFloat() {
    auto parse = [](std::string_view s, double& out) {
        return std::from_chars(s.data(), s.data() + s.size(), out);
    };
    double d = -1;
    auto r = parse("1.5", d);
    CHECK(r.ec == std::errc() && d == 1.5 && *(r.ptr - 1) == '5');
    r = parse("-2e3 rest", d);
    CHECK(r.ec == std::errc() && d == -2000 && std::string_view(r.ptr) == " rest");
    d = 7;
    CHECK(parse("+1", d).ec == std::errc::invalid_argument && d == 7);
    CHECK(parse(" 1", d).ec == std::errc::invalid_argument);
    CHECK(parse("", d).ec == std::errc::invalid_argument);
    CHECK(parse("x", d).ec == std::errc::invalid_argument);
    CHECK(parse("-", d).ec == std::errc::invalid_argument);
    r = parse("0x10", d);
    CHECK(r.ec == std::errc() && d == 0 && *r.ptr == 'x');
    d = 7;
    CHECK(parse("1e400", d).ec == std::errc::result_out_of_range && d == 7);
    r = parse("inf", d);
    CHECK(r.ec == std::errc() && std::isinf(d));
    float f = 0;
    const std::string_view big = "1e39";
    CHECK(std::from_chars(big.data(), big.data() + big.size(), f).ec ==
          std::errc::result_out_of_range);
}

// The one sort gives what this library's own sort gives the same things,
// ties included: the draw order and the dice's lines were set by it before.
void sortKeepsTheStandardSortsTies() {
    struct Keyed {
        int key;
        int which;
    };
    const auto byKey = [](const Keyed& a, const Keyed& b) { return a.key < b.key; };
    for (int count : {6, 30, 31, 300}) {
        std::vector<Keyed> items;
        unsigned state = 24;
        for (int i = 0; i < count; ++i) {
            state = state * 1664525u + 1013904223u;
            items.push_back({static_cast<int>(state >> 29), i});
        }
        std::vector<Keyed> expected = items;
        std::sort(expected.begin(), expected.end(), byKey);
        rb::sortBy(items, byKey);
        bool same = true;
        for (size_t i = 0; i < items.size(); ++i) {
            same = same && items[i].which == expected[i].which;
        }
        CHECK(same);
    }
}

// Integers of every signed type are read through one reader that answers as
// this library's own from_chars for the type does.
void integersReadAsFromCharsReadsThem() {
    for (std::string_view text :
         {"", "-", "0", "-0", "12ab", "+1", "2147483647", "2147483648", "-2147483648",
          "-2147483649", "9223372036854775807", "9223372036854775808", "-9223372036854775809"}) {
        int expected = 42;
        int got = 42;
        const auto want = std::from_chars(text.data(), text.data() + text.size(), expected);
        const auto have = rb::readDecimal(text.data(), text.data() + text.size(), got);
        CHECK(have.ec == want.ec && have.ptr == want.ptr && got == expected);
    }
}

// Numbers read without the C library's strtod read as strtod reads them:
// how much of the text, the value to the bit, and whether it is out of a
// double's range. Below the smallest normal double strtod's own report
// depends on the digits (4.9e-324 is in range, 1e-310 out of it); there
// every number but zero reads as out of range.
void numbersReadAsStrtodReadsThem() {
    const char* const cases[] = {
        // decimals
        "1.5",
        "-2e3 rest",
        "0.1",
        "3.14159265358979323846",
        "000123.4500",
        "5.",
        ".5",
        "-.5e-2",
        "1.e5",
        "12345678901234567890123456789",
        "0e99999",
        "-0",
        "123456.789",
        "5.8109407",
        "0.30000000000000004",
        "1.00000000000000011102230246251565404236316680908203125",
        // exponents that are and are not read, texts that are no number
        "1e",
        "1e+",
        "1e-x",
        "1E+07",
        "2e-3.5",
        ".",
        "-",
        "-+1",
        "e5",
        "x",
        // infinities and NaNs
        "inf",
        "-INFINITY",
        "infin",
        "Infinity and more",
        "in",
        "nan",
        "-nan",
        "NaN(abc_1)",
        "nan(",
        "nan(a b)",
        "na",
        // at and beyond the ends of the double range, and of the float range
        "1e400",
        "-1e400",
        "1e-400",
        "4.9e-324",
        "2.4703282292062328e-324",
        "1e-310",
        "2.2250738585072014e-308",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "3.4028235e38",
        "1e39",
        "9.99999946e-41",
    };
    for (const char* text : cases) {
        errno = 0;
        char* end = nullptr;
        const double expected = std::strtod(text, &end);
        const bool expectedRange =
            errno == ERANGE || (expected != 0 && std::fabs(expected) < DBL_MIN);
        const auto read = rb::compat::readNumber(text, text + std::strlen(text));
        const bool same = std::isnan(expected)
                              ? std::isnan(read.value)
                              : std::memcmp(&expected, &read.value, sizeof expected) == 0;
        if (!same || read.length != static_cast<size_t>(end - text) ||
            read.outOfRange != expectedRange) {
            std::printf("  \"%s\": strtod %.17g (%d characters%s), read %.17g (%d%s)\n", text,
                        expected, static_cast<int>(end - text), expectedRange ? ", ERANGE" : "",
                        read.value, static_cast<int>(read.length),
                        read.outOfRange ? ", out of range" : "");
            CHECK(false);
        }
    }
}

void atomicSharedPointer() {
    std::atomic<std::shared_ptr<const int>> p(std::make_shared<const int>(1));
    CHECK(*p.load() == 1);
    std::shared_ptr<const int> expected = p.load();
    CHECK(p.compare_exchange_weak(expected, std::make_shared<const int>(2)) ||
          p.compare_exchange_strong(expected, std::make_shared<const int>(2)));
    CHECK(*p.load() == 2);
    std::shared_ptr<const int> stale = std::make_shared<const int>(2);
    CHECK(!p.compare_exchange_strong(stale, std::make_shared<const int>(3)));
    CHECK(stale == p.load());
    p.store(std::make_shared<const int>(4));
    CHECK(*p.exchange(nullptr) == 4);
    CHECK(p.load() == nullptr);
}

void arraysCompareAndThreadsJoin() {
    const std::array<int, 3> a{1, 2, 3}, b{1, 3, 0};
    CHECK((a <=> b) < 0);
    CHECK((b <=> a) > 0);
    CHECK((a <=> a) == 0);
    std::jthread idle;  // no thread: nothing to join
    CHECK(!idle.joinable());
}

// A component whose frame step fails: the engine catches the exception, logs
// it and goes on, which needs working exception handling in the wasm.
class Failing : public rb::Cloneable<Failing> {
  public:
    int steps = 0;
    void update(float) override {
        ++steps;
        throw std::runtime_error("a failing step");
    }
};

void failingComponentIsCaught() {
    rb::Engine engine;
    rb::GameObject& obj = engine.createObject("failing");
    Failing& failing = obj.addComponent<Failing>();
    rb::LogCapture log;
    engine.tick();
    engine.tick();
    CHECK(failing.steps == 2);
    CHECK(log.count("a failing step") == 2);
    CHECK(engine.frameCount() == 2);
}

// The worker's answer to a hint question reads back as the advisor's own hint
// for that moment and goal: a throw on, a bank, a verdict's chances, none for
// the six-dice bonus; a question of the wrong length or goal has no answer.
void hintAnswersReadBackAsTheAdvisorsHint() {
    using rb::advisor::Goal;
    const auto average = rb::advisor::Solution::solve({1, {}});
    const auto verdict = rb::advisor::Solution::solve({1, {Goal::Over3000}});
    struct Case {
        Goal goal;
        rb::advisor::Situation situation;
        std::vector<int> faces;
        bool hint;
    };
    const Case cases[] = {
        {Goal::BestAverage, {{0, 0, 0}, 0}, {1, 4, 5, 5, 2, 6}, true},
        {Goal::BestAverage, {{9, 2500, 1}, 1500}, {1, 5}, true},
        {Goal::Over3000, {{5, 1500, 2}, 300}, {1, 1, 1, 4}, true},
        {Goal::Over3000, {{9, 2800, 0}, 200}, {5, 2, 3}, true},
        {Goal::BestAverage, {{0, 0, 0}, 0}, {2, 3, 4, 6, 6, 2}, false},
    };
    for (const Case& c : cases) {
        const auto thrown = rb::advisor::Faces::of(c.faces);
        double question[12] = {1,
                               static_cast<double>(rb::advisor::goalIndex(c.goal)),
                               static_cast<double>(c.situation.game.round),
                               static_cast<double>(c.situation.game.score),
                               static_cast<double>(c.situation.game.farkles),
                               static_cast<double>(c.situation.total)};
        for (int face = 1; face <= 6; ++face) {
            question[5 + face] = thrown[face];
        }
        double answer[32];
        const int count = rb::web::answerInWorker(question, 12, answer);
        const auto got = rb::web::decodeHint(answer, count);
        const auto want = rb::advisor::hint(c.goal == Goal::BestAverage ? *average : *verdict,
                                            c.goal, c.situation, thrown);
        CHECK(want.has_value() == c.hint);
        CHECK(got.has_value() == want.has_value());
        if (got && want) {
            CHECK(got->move == want->move);
            CHECK(got->setAside == want->setAside);
            CHECK(got->total == want->total);
            CHECK(got->nextDice == want->nextDice);
            CHECK(got->farkleChance == want->farkleChance);
            CHECK(got->throwValue == want->throwValue);
            CHECK(got->bankValue == want->bankValue);
        }
    }
    double question[12] = {1, 7};
    double answer[32];
    CHECK(rb::web::answerInWorker(question, 12, answer) == 0);
    CHECK(rb::web::answerInWorker(question, 11, answer) == 0);
    CHECK(!rb::web::decodeHint(answer, 0));
}

}  // namespace

int main() {
    quotaFullStillReadsSavedPreferences();  // first: the quota is full from the start
    storeKeepsKinds();
    floatTextRoundTrips();
    textToFloat();
    numbersReadAsStrtodReadsThem();
    integersReadAsFromCharsReadsThem();
    sortKeepsTheStandardSortsTies();
    atomicSharedPointer();
    failingComponentIsCaught();
    arraysCompareAndThreadsJoin();
    hintAnswersReadBackAsTheAdvisorsHint();
    if (failures == 0) {
        std::printf("web unit checks: all passed\n");
    }
    return failures == 0 ? 0 : 1;
}
