// Windows's devices as the program's output: NUL has no stat by name, and it takes the bytes
// itself instead of being replaced by a renamed file, which Windows refuses.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/program.h"
#include "engine/exit_status.h"
#include "support/module_test.h"

namespace {

TEST(OutputDevice, RunWritesToNul)
{
    for (const char *device : {"NUL", "nul"}) {
        SCOPED_TRACE(device);
        std::ostringstream out, err;
        std::istringstream in;
        cli::ProgramIo io{out, err, in, false, support::modulePath()};
        std::string tile = std::string(TESSIVANE_EXAMPLES_DIR) + "/tile.lwo";
        EXPECT_EQ(cli::runProgram({"run", tile, "--select", "pol:all", "FixMirrorEdgeWgt", "-o", device}, io),
                  engine::kExitOk)
            << out.str() << err.str();
        EXPECT_NE(out.str().find(std::string("wrote ") + device + "\n"), std::string::npos) << out.str();
    }
}

}  // namespace
