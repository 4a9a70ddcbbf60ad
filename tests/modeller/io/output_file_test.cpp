// What `tessivane run ... -o OUT` does to the file system, through the built program: devices and
// FIFOs are written to, symlinks stay and their files are replaced with owner and mode, any name
// the file system takes works, a failure says the system's reason, and a signal during the write
// leaves OUT as it was and no temporary file behind. A large output, written in the background,
// is also written here by the library itself, to a program that does not ignore SIGPIPE.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/grid.h"
#include "engine/exit_status.h"
#include "engine/object_file.h"
#include "modeller/formats/object_formats.h"
#include "modeller/io/output_file.h"
#include "modeller/lwo2/lwo2.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

using support::kExamples;
const std::string kProgram = TESSIVANE_PROGRAM;
constexpr uid_t kNobody = 65534;
constexpr int kLaunchFailed = 126, kCannotTrace = 125;  // exit statuses of a child that never became the program

// The steps of every run: they change the tile, so a replaced file differs from the input.
const std::vector<std::string> kSteps = {"--select", "pol:all", "FixMirrorEdgeWgt"};

using support::fileBytes;

testing::AssertionResult sameBytes(const std::string &bytes, const std::string &expected)
{
    if (bytes == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << bytes.size() << " bytes that differ from the " << expected.size()
                                       << " expected";
}

struct Launch {
    bool asNobody = false;  // drops root's rights first, so that permissions apply
    bool traced = false;    // stops before exec for the parent to trace
    int ignored = 0;        // a signal the program starts with ignored, as under nohup
    int descriptor3 = -1;   // a descriptor the program gets as 3, as a shell's process substitution gives it
    rlim_t fileSizeLimit = RLIM_INFINITY;  // beyond which a write raises SIGXFSZ, which the program ignores
};

// Starts the program with stdout and stderr in report.
pid_t start(const std::vector<std::string> &args, const fs::path &report, Launch launch)
{
    std::vector<char *> argv{const_cast<char *>(kProgram.c_str())};
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child != 0) return child;

    // only async-signal-safe calls from here to exec
    int out = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(kLaunchFailed);
    if (launch.descriptor3 >= 0 && (launch.descriptor3 == 3 ? fcntl(3, F_SETFD, 0) : dup2(launch.descriptor3, 3)) < 0)
        _exit(kLaunchFailed);
    // the signals as a fresh program gets them, whatever the test runner ignores or holds, and no
    // core file from those that would leave one
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXFSZ})
        std::signal(signal, SIG_DFL);
    if (launch.ignored) std::signal(launch.ignored, SIG_IGN);
    rlimit noCore = {0, 0};
    rlimit fileSize = {launch.fileSizeLimit, launch.fileSizeLimit};
    if (setrlimit(RLIMIT_CORE, &noCore) != 0 ||
        (launch.fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &fileSize) != 0))
        _exit(kLaunchFailed);
    if (launch.asNobody && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
        _exit(kLaunchFailed);
    if (launch.traced && (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || raise(SIGSTOP) != 0)) _exit(kCannotTrace);
    execv(argv[0], argv.data());
    _exit(kLaunchFailed);
}

int waitFor(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The file a descriptor of a process has open.
std::string openFile(pid_t process, uint64_t descriptor)
{
    std::error_code failed;
    fs::path file = fs::read_symlink("/proc/" + std::to_string(process) + "/fd/" + std::to_string(descriptor), failed);
    return failed ? std::string() : file.string();
}

// Follows the traced program from one system call to the next until it is about to write to a file
// that `chosen` takes; does `then` there and lets it go. A signal sent there is pending across that
// write, however fast the write is, and no later call of the program runs before it is handled.
// Returns the file, or empty if the program never wrote to one; `status` is the program's at its end.
std::string atFirstWrite(pid_t child, const std::function<bool(const std::string &file)> &chosen,
                         const std::function<void()> &then, int &status)
{
    status = waitFor(child);  // its own SIGSTOP, before exec
    if (!WIFSTOPPED(status)) return {};
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    int deliver = 0;
    for (;;) {
        ptrace(PTRACE_SYSCALL, child, nullptr, deliver);
        status = waitFor(child);
        if (!WIFSTOPPED(status)) return {};
        deliver = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // a signal for the program passes on; the stop at exec is the tracer's own
            if (status >> 16 == 0 && WSTOPSIG(status) != SIGTRAP) deliver = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info call{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof call, &call) <= 0 || call.op != PTRACE_SYSCALL_INFO_ENTRY ||
            (call.entry.nr != SYS_write && call.entry.nr != SYS_writev && call.entry.nr != SYS_pwrite64))
            continue;
        std::string file = openFile(child, call.entry.args[0]);
        if (!chosen(file)) continue;
        then();
        ptrace(PTRACE_DETACH, child, nullptr, 0);
        status = waitFor(child);
        return file;
    }
}

// A reader of a pipe's end on a thread of its own: it takes what comes until the writer closes
// or `until` bytes have come, then closes the end.
std::thread readPipe(int end, size_t until, std::string &received)
{
    return std::thread([end, until, &received] {
        std::vector<char> block(1 << 16);
        ssize_t count;
        while (received.size() < until && (count = read(end, block.data(), block.size())) > 0)
            received.append(block.data(), static_cast<size_t>(count));
        close(end);
    });
}

class OutputFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = support::freshTestFolder("tessivane-output");
        work = root / "work";
        fs::create_directories(work);
        fs::copy_file(kExamples + "/tile.lwo", work / "tile.lwo");
        input = (work / "tile.lwo").string();
        inputBytes = fileBytes(input);
    }
    void TearDown() override
    {
        fs::permissions(work, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }

    // Runs `tessivane run FROM STEPS -o OUT` and returns its wait status; `report` has what it printed.
    int run(const std::string &from, const std::string &out, Launch launch = {})
    {
        std::vector<std::string> args = {"run", from};
        args.insert(args.end(), kSteps.begin(), kSteps.end());
        args.insert(args.end(), {"-o", out});
        pid_t child = start(args, root / "report.txt", launch);
        int status = waitFor(child);
        report = fileBytes(root / "report.txt");
        return status;
    }

    // What the run writes, from a run to a plain new file outside the work folder.
    std::string expectedBytes()
    {
        std::string plain = (root / "expected.lwo").string();
        EXPECT_EQ(run(input, plain), 0) << report;
        return fileBytes(plain);
    }

    // Everything in the work folder and below, so that a file left behind shows.
    std::set<std::string> workTree() const
    {
        std::set<std::string> names;
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(work))
            names.insert(entry.path().lexically_relative(work).string());
        return names;
    }

    // A large object's file in the work folder, as the program writes it: its run without steps
    // gives the same bytes back.
    std::string writeGrid(std::string &bytes)
    {
        auto host = bench::gridHost(500, true);
        std::string grid = (work / "grid.lwo").string();
        std::string error;
        EXPECT_TRUE(engine::writeObjectFile(host->scene, 0, grid, error)) << error;
        bytes = fileBytes(grid);
        EXPECT_GT(bytes.size(), 6u << 20);
        return grid;
    }

    // Makes a device node in the work folder, or says why the test cannot.
    bool makeDevice(const fs::path &node, dev_t device, std::string &why)
    {
        if (mknod(node.c_str(), S_IFCHR | 0666, device) != 0) {
            why = std::string("mknod is not permitted here: ") + std::strerror(errno);
            return false;
        }
        int probe = ::open(node.c_str(), O_WRONLY);
        if (probe < 0) {
            why = std::string("the test folder does not open devices: ") + std::strerror(errno);
            return false;
        }
        close(probe);
        return true;
    }

    fs::path root, work;
    std::string input, inputBytes, report;
};

TEST_F(OutputFileTest, DevicesAreWrittenToAndStay)
{
    struct Case {
        const char *name;
        dev_t device;
        int exit;
        const char *shown;
    };
    const Case cases[] = {
        {"null", makedev(1, 3), engine::kExitOk, "wrote "},
        {"full", makedev(1, 7), engine::kExitFile, "cannot write it: No space left on device"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        fs::path node = work / test.name;
        std::string why;
        if (!makeDevice(node, test.device, why)) GTEST_SKIP() << why;
        std::set<std::string> tree = workTree();
        int status = run(input, node.string());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == test.exit) << status << "\n" << report;
        EXPECT_NE(report.find(test.shown), std::string::npos) << report;
        struct stat after;
        ASSERT_EQ(lstat(node.c_str(), &after), 0);
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_rdev, test.device);
        EXPECT_EQ(workTree(), tree);
    }
}

TEST_F(OutputFileTest, PipeIsWrittenToItsReaderAndAReaderGoneIsAWriteError)
{
    enum class Reach { Fifo, LinkToFifo, InheritedPipe };
    struct Case {
        const char *name;
        Reach reach;
        bool readerLeaves;  // closes its end when the program starts to write
        int exit;
        const char *shown;
    };
    const Case cases[] = {
        {"FIFO", Reach::Fifo, false, engine::kExitOk, "wrote "},
        {"symlink to the FIFO", Reach::LinkToFifo, false, engine::kExitOk, "wrote "},
        {"pipe as /dev/fd/3", Reach::InheritedPipe, false, engine::kExitOk, "wrote /dev/fd/3\n"},
        {"FIFO whose reader leaves", Reach::Fifo, true, engine::kExitFile, "cannot write it: Broken pipe"},
        {"pipe whose reader leaves", Reach::InheritedPipe, true, engine::kExitFile, "cannot write it: Broken pipe"},
    };
    std::string expected = expectedBytes();
    ASSERT_LT(expected.size(), 4096u);  // the tile fits the pipe's buffer, so the reader can wait for the end
    fs::path fifo = work / "pipe", link = work / "pipe.lwo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
    fs::create_symlink("pipe", link);
    std::set<std::string> tree = workTree();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // the reader is there first, so the program's open does not wait; only the program has the
        // write end
        int reader = -1, writer = -1;
        std::string out, pipeName;
        if (test.reach == Reach::InheritedPipe) {
            int ends[2];
            ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno);
            reader = ends[0];
            writer = ends[1];
            fcntl(reader, F_SETFL, O_NONBLOCK);
            out = "/dev/fd/3";
            // the pipe by its own name: the sanitizers write to pipes of their own to probe memory
            struct stat pipeStatus;
            ASSERT_EQ(fstat(reader, &pipeStatus), 0) << std::strerror(errno);
            pipeName = "pipe:[" + std::to_string(pipeStatus.st_ino) + "]";
        } else {
            reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            out = (test.reach == Reach::Fifo ? fifo : link).string();
        }
        ASSERT_GE(reader, 0) << std::strerror(errno);
        std::vector<std::string> args = {"run", input};
        args.insert(args.end(), kSteps.begin(), kSteps.end());
        args.insert(args.end(), {"-o", out});
        pid_t child = start(args, root / "report.txt", Launch{false, true, 0, writer});
        if (writer >= 0) close(writer);
        int status = 0;
        std::string written = atFirstWrite(
            child,
            [&](const std::string &file) { return file == fifo.string() || (!pipeName.empty() && file == pipeName); },
            [&] {
                if (!test.readerLeaves) return;
                close(reader);
                reader = -1;
            },
            status);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotTrace) GTEST_SKIP() << "ptrace is not permitted here";
        report = fileBytes(root / "report.txt");
        std::string received(expected.size() + 1, '\0');
        ssize_t count = reader < 0 ? 0 : read(reader, received.data(), received.size());
        received.resize(count > 0 ? static_cast<size_t>(count) : 0);
        if (reader >= 0) close(reader);

        EXPECT_FALSE(written.empty()) << "the program never wrote to the pipe";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == test.exit) << status << "\n" << report;
        EXPECT_NE(report.find(test.shown), std::string::npos) << report;
        if (!test.readerLeaves) {
            EXPECT_TRUE(sameBytes(received, expected));
        }
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(workTree(), tree);
    }
}

TEST_F(OutputFileTest, ReplacedFileIsTheOneTheLinkNamesAndKeepsItsMode)
{
    struct Paths {
        std::string from, out, holder;  // the input, OUT, and the file that must hold the result
    };
    struct Case {
        const char *name;
        std::function<Paths(const fs::path &work, const std::string &input)> prepare;
    };
    const std::string longName = std::string(251, 'n') + ".lwo";  // 255 bytes, the most a name can have
    const Case cases[] = {
        {"absolute symlink to a file elsewhere",
         [](const fs::path &dir, const std::string &from) {
             fs::create_directory(dir / "real");
             fs::copy_file(from, dir / "real" / "object.lwo");
             fs::create_symlink(dir / "real" / "object.lwo", dir / "link.lwo");
             return Paths{from, (dir / "link.lwo").string(), (dir / "real" / "object.lwo").string()};
         }},
        {"chain of relative symlinks",
         [](const fs::path &dir, const std::string &from) {
             fs::create_directory(dir / "real");
             fs::copy_file(from, dir / "real" / "object.lwo");
             fs::create_symlink("object.lwo", dir / "real" / "alias.lwo");
             fs::create_symlink("real/alias.lwo", dir / "link.lwo");
             return Paths{from, (dir / "link.lwo").string(), (dir / "real" / "object.lwo").string()};
         }},
        {"symlink to a file not there yet",
         [](const fs::path &dir, const std::string &from) {
             fs::create_directory(dir / "real");
             fs::create_symlink("real/new.lwo", dir / "link.lwo");
             return Paths{from, (dir / "link.lwo").string(), (dir / "real" / "new.lwo").string()};
         }},
        {"input and output the same symlink",
         [](const fs::path &dir, const std::string &from) {
             fs::create_directory(dir / "real");
             fs::rename(from, dir / "real" / "tile.lwo");
             fs::create_symlink("real/tile.lwo", from);
             return Paths{from, from, (dir / "real" / "tile.lwo").string()};
         }},
        {"file of mode 0640",
         [](const fs::path &dir, const std::string &from) {
             fs::copy_file(from, dir / "kept.lwo");
             chmod((dir / "kept.lwo").c_str(), 0640);
             return Paths{from, (dir / "kept.lwo").string(), (dir / "kept.lwo").string()};
         }},
        {"new file of a 255-byte name",
         [&](const fs::path &dir, const std::string &from) {
             return Paths{from, (dir / longName).string(), (dir / longName).string()};
         }},
        {"file of a 255-byte name, replaced",
         [&](const fs::path &dir, const std::string &from) {
             fs::copy_file(from, dir / longName);
             return Paths{from, (dir / longName).string(), (dir / longName).string()};
         }},
    };
    std::string expected = expectedBytes();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        fs::remove_all(work);
        fs::create_directories(work);
        std::ofstream(input, std::ios::binary) << inputBytes;
        Paths paths = test.prepare(work, input);
        std::error_code none;
        fs::path link = fs::is_symlink(paths.out) ? fs::read_symlink(paths.out) : fs::path();
        struct stat before;
        bool existed = stat(paths.holder.c_str(), &before) == 0;
        std::set<std::string> tree = workTree();
        tree.insert(fs::path(paths.holder).lexically_relative(work).string());

        int status = run(paths.from, paths.out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << report;
        EXPECT_TRUE(sameBytes(fileBytes(paths.holder), expected));
        struct stat after;
        ASSERT_EQ(lstat(paths.holder.c_str(), &after), 0);
        EXPECT_TRUE(S_ISREG(after.st_mode));
        mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(after.st_mode & 07777, existed ? before.st_mode & 07777 : 0666 & ~mask);
        if (!link.empty()) {
            EXPECT_TRUE(fs::is_symlink(paths.out));
            EXPECT_EQ(fs::read_symlink(paths.out, none), link);
        }
        EXPECT_EQ(workTree(), tree);
    }
}

TEST_F(OutputFileTest, ReplacedFileKeepsItsOwnerAndGroup)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    std::string expected = expectedBytes();
    fs::path out = work / "theirs.lwo";
    fs::copy_file(input, out);
    ASSERT_EQ(chown(out.c_str(), 4242, 4343), 0) << std::strerror(errno);
    ASSERT_EQ(chmod(out.c_str(), 02640), 0) << std::strerror(errno);  // the set-group-id bit outlives the chown
    std::set<std::string> tree = workTree();

    int status = run(input, out.string());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << report;
    EXPECT_TRUE(sameBytes(fileBytes(out), expected));
    struct stat after;
    ASSERT_EQ(stat(out.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 4242u);
    EXPECT_EQ(after.st_gid, 4343u);
    EXPECT_EQ(after.st_mode & 07777, 02640u);
    EXPECT_EQ(workTree(), tree);
}

TEST_F(OutputFileTest, FailureSaysTheSystemsReasonAndLeavesEverythingAsItWas)
{
    struct Case {
        const char *name;
        std::function<std::string(const fs::path &work)> prepare;  // returns OUT
        const char *reason;
        bool asNobody;  // as root, for the folder's permissions to count
    };
    const Case cases[] = {
        {"folder missing", [](const fs::path &dir) { return (dir / "missing" / "out.lwo").string(); },
         "cannot create a file in its folder: No such file or directory", false},
        {"folder not writable",
         [](const fs::path &dir) {
             fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
             return (dir / "out.lwo").string();
         },
         "cannot create a file in its folder: Permission denied", geteuid() == 0},
        {"name of 256 bytes", [](const fs::path &dir) { return (dir / (std::string(252, 'n') + ".lwo")).string(); },
         "cannot write to it: File name too long", false},
        {"a folder",
         [](const fs::path &dir) {
             fs::create_directory(dir / "folder.lwo");
             return (dir / "folder.lwo").string();
         },
         "cannot open it for writing: Is a directory", false},
        {"a file where a folder should be", [](const fs::path &dir) { return (dir / "tile.lwo" / "out.lwo").string(); },
         "cannot write to it: Not a directory", false},
        {"a loop of symlinks",
         [](const fs::path &dir) {
             fs::create_symlink("b.lwo", dir / "a.lwo");
             fs::create_symlink("a.lwo", dir / "b.lwo");
             return (dir / "a.lwo").string();
         },
         "cannot write to it: Too many levels of symbolic links", false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        fs::permissions(work, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(work);
        fs::create_directories(work);
        std::ofstream(input, std::ios::binary) << inputBytes;
        std::string out = test.prepare(work);
        std::set<std::string> tree = workTree();

        int status = run(input, out, Launch{test.asNobody, false});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == engine::kExitFile) << status << "\n" << report;
        EXPECT_NE(report.find("tessivane: " + out + ": " + test.reason + "\n"), std::string::npos) << report;
        EXPECT_EQ(workTree(), tree);
        EXPECT_TRUE(sameBytes(fileBytes(input), inputBytes));
    }
}

TEST_F(OutputFileTest, SignalDuringTheWriteLeavesTheOutputAsItWasAndEndsTheProgramAsTheSignalDoes)
{
    // a large object written over itself
    std::string before;
    const std::string grid = writeGrid(before);
    ASSERT_FALSE(HasFailure());

    struct Case {
        int signal;
        bool ignoredAtStart;  // then the write goes on and OUT is replaced
    };
    const Case cases[] = {{SIGINT, false},  {SIGTERM, false}, {SIGHUP, false},  {SIGHUP, true},
                          {SIGSEGV, false}, {SIGBUS, false},  {SIGABRT, false}, {SIGFPE, false},
                          {SIGUSR1, false}, {SIGUSR2, false}, {SIGALRM, false}, {SIGUSR1, true}};
    const std::set<std::string> tree = workTree();
    for (const Case &test : cases) {
        SCOPED_TRACE(std::string(strsignal(test.signal)) + (test.ignoredAtStart ? ", ignored at start" : ""));
        struct stat original;
        ASSERT_EQ(stat(grid.c_str(), &original), 0);
        Launch launch{false, true, test.ignoredAtStart ? test.signal : 0};
        pid_t child = start({"run", grid, "-o", grid}, root / "report.txt", launch);
        int status = 0;
        std::string written = atFirstWrite(
            child, [&](const std::string &file) { return fs::path(file).parent_path() == work; },
            [&] { kill(child, test.signal); }, status);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotTrace) GTEST_SKIP() << "ptrace is not permitted here";

        // the signal came while a file beside OUT was being written; it took that file with it
        ASSERT_FALSE(written.empty()) << "the program wrote nothing beside OUT; status " << status << "\n"
                                      << fileBytes(root / "report.txt");
        EXPECT_NE(written, grid);
        if (test.ignoredAtStart)
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == engine::kExitOk) << status;
        else
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == test.signal) << status;
        EXPECT_EQ(workTree(), tree);
        struct stat after;
        ASSERT_EQ(stat(grid.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino == original.st_ino, !test.ignoredAtStart);
        EXPECT_TRUE(sameBytes(fileBytes(grid), before));
    }
}

// A large output is written while the next of its bytes are made: it comes out whole, and a write
// that fails on the way says why, ends the run with an error, and leaves OUT as it was.
TEST_F(OutputFileTest, LargeOutputComesOutWholeOrFailsWithTheSystemsReason)
{
    enum class Out { NewFile, FileOverLimit, Pipe, PipeReaderLeaves };
    struct Case {
        const char *name;
        Out out;
        int exit;
        const char *reason;  // the failure shown, if any
    };
    const Case cases[] = {
        {"new file", Out::NewFile, engine::kExitOk, nullptr},
        {"file over the size limit", Out::FileOverLimit, engine::kExitFile, "cannot write it: File too large"},
        {"pipe read to its end", Out::Pipe, engine::kExitOk, nullptr},
        {"pipe whose reader leaves midway", Out::PipeReaderLeaves, engine::kExitFile, "cannot write it: Broken pipe"},
    };
    constexpr size_t kReadBeforeLeaving = 3u << 20;  // past the first pieces, far from the end
    std::string expected;
    const std::string grid = writeGrid(expected);
    ASSERT_FALSE(HasFailure());
    const fs::path kept = work / "kept.lwo";
    std::ofstream(kept, std::ios::binary) << inputBytes;
    const fs::path fresh = work / "new.lwo";
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        fs::remove(fresh);
        std::set<std::string> tree = workTree();
        Launch launch;
        std::string out = fresh.string();
        if (test.out == Out::FileOverLimit) {
            out = kept.string();
            launch.fileSizeLimit = 4u << 20;
        }
        std::string received;
        std::thread reader;
        if (test.out == Out::Pipe || test.out == Out::PipeReaderLeaves) {
            // the program has the only write end, so the reader sees the end of the output
            int ends[2];
            ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno);
            out = "/dev/fd/3";
            launch.descriptor3 = ends[1];
            size_t until = test.out == Out::Pipe ? SIZE_MAX : kReadBeforeLeaving;
            reader = readPipe(ends[0], until, received);
        }
        pid_t child = start({"run", grid, "-o", out}, root / "report.txt", launch);
        if (launch.descriptor3 >= 0) close(launch.descriptor3);
        int status = waitFor(child);
        if (reader.joinable()) reader.join();
        report = fileBytes(root / "report.txt");

        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == test.exit) << status << "\n" << report;
        if (test.reason) {
            EXPECT_NE(report.find("tessivane: " + out + ": " + test.reason + "\n"), std::string::npos) << report;
        }
        switch (test.out) {
        case Out::NewFile:
            EXPECT_TRUE(sameBytes(fileBytes(fresh), expected));
            tree.insert("new.lwo");
            break;
        case Out::FileOverLimit: EXPECT_TRUE(sameBytes(fileBytes(kept), inputBytes)); break;
        case Out::Pipe: EXPECT_TRUE(sameBytes(received, expected)); break;
        case Out::PipeReaderLeaves:
            ASSERT_GE(received.size(), kReadBeforeLeaving);
            EXPECT_TRUE(sameBytes(received.substr(0, kReadBeforeLeaving), expected.substr(0, kReadBeforeLeaving)));
            break;
        }
        EXPECT_EQ(workTree(), tree);
    }
}

// The library's own write of a large object to a pipe, with SIGPIPE as a fresh program has it: the
// bytes are the writer's to the last, and a reader that leaves is a write error, not the end of
// the program, whichever thread made the write.
TEST_F(OutputFileTest, LargeOutputToAPipeIsTheWritersBytesAndAReaderGoneIsAWriteError)
{
    struct Case {
        const char *name;
        size_t readerLeavesAfter;
        bool written;
    };
    const Case cases[] = {
        {"read to its end", SIZE_MAX, true},
        {"reader leaves midway", 3u << 20, false},
    };
    auto host = bench::gridHost(500, true);
    modeller::ObjectFileError error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(modeller::writeObject(host->scene, 0, bytes, error)) << error.message();
    ASSERT_GT(bytes.size(), 6u << 20);
    const std::string expected(bytes.begin(), bytes.end());
    auto previous = std::signal(SIGPIPE, SIG_DFL);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno);
        std::string received;
        std::thread reader = readPipe(ends[0], test.readerLeavesAfter, received);
        modeller::OutputError fileError;
        modeller::ObjectFileError writing;
        bool opened = false, written = false;
        {
            modeller::OutputFile file;
            opened = file.open("/dev/fd/" + std::to_string(ends[1]), fileError);
            close(ends[1]);  // the file's own descriptor is the only write end left
            written = opened && modeller::writeObject(host->scene, 0, file, writing) && file.commit();
        }  // which is closed by now, so the reader sees the end whatever happened
        reader.join();

        EXPECT_TRUE(opened) << fileError.message();
        EXPECT_EQ(written, test.written) << fileError.message();
        if (test.written) {
            EXPECT_TRUE(sameBytes(received, expected));
        } else {
            EXPECT_NE(fileError.message().find("cannot write it: Broken pipe"), std::string::npos)
                << fileError.message();
            ASSERT_GE(received.size(), test.readerLeavesAfter);
            EXPECT_TRUE(
                sameBytes(received.substr(0, test.readerLeavesAfter), expected.substr(0, test.readerLeavesAfter)));
        }
    }
    std::signal(SIGPIPE, previous);
}

}  // namespace
