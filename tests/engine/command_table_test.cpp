// The program's table of commands beside the module's own list: a row for each of the module's
// commands, in the module's order, so that a command added to one and not the other is caught.
#include <gtest/gtest.h>

#include "engine/command_table.h"
#include "modeller/loader/module_loader.h"
#include "support/module_test.h"

namespace {

TEST(CommandTable, HasARowForEveryCommandOfTheModuleInItsOrder)
{
    std::string reason;
    auto module = modeller::ModuleLibrary::load(support::modulePath(), reason);
    ASSERT_TRUE(module) << reason;
    std::vector<std::string> served, rows;
    for (const modeller::ServerInfo &server : module->servers())
        served.push_back(server.name);
    for (const engine::CommandEntry &entry : engine::commandTable())
        rows.push_back(entry.name);
    EXPECT_EQ(rows, served);
}

TEST(CommandTable, ShowsAPanelWhereItsHelpNamesOne)
{
    for (const engine::CommandEntry &entry : engine::commandTable()) {
        const std::string help = entry.help;
        EXPECT_EQ(entry.showsPanel, help.find("\npanel \"") != std::string::npos) << entry.name;
        EXPECT_EQ(!entry.showsPanel, help.find("\npanel:    none\n") != std::string::npos) << entry.name;
    }
}

}  // namespace
