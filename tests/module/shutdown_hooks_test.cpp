// The module's list of releases at unload, compiled into the tests on its own.
#include <gtest/gtest.h>

#include <vector>

#include "module/shutdown_hooks.h"

namespace {

std::vector<int> ran;

template <int N> void hook()
{
    ran.push_back(N);
}

// Each hook runs once however often it was registered, the last registered first; the list is
// empty afterwards.
TEST(ShutdownHooks, RunOnceEachLastFirstThenAreGone)
{
    ran.clear();
    EXPECT_TRUE(tessivane::registerShutdownHook(hook<1>));
    EXPECT_TRUE(tessivane::registerShutdownHook(hook<2>));
    EXPECT_TRUE(tessivane::registerShutdownHook(hook<1>));
    tessivane::runShutdownHooks();
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
    tessivane::runShutdownHooks();
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
}

// The list holds eight; a ninth is refused and the eight still run.
TEST(ShutdownHooks, AFullListRefusesAHook)
{
    ran.clear();
    for (tessivane::ShutdownHook each : {hook<0>, hook<1>, hook<2>, hook<3>, hook<4>, hook<5>, hook<6>, hook<7>})
        EXPECT_TRUE(tessivane::registerShutdownHook(each));
    EXPECT_FALSE(tessivane::registerShutdownHook(hook<8>));
    tessivane::runShutdownHooks();
    EXPECT_EQ(ran, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
}

}  // namespace
