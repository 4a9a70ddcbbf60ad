// The module as the host sees it: loaded as a shared library, its descriptor, its server table and
// its one export.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "modeller/loader/module_loader.h"
#include "support/module_test.h"

namespace {

using modeller::ModuleLibrary;

// The expected numbers are written out here rather than taken from the module's headers, so a
// changed constant there can't move both sides of the comparison at once.
TEST(Descriptor, CarriesTheValuesTheHostChecks)
{
    std::string error;
    auto module = ModuleLibrary::load(support::modulePath(), error);
    ASSERT_TRUE(module) << error;
    const ModuleDescriptor &descriptor = module->descriptor();
    EXPECT_EQ(descriptor.sysSync, 0x04121994u);
    EXPECT_EQ(descriptor.sysVersion, 3u);
    EXPECT_EQ(descriptor.sysMachine, 0x300u);
    // The handle is compared as a bare number, 4, and not dereferenced.
    EXPECT_EQ(module->startupHandle(), reinterpret_cast<void *>(uintptr_t(4)));
    ASSERT_NE(descriptor.shutdown, nullptr);
}

// One row of the table the module must publish. A null `enable` stands for a tag list with one
// entry, and the loader reports it as an empty enable condition.
struct ExpectedServer {
    const char *className;
    const char *name;
    const char *enable;  // null: the command group only
};

// Rows are compared with the module's table by index, so a command added to or moved in the module
// needs the same change at the same place here.
const ExpectedServer expectedServers[] = {
    {"MeshDataEdit", "Clear_APSL", "pol"},           {"MeshDataEdit", "Clear_NORM", "pol"},
    {"MeshDataEdit", "Clear_SketchCol", "pol"},      {"CommandSequence", "Copy_PTag", "spol"},
    {"CommandSequence", "Sel_BoneWGHT", "spol"},     {"CommandSequence", "Set_NORM", "pol"},
    {"CommandSequence", "Copy_VertCol", nullptr},    {"CommandSequence", "CpyVC_RGBMap", nullptr},
    {"CommandSequence", "CpyVC_RGBAMap", nullptr},   {"CommandSequence", "FixMirrorEdgeWgt", "spol"},
    {"CommandSequence", "Set_PTagBoneUp", nullptr},
};

// The host lists exactly these servers, in this order, then the all-null record.
TEST(Descriptor, ServerTableHoldsTheCommandsInOrder)
{
    std::string error;
    auto module = ModuleLibrary::load(support::modulePath(), error);
    ASSERT_TRUE(module) << error;
    const ServerRecord *table = module->descriptor().serverDefs;
    for (size_t i = 0; i < std::size(expectedServers); ++i) {
        // Each row is checked twice: in the raw record as the host reads it, and in the entry the
        // loader built from it, looked up by name.
        const ExpectedServer &expected = expectedServers[i];
        SCOPED_TRACE(expected.name);
        // A null name marks the closing record. Stopping on it keeps a table shorter than expected
        // from being read past its end.
        ASSERT_NE(table[i].name, nullptr);
        EXPECT_STREQ(table[i].className, expected.className);
        EXPECT_STREQ(table[i].name, expected.name);
        EXPECT_NE(table[i].activate, nullptr);
        const modeller::ServerInfo *server = module->server(expected.name);
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(server->group, "Quorvex");
        EXPECT_EQ(server->enableCondition, expected.enable ? expected.enable : "");
    }
    // The record after the last expected row must be the closing one, so an extra command fails
    // here even if all the expected ones are in place.
    const ServerRecord &last = table[std::size(expectedServers)];
    EXPECT_TRUE(!last.className && !last.name && !last.activate && !last.tagInfo);
    EXPECT_EQ(module->servers().size(), std::size(expectedServers));
}

// Walks each record's tag list to its closing entry, then compares list addresses, not just
// contents, between records with the same enable condition.
TEST(Descriptor, TagListsAreSharedAndClosed)
{
    std::string error;
    auto module = ModuleLibrary::load(support::modulePath(), error);
    ASSERT_TRUE(module) << error;
    std::map<std::string, const ServerTagInfo *> lists;  // by enable condition, "" for the group only
    for (const ServerRecord *record = module->descriptor().serverDefs; record->name; ++record) {
        SCOPED_TRACE(record->name);
        const ServerTagInfo *tags = record->tagInfo;
        ASSERT_NE(tags, nullptr);
        int count = 0;
        while (tags[count].string) ++count;
        ASSERT_GE(count, 1);
        EXPECT_EQ(tags[count].tag, 0u);
        // emplace leaves an existing entry alone, so `list` holds the address seen first for that
        // condition. Clear_APSL enters its list under "pol"; when Set_NORM comes with "pol" too,
        // its own address must equal the stored one.
        auto [list, added] = lists.emplace(count == 2 ? tags[0].string : "", tags);
        EXPECT_EQ(list->second, tags) << "records with the same tags share one list";
        EXPECT_STREQ(tags[count - 1].string, "Quorvex");
        EXPECT_EQ(tags[count - 1].tag, 0x20000u);
        // With two entries the enable condition comes first and the group last; with one, the
        // group stands alone, which is why the group is read at `count - 1`.
        if (count == 2) {
            EXPECT_EQ(tags[0].tag, 0x50000u);
            EXPECT_TRUE(std::string(tags[0].string) == "pol" || std::string(tags[0].string) == "spol");
        } else {
            EXPECT_EQ(count, 1);
        }
    }
    // The three lists are "pol", "spol" and the one with the group only.
    EXPECT_EQ(lists.size(), 3u);
}

#ifndef _WIN32
// The shipped library defines exactly one dynamic symbol: the descriptor.
TEST(Descriptor, ShippedLibraryExportsOnlyTheDescriptor)
{
    // The library to inspect is named by the environment and may differ from the module under
    // test, so the test is skipped when none is given.
    const char *shipped = std::getenv("TESSIVANE_SHIPPED_MODULE");
    if (!shipped) GTEST_SKIP() << "TESSIVANE_SHIPPED_MODULE is not set";
    std::string command = "nm -D --defined-only '" + std::string(shipped) + "'";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        // A line of nm ends with the symbol's name, so "... D _mod_descrip" gives "_mod_descrip"
        // with its newline kept. The newlines separate the names, and a second export would make
        // the text differ.
        std::string text(line);
        symbols += text.substr(text.find_last_of(' ') + 1);
    }
    // Closing the pipe yields the command's exit status, which tells a failed nm from a library
    // that exports nothing.
    ASSERT_EQ(pclose(pipe), 0) << command;
    EXPECT_EQ(symbols, "_mod_descrip\n");
}
#endif

struct LoadFailure {
    std::string file;
    std::string expected;  // part of the error
};

TEST(Loader, RefusesBadModulesWithAClearError)
{
    // Each library is expected to fail for one reason, and the text is matched as a part of the
    // error, so the loader can put other details around it.
    const LoadFailure failures[] = {
        {"no_such_module.p", "cannot load"},
        {"faulty_module_1.p", "no module descriptor _mod_descrip"},
        {"faulty_module_2.p", "sysSync is 0x12345678, expected 0x04121994"},
        {"faulty_module_3.p", "sysVersion is 2, expected 3"},
        {"faulty_module_4.p", "sysMachine is 0x00000200, expected 0x00000300"},
        {"faulty_module_5.p", "startup failed"},
        {"faulty_module_6.p", "no server table"},
        {"faulty_module_7.p", "server record 1 lacks its class, name or activation"},
        {"faulty_module_8.p", "server table has no closing record"},
    };
    for (const LoadFailure &failure : failures) {
        SCOPED_TRACE(failure.file);
        std::string error;
        auto module = ModuleLibrary::load(support::fixturePath(failure.file), error);
        EXPECT_FALSE(module);
        EXPECT_NE(error.find(failure.expected), std::string::npos) << error;
    }
}

}  // namespace
