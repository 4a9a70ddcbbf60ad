// Runs the suite against one module file, named by --module=PATH.
#include <gtest/gtest.h>

#include <cstring>

#include "support/module_test.h"

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    support::setProgramPath(argv[0]);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--module=", 9) == 0) support::setModulePath(argv[i] + 9);
    if (support::modulePath().empty()) {
        std::fprintf(stderr, "usage: %s --module=PATH [gtest options]\n", argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
