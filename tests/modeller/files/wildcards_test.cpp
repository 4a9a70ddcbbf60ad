// The wildcards of a path expanded against a folder: sorted, in every part of the path, hidden
// names left out, case as the file system compares it.
#include "modeller/files/wildcards.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_files.h"

#ifdef _WIN32
#include "modeller/files/file_system.h"
#endif

namespace {

namespace fs = std::filesystem;

class WildcardsTest : public support::FolderTest {
protected:
    WildcardsTest() : FolderTest("wildcards") {}

    // The folder as the program's arguments carry it, ending in a separator.
    std::string root() const
    {
#ifdef _WIN32
        return modeller::utf8Text(folder.wstring()) + "/";
#else
        return folder.string() + "/";
#endif
    }

    void make(const fs::path &name)
    {
        fs::create_directories((folder / name).parent_path());
        std::ofstream(folder / name) << "x";
    }
};

TEST_F(WildcardsTest, PathsAreExpandedInEveryPartAndSorted)
{
    for (const char *name : {"b.lwo", "a.lwo", "C.LWO", "a.lwo.bak", ".hidden.lwo", "one/x.lwo", "two/y.lwo",
                             "two/z.txt", "three.lwo/w.lwo", "\xE8\xA1\xA8.lwo"})
        make(fs::u8path(name));
#ifdef _WIN32
    const std::vector<std::string> lwo = {"a.lwo", "b.lwo", "C.LWO", "three.lwo", "\xE8\xA1\xA8.lwo"};  // case folded
#else
    const std::vector<std::string> lwo = {"a.lwo", "b.lwo", "three.lwo", "\xE8\xA1\xA8.lwo"};
#endif
    struct Case {
        std::string pattern;
        std::vector<std::string> paths;  // under the folder
    };
    const std::vector<Case> cases = {
        {"*.lwo", lwo},
        {"?.lwo", {"a.lwo", "b.lwo",
#ifdef _WIN32
                   "C.LWO",
#endif
                   "\xE8\xA1\xA8.lwo"}},
        {".*.lwo", {".hidden.lwo"}},
        {"*/*.lwo", {"one/x.lwo", "three.lwo/w.lwo", "two/y.lwo"}},
        {"t*//*", {"three.lwo//w.lwo", "two//y.lwo", "two//z.txt"}},
        {"*.lwo/", {"three.lwo/"}},
        {"*.none", {}},
        {"none/*.lwo", {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.pattern);
        std::vector<std::string> expected;
        for (const std::string &path : test.paths)
            expected.push_back(root() + path);
        EXPECT_EQ(modeller::expandWildcards(root() + test.pattern), expected);
    }
    EXPECT_FALSE(modeller::hasWildcards(root() + "a.lwo"));
}

}  // namespace
