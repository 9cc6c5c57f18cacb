// A borrowed callable: it calls the caller's own callable (its state, not a
// copy), passes arguments through as they are given, and an empty one says so.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "base/FunctionRef.h"

namespace rb {
namespace {

int callTwice(FunctionRef<int(int)> f) {
    return f(1) + f(2);
}

TEST(FunctionRef, CallsTheCallersOwnCallable) {
    int calls = 0;
    const auto count = [&calls](int x) {
        ++calls;
        return x * 10;
    };
    EXPECT_EQ(callTwice(count), 30);
    EXPECT_EQ(calls, 2);
}

TEST(FunctionRef, PassesArgumentsThroughAsGiven) {
    const auto take = [](std::unique_ptr<int> p, int& out) {
        out = *p;
        return p;
    };
    const FunctionRef<std::unique_ptr<int>(std::unique_ptr<int>, int&)> f = take;
    int out = 0;
    const std::unique_ptr<int> back = f(std::make_unique<int>(7), out);
    EXPECT_EQ(out, 7);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, 7);
}

TEST(FunctionRef, EmptyUnlessMadeFromACallable) {
    const FunctionRef<void()> none;
    EXPECT_FALSE(none);
    const auto nothing = [] {};
    EXPECT_TRUE(FunctionRef<void()>(nothing));
}

}  // namespace
}  // namespace rb
