// `tessivane view` and `tessivane run --view` run in-process: which arguments they take, and that a
// page is written whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>

#include "cli/program.h"
#include "engine/exit_status.h"
#include "support/program_run.h"
#include "support/sparse_file.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

using support::kExamples;

using support::fileBytes;

class ViewCommandTest : public support::ProgramRunTest {
protected:
    ViewCommandTest() : ProgramRunTest("tessivane-view") {}
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        page = (folder / "page.html").string();
        copy = sample("tile.lwo");
    }
    size_t filesInFolder() const { return size_t(std::distance(fs::directory_iterator(folder), {})); }

    const std::string tile = kExamples + "/tile.lwo";
    std::string page, copy;
};

TEST_F(ViewCommandTest, ArgumentsItDoesNotTakeAreUsageErrors)
{
    const std::vector<std::string> cases[] = {
        {"view"},
        {"view", tile},
        {"view", tile, "-o"},
        {"view", tile, "-o", ""},
        {"view", tile, kExamples + "/rig.lwo", "-o", page},
        {"view", tile, "--json", "-o", page},
        {"run", tile, "--view"},
        // a page never takes the place of an object file
        {"view", copy, "-o", copy},
        {"view", copy, "-o", (folder / "." / "tile.lwo").string()},
        {"run", copy, "--select", "pol:all", "FixMirrorEdgeWgt", "--view", copy},
        {"run", tile, "--select", "pol:all", "FixMirrorEdgeWgt", "-o", page, "--view", page},
        {"run", tile, "--select", "pol:all", "FixMirrorEdgeWgt", "-o", "-", "--view", "-"},
        // the pages of a batch: of several files, each its own, the folders kept from the current one
        {"run", tile, "--view-dir"},
        {"run", tile, "FixMirrorEdgeWgt", "--view-dir", folder.string()},
        {"run", tile, copy, "FixMirrorEdgeWgt", "--view-dir", folder.string()},
    };
    const std::string before = fileBytes(copy);
    for (const std::vector<std::string> &args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(program(args), engine::kExitUsage);
        EXPECT_NE(errors.find("tessivane: "), std::string::npos) << errors;
        EXPECT_EQ(filesInFolder(), 1u);
        EXPECT_EQ(fileBytes(copy), before);
    }
}

TEST_F(ViewCommandTest, WritesOnePageOfTheObject)
{
    ASSERT_EQ(program({"view", tile, "-o", page}), engine::kExitOk) << errors;
    const std::string text = fileBytes(page);
    EXPECT_EQ(text.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(text.find("\"counts\":{\"layers\":1,\"points\":9,\"polygons\":4,\"corners\":16}"), std::string::npos);
    EXPECT_EQ(text.find("src="), std::string::npos) << "the page loads nothing from elsewhere";
    EXPECT_EQ(filesInFolder(), 2u);
}

// Tabs of several pages are told apart by the file each shows: its name without its folders, as
// HTML text. Windows allows no "<" in a name.
TEST_F(ViewCommandTest, ThePagesTitleNamesItsFile)
{
#ifdef _WIN32
    const std::string name = "a&b\xE8\xA1\xA8.lwo", title = "a&amp;b\xE8\xA1\xA8.lwo";
#else
    const std::string name = "a<b&\xE8\xA1\xA8.lwo", title = "a&lt;b&amp;\xE8\xA1\xA8.lwo";
#endif
    // the name's bytes are UTF-8 whatever the system's code page
    const std::u8string named = (folder / std::u8string(name.begin(), name.end())).u8string();
    fs::copy_file(copy, named);
    ASSERT_EQ(program({"view", std::string(named.begin(), named.end()), "-o", page}), engine::kExitOk) << errors;
    EXPECT_NE(fileBytes(page).find("<title>" + title + " \xE2\x80\x94 tessivane view</title>"), std::string::npos);
}

// "-" is standard output for the page as for the object: the report of a run then goes to
// standard error, and no file named "-" is made.
TEST_F(ViewCommandTest, PageOfMinusGoesToStandardOutput)
{
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    ASSERT_EQ(program({"view", tile, "-o", "-"}), engine::kExitOk) << errors;
    EXPECT_EQ(output.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(output.find("\"counts\":{\"layers\":1,\"points\":9,\"polygons\":4,\"corners\":16}"), std::string::npos);
    EXPECT_EQ(errors, "");

    ASSERT_EQ(program({"run", tile, "--select", "pol:all", "FixMirrorEdgeWgt", "--view", "-"}), engine::kExitOk) << errors;
    EXPECT_EQ(output.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(output.find("\"steps\":[{\"step\":\"FixMirrorEdgeWgt\""), std::string::npos);
    EXPECT_EQ(output.find("wrote page"), std::string::npos);
    EXPECT_NE(errors.find("changed map WGHT \"Edge Weight\": 16 set\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("wrote page -\n"), std::string::npos) << errors;
    fs::current_path(before);
    EXPECT_EQ(filesInFolder(), 1u);
}

// Many tag types and maps that each one polygon carries: a page that gave every type or map an array
// over all polygons or corners grew with their product (hundreds of megabytes here).
TEST_F(ViewCommandTest, APageCostsInProportionToItsFile)
{
    auto writeFile = [&](const std::string &name, const std::vector<uint8_t> &bytes) {
        std::string path = (folder / name).string();
        support::writeFileBytes(path, bytes);
        return path;
    };
    const std::string tiny = writeFile("tiny.lwo", support::sparseFile(1, 0, 0));
    const std::string sparse = writeFile("sparse.lwo", support::sparseFile(16000, 2000, 2000));
    const std::vector<std::string> commands[] = {
        {"view", sparse, "-o", page},
        {"run", sparse, "--select", "pol:all", "Clear_SketchCol", "--view", page},
    };
    for (const std::vector<std::string> &args : commands) {
        SCOPED_TRACE(testing::PrintToString(args));
        const std::string tinyPage = (folder / "tiny.html").string();
        std::vector<std::string> tinyArgs = args;
        std::replace(tinyArgs.begin(), tinyArgs.end(), sparse, tiny);
        std::replace(tinyArgs.begin(), tinyArgs.end(), page, tinyPage);
        ASSERT_EQ(program(tinyArgs), engine::kExitOk) << errors;
        ASSERT_EQ(program(args), engine::kExitOk) << errors;
        // the page's own text and three.js, then a small multiple of the file for its arrays and names
        const uintmax_t grown = fs::file_size(page) - fs::file_size(tinyPage);
        EXPECT_LT(grown, 16 * fs::file_size(sparse)) << grown << " bytes more for a file of " << fs::file_size(sparse);
    }
}

TEST_F(ViewCommandTest, WhatCannotBeReadOrWrittenIsAFileErrorThatLeavesNoPage)
{
    EXPECT_EQ(program({"view", (folder / "missing.lwo").string(), "-o", page}), engine::kExitFile);
    EXPECT_NE(errors.find("missing.lwo"), std::string::npos) << errors;
    const std::string unwritable = (folder / "no-such-folder" / "page.html").string();
    EXPECT_EQ(program({"view", tile, "-o", unwritable}), engine::kExitFile);
    EXPECT_NE(errors.find(unwritable), std::string::npos) << errors;
    EXPECT_EQ(filesInFolder(), 1u);
}

// Pages whose names one file system or another would take as one file, or as the index, are
// refused before anything is made.
TEST_F(ViewCommandTest, PagesThatWouldBeOneFileAreRefused)
{
    // paths as UTF-8 text, as the program takes its arguments on every system
    const std::string base = folder.string(), pages = base + "/pages";
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"a/Rig.lwo", "a/rig.lwo"}, {"Rig.lwo.html and ", "rig.lwo.html"}},
        {{"a/Ça.lwo", "a/ça.lwo"}, {"Ça.lwo.html and ", "ça.lwo.html"}},
        {{"tile.lwo", "INDEX"}, {"index.html and ", "INDEX.html"}},
    };
    for (const auto &[inputs, pageNames] : cases) {
        SCOPED_TRACE(testing::PrintToString(inputs));
        std::vector<std::string> args = {"run"};
        for (const std::string &input : inputs)
            args.push_back(base + "/" + input);
        args.insert(args.end(), {"FixMirrorEdgeWgt", "--view-dir", pages, "--base", base});
        EXPECT_EQ(program(args), engine::kExitUsage);
        EXPECT_NE(errors.find("two pages would both be written to " + pages), std::string::npos) << errors;
        for (const std::string &name : pageNames)
            EXPECT_NE(errors.find(name), std::string::npos) << errors;
        EXPECT_EQ(filesInFolder(), 1u);
    }
}

// The names of the files below a folder, from it, sorted.
std::vector<std::string> namesBelow(const fs::path &top)
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(top))
        if (!entry.is_directory()) names.push_back(entry.path().lexically_relative(top).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// A batch's index shows the files' names and the modules' texts as text, never as the page's markup
// (a name with '&', which Windows allows too, and the module's quotes), and links each page by a
// relative URL; the pages keep the inputs' folders, so that two of one name are two pages, and the
// folders are made; a folder that cannot be made leaves nothing behind, and says so.
TEST_F(ViewCommandTest, ABatchIndexesItsPages)
{
    const std::string marked = (folder / "in" / "R&D.lwo").string(), other = (folder / "in" / "b" / "tile.lwo").string();
    const std::string pages = (folder / "pages" / "made").string();
    fs::create_directories(folder / "in" / "b");
    fs::copy_file(tile, marked);
    fs::copy_file(tile, other);
    ASSERT_EQ(program({"run", copy, marked, other, "--select", "pol:all", "FixMirrorEdgeWgt", "--view-dir", pages,
                       "--base", folder.string()}),
              engine::kExitOk)
        << errors;
    EXPECT_EQ(namesBelow(pages),
              (std::vector<std::string>{"in/R&D.lwo.html", "in/b/tile.lwo.html", "index.html", "tile.lwo.html"}));
    const std::string index = fileBytes(pages + "/index.html");
    EXPECT_NE(index.find("R&amp;D.lwo</td>"), std::string::npos) << index;
    EXPECT_NE(index.find("<a href=\"./in/R%26D.lwo.html\">page</a>"), std::string::npos) << index;
    EXPECT_NE(index.find("<a href=\"./in/b/tile.lwo.html\">page</a>"), std::string::npos) << index;
    EXPECT_NE(index.find("<a href=\"./tile.lwo.html\">page</a>"), std::string::npos) << index;
    EXPECT_NE(index.find("<li class=\"ok\">FixMirrorEdgeWgt: went through (result 0); map WGHT &quot;Edge Weight&quot;: "
                         "16 set</li>"),
              std::string::npos)
        << index;

    const std::string unmade = marked + "/pages";
    EXPECT_EQ(program({"run", copy, marked, "--select", "pol:all", "FixMirrorEdgeWgt", "--view-dir", unmade, "--base",
                       folder.string()}),
              engine::kExitFile);
    EXPECT_NE(errors.find("cannot make the folder " + unmade), std::string::npos) << errors;
    EXPECT_EQ(namesBelow(folder / "in"), (std::vector<std::string>{"R&D.lwo", "b/tile.lwo"}));
}

TEST_F(ViewCommandTest, RunWritesItsPageOnlyWhenEveryStepWentThrough)
{
    ASSERT_EQ(program({"run", tile, "--select", "pol:all", "FixMirrorEdgeWgt", "--view", page}), engine::kExitOk)
        << errors;
    EXPECT_NE(output.find("changed map WGHT \"Edge Weight\": 16 set\n"), std::string::npos) << output;
    EXPECT_NE(output.find("wrote page " + page + "\n"), std::string::npos) << output;
    const std::string text = fileBytes(page);
    EXPECT_NE(text.find("\"steps\":[{\"step\":\"FixMirrorEdgeWgt\",\"changes\":[{\"what\":\"map\",\"type\":\"WGHT\","
                        "\"map\":\"Edge Weight\",\"created\":false,\"set\":16,\"removed\":0"),
              std::string::npos);
    fs::remove(page);

    // a panel without an answer stops the run: no page; beside JSON the report stays the only output
    EXPECT_EQ(program({"run", tile, "--select", "pol:all", "Set_NORM", "--json", "--view", page}), engine::kExitNoAnswer);
    EXPECT_EQ(output.front(), '{');
    EXPECT_EQ(output.find("wrote page"), std::string::npos) << output;
    EXPECT_EQ(filesInFolder(), 1u);

    const std::string unwritable = (folder / "no-such-folder" / "page.html").string();
    EXPECT_EQ(program({"run", tile, "--select", "pol:all", "FixMirrorEdgeWgt", "--view", unwritable}), engine::kExitFile);
    EXPECT_NE(errors.find(unwritable), std::string::npos) << errors;
    EXPECT_EQ(output.find("wrote page"), std::string::npos) << output;
    EXPECT_NE(output.find("nothing written"), std::string::npos) << output;
}

}  // namespace
