#include "child_process.h"

#include "modeller/files/file_system.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/display_text.h"
#include "modeller/io/output_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;
#endif

namespace cli {

namespace {

// A file that takes a child's output.
#ifdef _WIN32
using ChildFile = HANDLE;
const ChildFile kNoFile = INVALID_HANDLE_VALUE;
#else
using ChildFile = FILE *;
constexpr ChildFile kNoFile = nullptr;
#endif

// Hands the file's bytes from its start to piece, in order.
void readPieces(ChildFile file, const std::function<void(std::string_view)> &piece);

std::string fileText(ChildFile file)
{
    std::string text;
    readPieces(file, [&](std::string_view piece) { text.append(piece); });
    return text;
}

}  // namespace

#ifdef _WIN32

namespace {

// One argument quoted as the C runtime splits a command line: backslashes are literal except
// before a quote, where they and the quote are escaped.
std::wstring quotedArgument(const std::wstring &arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

HANDLE temporaryFile()
{
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"tsv", 0, path)) return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

void readPieces(HANDLE file, const std::function<void(std::string_view)> &piece)
{
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        piece(std::string_view(buffer, got));
}

}  // namespace

struct ChildProcess::Handles {
    HANDLE process = nullptr;
    HANDLE out = INVALID_HANDLE_VALUE, err = INVALID_HANDLE_VALUE;
    std::string failure;
};

// Windows tells no temporary files to remove (see tellParentOfTemporaries), so what a child writes
// bounds nothing here.
ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &args, const ChildWrites &)
    : handles_(std::make_unique<Handles>())
{
    std::wstring line = quotedArgument(modeller::wideText(program));
    for (const std::string &arg : args)
        line += L" " + quotedArgument(modeller::wideText(arg));
    handles_->out = temporaryFile();
    handles_->err = temporaryFile();
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE none =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    if (handles_->out == INVALID_HANDLE_VALUE || handles_->err == INVALID_HANDLE_VALUE ||
        none == INVALID_HANDLE_VALUE) {
        handles_->failure = "cannot make a temporary file for a child's output";
    } else {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = none;
        startup.hStdOutput = handles_->out;
        startup.hStdError = handles_->err;
        PROCESS_INFORMATION process{};
        // a start can fail for a moment (Wine gives an internal error about once in 10,000 starts):
        // a batch of thousands of files must not lose one to it
        bool started = false;
        for (int tries = 0; tries < 3 && !started; ++tries) {
            if (tries > 0) Sleep(10);
            started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                     &process) != 0;
        }
        if (started) {
            CloseHandle(process.hThread);
            handles_->process = process.hProcess;
        } else {
            handles_->failure = "cannot start " + program + ": " + modeller::windowsReason(GetLastError());
        }
    }
    if (none != INVALID_HANDLE_VALUE) CloseHandle(none);
}

ChildProcess::~ChildProcess()
{
    if (handles_->process) {
        WaitForSingleObject(handles_->process, INFINITE);
        CloseHandle(handles_->process);
    }
    for (HANDLE file : {handles_->out, handles_->err})
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

ChildOutput ChildProcess::wait()
{
    ChildOutput output;
    if (!handles_->process) {
        output.err = handles_->failure;
        return output;
    }
    WaitForSingleObject(handles_->process, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(handles_->process, &code)) output.status = static_cast<int>(code);
    CloseHandle(handles_->process);
    handles_->process = nullptr;
    output.err = fileText(handles_->err);
    return output;
}

int ChildProcess::lackedResource() const
{
    return 0;
}

// a process killed there leaves no file to remove: Windows removes no file that is still open
void stopChildrenOnSignals() {}
void tellParentOfTemporaries() {}

#else

namespace {

// The descriptor on which a child tells the names of its temporary files, and the variable of its
// environment that says the parent gave it one: a batch child run in another process's own (the
// Python package runs one file so) must not write to whatever that process holds open there.
constexpr int kChildTemporaryNames = 3;
constexpr const char *kTemporaryNamesVariable = "TESSIVANE_TEMPORARY_NAMES_FD=3";

// What the signal handler needs of a running child, fixed before it is published.
struct RunningChild {
    pid_t pid = -1;
    int told = -1;                // the descriptor of the names of its temporary files
    const char *folders[3] = {};  // where they can be: the folders of the files it writes
    size_t folderCount = 0;
    int64_t since = 0;
};

// The children running, for the signal handler: each published after the spawn and withdrawn
// once the child is waited for, read there with lock-free loads only. A batch runs at most 1024
// at once.
std::atomic<const RunningChild *> runningChildren[1024];
static_assert(std::atomic<const RunningChild *>::is_always_lock_free);

std::atomic<const RunningChild *> *publishChild(const RunningChild *child)
{
    for (std::atomic<const RunningChild *> &slot : runningChildren) {
        const RunningChild *free = nullptr;
        if (slot.compare_exchange_strong(free, child)) return &slot;
    }
    return nullptr;
}

// Goes through the names of temporary files a child told of, each ended by a NUL, removing each
// that is still there and shown to be its own, and handing each other to kept(name, why).
// Async-signal-safe as kept is.
template <class Kept>
void removeToldTemporaries(const RunningChild &child, Kept &&kept)
{
    char names[8192];  // longer than any path: a buffer without a NUL holds no whole name
    for (off_t at = 0;;) {
        ssize_t got = pread(child.told, names, sizeof names, at);
        std::string_view read(names, got > 0 ? size_t(got) : 0);
        size_t last = read.rfind('\0');
        if (last == std::string_view::npos) return;  // the end, or a name cut short by the child's end
        for (size_t start = 0, end; start <= last; start = end + 1) {
            end = read.find('\0', start);
            std::string_view name = read.substr(start, end - start);
            if (const char *why = modeller::removeMadeTemporary(name, child.folders, child.folderCount, child.since))
                kept(name, why);
        }
        at += off_t(last + 1);
    }
}

// Async-signal-safe: the warning for a file kept, written to standard error as it is made, its
// control characters escaped as the program's messages escape them.
void writeKept(std::string_view name, const char *why)
{
    char line[3 * 4096 + 256];
    size_t size = 0;
    auto add = [&](std::string_view text) {
        for (unsigned char c : text) {
            if (size + 4 >= sizeof line) return;
            const char *escape = c == '\n'   ? "\\n"
                                 : c == '\t' ? "\\t"
                                 : c == '\r' ? "\\r"
                                 : c == 0x1b ? "\\e"
                                             : nullptr;
            if (escape) {
                line[size++] = escape[0];
                line[size++] = escape[1];
            } else if (c < 0x20 || c == 0x7f) {
                constexpr char kHex[] = "0123456789abcdef";
                for (char part : {'\\', 'x', kHex[c >> 4], kHex[c & 15]})
                    line[size++] = part;
            } else {
                line[size++] = char(c);
            }
        }
    };
    std::string_view head = "tessivane: warning: kept ";
    std::memcpy(line, head.data(), head.size());
    size = head.size();
    add(name);
    add(": ");
    add(why);
    line[size++] = '\n';
    while (write(STDERR_FILENO, line, size) < 0 && errno == EINTR) {
    }
}

// Async-signal-safe: reaps each child that has ended, removing what it told of when a signal ended
// it; whether any runs on.
bool childrenRunOn()
{
    bool runOn = false;
    for (std::atomic<const RunningChild *> &slot : runningChildren) {
        const RunningChild *child = slot.load();
        if (!child) continue;
        int status = 0;
        pid_t ended = waitpid(child->pid, &status, WNOHANG);
        if (ended == 0) {
            runOn = true;
            continue;
        }
        slot.store(nullptr);
        if (ended > 0 && WIFSIGNALED(status)) removeToldTemporaries(*child, writeKept);
    }
    return runOn;
}

// Async-signal-safe: each child continued, should it be stopped, and told to end, which its own
// handler does removing its temporary files; about a second for that, then what runs on is
// killed and the temporary files it told of removed, so that none writes on after the program
// has ended.
void stopRunningChildren()
{
    for (std::atomic<const RunningChild *> &slot : runningChildren)
        if (const RunningChild *child = slot.load()) {
            kill(child->pid, SIGCONT);
            kill(child->pid, SIGTERM);
        }
    const timespec pause{0, 10'000'000};
    for (int paused = 0; childrenRunOn() && paused < 100; ++paused)
        nanosleep(&pause, nullptr);
    for (std::atomic<const RunningChild *> &slot : runningChildren)
        if (const RunningChild *child = slot.exchange(nullptr)) {
            kill(child->pid, SIGKILL);
            while (waitpid(child->pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            removeToldTemporaries(*child, writeKept);
        }
}

// A file in memory: a batch makes two per file, which a temporary file on disk makes costly.
FILE *memoryFile(const char *name)
{
    int descriptor = memfd_create(name, MFD_CLOEXEC);
    if (descriptor < 0) return std::tmpfile();
    FILE *file = fdopen(descriptor, "w+");
    if (!file) close(descriptor);
    return file;
}

void readPieces(FILE *file, const std::function<void(std::string_view)> &piece)
{
    std::rewind(file);
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        piece(std::string_view(buffer, got));
}

// Whether a failure to start a child is for want of descriptors or processes.
bool wantOfResource(int fault)
{
    return fault == EMFILE || fault == ENFILE || fault == EAGAIN;
}

// The folder of a file a child writes, as a path: "." for a bare name.
std::string folderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

struct ChildProcess::Handles {
    RunningChild running;
    std::vector<std::string> folders;                        // what running.folders points into
    std::atomic<const RunningChild *> *published = nullptr;  // the child's slot among the running children
    // files in memory (or temporary files), gone when closed; told takes the names of the child's
    // temporary files
    FILE *out = nullptr, *err = nullptr, *told = nullptr;
    std::string failure;
    int fault = 0;  // errno of a start that failed
};

void stopChildrenOnSignals()
{
    modeller::setSignalCleanup(stopRunningChildren);
}

void tellParentOfTemporaries()
{
    const char *given = std::getenv("TESSIVANE_TEMPORARY_NAMES_FD");
    if (given && std::strcmp(given, "3") == 0) modeller::tellTemporaryNamesTo(kChildTemporaryNames);
}

namespace {

// The environment of a child: the program's, with the descriptor of the names it tells.
std::vector<char *> childEnvironment()
{
    std::vector<char *> environment;
    for (char **variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "TESSIVANE_TEMPORARY_NAMES_FD=", 29) != 0) environment.push_back(*variable);
    environment.push_back(const_cast<char *>(kTemporaryNamesVariable));
    environment.push_back(nullptr);
    return environment;
}

}  // namespace

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &args, const ChildWrites &writes)
    : handles_(std::make_unique<Handles>())
{
    handles_->out = memoryFile("tessivane-child-out");
    handles_->err = memoryFile("tessivane-child-err");
    handles_->told = memoryFile("tessivane-child-temporaries");
    if (!handles_->out || !handles_->err || !handles_->told) {
        handles_->failure = "cannot make a temporary file for a child's output";
        handles_->fault = errno;
        return;
    }
    RunningChild &running = handles_->running;
    running.told = fileno(handles_->told);
    running.since = writes.since;
    for (const std::string &output : writes.outputs)
        if (handles_->folders.size() < std::size(running.folders)) handles_->folders.push_back(folderOf(output));
    for (const std::string &folder : handles_->folders)
        running.folders[running.folderCount++] = folder.c_str();
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(handles_->out), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(handles_->err), STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, running.told, kChildTemporaryNames);

    // the signals that end the program are held from the spawn until the child is published, so
    // that none ends the program with a child it does not know of; the child starts without them
    // held
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &previous);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::vector<char *> environment = childEnvironment();
    int fault = posix_spawn(&running.pid, program.c_str(), &actions, &attributes, argv.data(), environment.data());
    if (fault == 0) handles_->published = publishChild(&running);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (fault != 0) {
        running.pid = -1;
        handles_->failure = "cannot start " + program + ": " + std::strerror(fault);
        handles_->fault = fault;
    }
}

ChildProcess::~ChildProcess()
{
    if (handles_->running.pid > 0) waitpid(handles_->running.pid, nullptr, 0);
    if (handles_->published) handles_->published->store(nullptr);
    for (FILE *file : {handles_->out, handles_->err, handles_->told})
        if (file) std::fclose(file);
}

int ChildProcess::lackedResource() const
{
    return wantOfResource(handles_->fault) ? handles_->fault : 0;
}

ChildOutput ChildProcess::wait()
{
    ChildOutput output;
    pid_t pid = handles_->running.pid;
    if (pid <= 0) {
        output.err = handles_->failure;
        output.outOfMemory = handles_->fault == ENOMEM;
        return output;
    }
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
    if (handles_->published) handles_->published->store(nullptr);
    handles_->published = nullptr;
    handles_->running.pid = -1;
    if (ended > 0 && WIFEXITED(status)) output.status = WEXITSTATUS(status);
    if (ended > 0 && WIFSIGNALED(status)) {
        output.signal = WTERMSIG(status);
        removeToldTemporaries(handles_->running, [&](std::string_view name, const char *why) {
            output.kept += "tessivane: warning: kept " + engine::displayText(name) + ": " + why + "\n";
        });
    }
    output.err = fileText(handles_->err);
    return output;
}

#endif

void ChildProcess::readOut(const std::function<void(std::string_view)> &piece)
{
    if (handles_->out != kNoFile) readPieces(handles_->out, piece);
}

std::string signalEnding(int signal)
{
    // the signals of a fault in the program itself, against those sent to it
    bool crash = signal == SIGSEGV || signal == SIGABRT || signal == SIGFPE || signal == SIGILL
#ifndef _WIN32
                 || signal == SIGBUS || signal == SIGSYS || signal == SIGTRAP
#endif
        ;
    std::string ending = std::string(crash ? "crashed with signal " : "killed by signal ") + std::to_string(signal);
#ifndef _WIN32
    if (const char *name = strsignal(signal)) ending += std::string(" (") + name + ")";
#endif
    return ending;
}

}  // namespace cli
