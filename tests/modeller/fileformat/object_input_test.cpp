// The input of a read: checked by the format its first bytes tell for a start and a size a file of
// it can have before it is read (a FORM of LWO2, or a format of the test's own), and never read past
// what that start declares, whether it is a file, a device or a pipe.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "modeller/formats/object_formats.h"
#include "support/lwo2_bytes.h"
#include "support/test_files.h"

namespace {

using namespace modeller;
namespace fs = std::filesystem;

class ObjectInputFile : public support::FolderTest {
protected:
    ObjectInputFile() : FolderTest("object-input") {}

    bool read(const std::string &path, ObjectFileError &error)
    {
        Scene scene;
        uint32_t object;
        bool done = readObjectFile(scene, path, object, error);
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
        ObjectFileError error;
        EXPECT_TRUE(writeObject(scene, object, bytes, error)) << error.message();
        return bytes;
    }
};

TEST_F(ObjectInputFile, EndlessDeviceIsRefusedAtItsFirstBytes)
{
    ObjectFileError error;
    EXPECT_FALSE(read("/dev/zero", error));
    EXPECT_EQ(error.status, ObjectFileStatus::Unrecognised);
    EXPECT_EQ(error.message(), "/dev/zero: offset 0: not LWO2: no IFF FORM header");
}

// A pipe is read as far as the FORM reaches and one byte more, to tell that more follows.
TEST_F(ObjectInputFile, PipeIsReadUpToItsForm)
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
        ObjectFileError error;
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
TEST_F(ObjectInputFile, SizeIsCheckedBeforeTheFileIsRead)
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
        ObjectFileError error;
        EXPECT_FALSE(read(path, error));
        EXPECT_EQ(error.status, ObjectFileStatus::Corrupt);
        EXPECT_EQ(error.what, test.what);
        fs::remove(path);
    }
}

// A format of the test's own beside LWO2: "TEST", the big-endian length of the whole file, and
// four more bytes; it is read by no scene, only told and bounded.
uint64_t testLength(std::span<const uint8_t> start)
{
    return uint64_t(start[4]) << 24 | uint64_t(start[5]) << 16 | uint64_t(start[6]) << 8 | start[7];
}

bool recognisesTest(std::span<const uint8_t> start)
{
    return start.size() >= 4 && std::memcmp(start.data(), "TEST", 4) == 0;
}

bool checkTestStart(std::span<const uint8_t> start, uint64_t length, ObjectFileError &error)
{
    if (!recognisesTest(start)) return fail(error, ObjectFileStatus::Unrecognised, 0, "not TEST");
    if (start.size() < kStartBytes || testLength(start) != length)
        return fail(error, ObjectFileStatus::Corrupt, 4, "length " + std::to_string(length));
    return true;
}

std::vector<uint8_t> testFile(uint8_t declared, size_t length)
{
    std::vector<uint8_t> bytes(length, 'x');
    const uint8_t start[] = {'T', 'E', 'S', 'T', 0, 0, 0, declared};
    std::memcpy(bytes.data(), start, sizeof start);
    return bytes;
}

// The first bytes choose the format among several, whose start bounds the read; bytes no format
// recognises are the first format's to refuse.
TEST_F(ObjectInputFile, TheFormatTheFirstBytesTellChecksAndBoundsTheRead)
{
    const ObjectFormat own{"TEST",  ".test", recognisesTest, checkTestStart, testLength, "more than TEST declares",
                           nullptr, nullptr, nullptr};
    const ObjectFormat formats[] = {own, objectFormats()[0]};
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'o', 'b', 'j', 'e', 'c', 't'};
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        bool pipe;
        const char *format;  // the format chosen, null when the read fails
        uint64_t offset;
        const char *what;
    } cases[] = {
        {"a file of the test's format", testFile(16, 16), false, "TEST", 0, ""},
        {"the same through a pipe", testFile(16, 16), true, "TEST", 0, ""},
        {"a file longer than it declares", testFile(16, 20), false, nullptr, 4, "length 20"},
        {"a pipe that goes on past it", testFile(16, 20), true, nullptr, 16, "more than TEST declares"},
        {"an LWO2 file through a pipe", smallFile(), true, "LWO2", 0, ""},
        {"bytes of no format", text, false, nullptr, 0, "not TEST"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        ObjectInput input;
        ObjectFileError error;
        bool read = false;
        if (test.pipe) {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            ASSERT_EQ(write(ends[1], test.bytes.data(), test.bytes.size()), ssize_t(test.bytes.size()));
            close(ends[1]);
            read = input.read(ends[0], formats, error);
            close(ends[0]);
        } else {
            const std::string path = (folder / "object").string();
            support::writeFileBytes(path, test.bytes);
            read = input.open(path, formats, error);
        }
        ASSERT_EQ(read, test.format != nullptr) << error.message();
        EXPECT_EQ(error.offset, test.offset);
        EXPECT_EQ(error.what, test.what);
        if (!read) continue;
        EXPECT_STREQ(input.format().name, test.format);
        EXPECT_TRUE(std::equal(input.bytes().begin(), input.bytes().end(), test.bytes.begin(), test.bytes.end()));
    }
}

}  // namespace
#endif
