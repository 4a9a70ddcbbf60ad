// The input of a read: checked for FORM and a size an LWO2 file can have before it is read, and
// never read past what its FORM holds, whether it is a file, a device or a pipe.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "modeller/lwo2/lwo2.h"
#include "support/lwo2_bytes.h"
#include "support/test_files.h"

namespace {

using namespace modeller;
namespace fs = std::filesystem;

class Lwo2InputFile : public support::FolderTest {
protected:
    Lwo2InputFile() : FolderTest("lwo2-input") {}

    bool read(const std::string &path, Lwo2Error &error)
    {
        Scene scene;
        uint32_t object;
        bool done = readLwo2File(scene, path, object, error);
        EXPECT_EQ(scene.objectCount(), done ? 1u : 0u);
        return done;
    }

    // a small valid file: one layer, one point
    static std::vector<uint8_t> smallFile()
    {
        Scene scene;
        uint32_t object = scene.addObject("small.lwo");
        scene.addPoint(object, scene.addLayer(object, 0), {1, 2, 3});
        std::vector<uint8_t> bytes;
        Lwo2Error error;
        EXPECT_TRUE(writeLwo2(scene, object, bytes, error)) << error.message();
        return bytes;
    }
};

TEST_F(Lwo2InputFile, EndlessDeviceIsRefusedAtItsFirstBytes)
{
    Lwo2Error error;
    EXPECT_FALSE(read("/dev/zero", error));
    EXPECT_EQ(error.status, Lwo2Status::NotLwo2);
    EXPECT_EQ(error.message(), "/dev/zero: offset 0: not LWO2: no IFF FORM header");
}

// A pipe is read as far as the FORM reaches and one byte more, to tell that more follows.
TEST_F(Lwo2InputFile, PipeIsReadUpToItsForm)
{
    const std::vector<uint8_t> file = smallFile();
    // the writer of the pipe meets a closed pipe when the reader stops early
    auto previous = signal(SIGPIPE, SIG_IGN);
    struct Case {
        size_t extra;  // bytes after the FORM
        bool reads;
    } cases[] = {{0, true}, {1, false}, {1 << 20, false}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.extra);
        std::string pipe = (folder / "pipe").string();
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::thread writer([&] {
            std::ofstream out(pipe, std::ios::binary);
            out.write(reinterpret_cast<const char *>(file.data()), long(file.size()));
            std::vector<char> more(test.extra, 'x');
            out.write(more.data(), long(more.size()));
        });
        Lwo2Error error;
        EXPECT_EQ(read(pipe, error), test.reads) << error.message();
        if (!test.reads) {
            EXPECT_EQ(error.what, "more bytes after the end of the FORM");
        }
        writer.join();
        fs::remove(pipe);
    }
    signal(SIGPIPE, previous);
}

// A file larger than any FORM is refused from its length, before its bytes are read; one of the
// greatest size a FORM allows is mapped, and only its first bytes are looked at.
TEST_F(Lwo2InputFile, SizeIsCheckedBeforeTheFileIsRead)
{
    struct Case {
        uint32_t formSize;
        uint64_t length;
        const char *what;
    } cases[] = {
        {4, (uint64_t(6) << 30), "6442450932 bytes after the end of the FORM"},
        {0xFFFFFFFF, (uint64_t(1) << 32) + 7, "chunk id is not printable text"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        std::string path = (folder / "large.lwo").string();
        support::writeFileBytes(path, support::lwo2bytes::formHeader(test.formSize));
        fs::resize_file(path, test.length);  // sparse: no disk, no time
        Lwo2Error error;
        EXPECT_FALSE(read(path, error));
        EXPECT_EQ(error.status, Lwo2Status::Corrupt);
        EXPECT_EQ(error.what, test.what);
        fs::remove(path);
    }
}

}  // namespace
#endif
