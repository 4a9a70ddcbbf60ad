// Writing a file without losing what was there: the target is found through its symlinks, a
// regular one is replaced by a complete temporary file beside it that takes its owner and mode,
// anything else is written to directly, and a signal during the write (on Windows Ctrl+C, Ctrl+Break
// or closing the console) takes the temporary with it. Every call on a path goes through the files layer.
#include "modeller/io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <climits>
#include <csignal>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "modeller/files/file_system.h"

namespace modeller {

namespace {

// The temporary files of the outputs being written, for the signal handler: each published only
// while the file exists, and read by the handler with nothing but lock-free loads. A run keeps its
// object's output open from its start while it writes a page too, so there can be more than one.
std::atomic<const char *> pendingTemporaries[4];
static_assert(std::atomic<const char *>::is_always_lock_free);

void publishTemporary(const char *path)
{
    for (std::atomic<const char *> &slot : pendingTemporaries) {
        const char *free = nullptr;
        if (slot.compare_exchange_strong(free, path)) return;
    }
}

void withdrawTemporary(const char *path)
{
    for (std::atomic<const char *> &slot : pendingTemporaries) {
        const char *mine = path;
        if (slot.compare_exchange_strong(mine, nullptr)) return;
    }
}

std::atomic<void (*)()> signalCleanup{nullptr};
std::atomic<int> temporaryNamesTold{-1};

// The folder part of a path, with its separator; empty for a bare name.
std::string folderOf(const std::string &path)
{
    size_t slash = path.size();
    while (slash > 0 && !isPathSeparator(path[slash - 1]))
        --slash;
    return path.substr(0, slash);
}

bool writeEveryByte(int file, const char *bytes, size_t size)
{
    while (size > 0) {
        auto count = ::write(file, bytes, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
        if (count < 0 && errno == EINTR) continue;
        if (count == 0) errno = EIO;  // no progress and no reason given
        if (count <= 0) return false;
        bytes += count;
        size -= static_cast<size_t>(count);
    }
    return true;
}

// The calls that differ between platforms: links, owners and permissions, writing, flushing, and
// holding the signals that clean up.
#ifdef _WIN32

bool followLinks(std::string &)
{
    return true;  // the program's users name files, not links, there
}

// Whether something is at path, with what it is in node; reason tells why it could not be looked at.
bool statTarget(const std::string &path, struct stat &node, std::string &reason)
{
    PathNode found;
    bool looked = lookAt(path, found, reason);
    // NUL, CON and the other devices of every folder: a device that cannot be opened (CON without
    // a console) fails now, before any work
    if (found.device || !found.folder) {
        std::string why;
        int file = openForWriting(path, why);
        bool device = file >= 0 && fstat(file, &node) == 0 && !S_ISREG(node.st_mode);
        if (file >= 0) close(file);
        if (device || found.device) {
            reason = device ? std::string() : why;
            return device;
        }
    }
    node = {};
    node.st_mode = found.folder ? S_IFDIR : S_IFREG;
    return looked && found.exists;
}

bool takeOwnerAndMode(int, const struct stat *)
{
    return true;  // a new file gets the folder's rights; there are no mode bits to carry over
}

bool writeAll(int file, const char *bytes, size_t size)
{
    return writeEveryByte(file, bytes, size);
}

bool flushToDisk(int file)
{
    return _commit(file) == 0;
}

void reserveBlocks(int, uint64_t) {}

// The console's control handler runs on a thread of its own, beside the writing one: nothing is
// held, and the temporary file, open for deletion by name, goes once the process has ended.
struct SignalsHeld {
    ~SignalsHeld() {}
};

#else

// the signals whose default action ends the program, less SIGKILL and SIGSTOP, which cannot be
// caught, SIGPIPE, which the program ignores, SIGXFSZ, which it ignores so that an oversized write
// fails with its reason, and SIGTRAP, which is a debugger's
constexpr int kGuardedSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,    SIGABRT, SIGFPE,
                                   SIGILL,  SIGUSR1, SIGUSR2, SIGALRM, SIGSYS,  SIGVTALRM, SIGPROF, SIGXCPU};

// Replaces path by the file its chain of symlinks ends at. A link to nothing yet ends at the file it
// names, which is then made.
bool followLinks(std::string &path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat node;
        if (lstat(path.c_str(), &node) != 0 || !S_ISLNK(node.st_mode)) return true;  // stat tells what is wrong
        std::string link(PATH_MAX, '\0');
        ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0) return false;
        link.resize(static_cast<size_t>(length));
        path = link[0] == '/' ? link : folderOf(path) + link;
    }
    errno = ELOOP;
    return false;
}

bool statTarget(const std::string &path, struct stat &node, std::string &reason)
{
    if (stat(path.c_str(), &node) == 0) return true;
    if (errno != ENOENT) reason = std::strerror(errno);
    return false;
}

// The replaced file's owner, group and mode, or the usual mode for a new file.
bool takeOwnerAndMode(int file, const struct stat *existing)
{
    mode_t mode;
    if (existing) {
        // the owner first, as changing it clears the set-id bits
        if (fchown(file, existing->st_uid, existing->st_gid) != 0 &&
            fchown(file, static_cast<uid_t>(-1), existing->st_gid) != 0) {
            // only root gives a file away, and only a member takes a group: the file stays the user's
        }
        mode = existing->st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    return fchmod(file, mode) == 0;
}

// A FIFO whose reader has gone raises SIGPIPE, which would end the program without a word: the
// signal is held over the write and the one it raised taken back, so the write fails with EPIPE.
bool writeAll(int file, const char *bytes, size_t size)
{
    sigset_t pipe, previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    bool written = writeEveryByte(file, bytes, size);
    int saved = errno;
    if (!written && saved == EPIPE) {
        timespec now = {};
        sigtimedwait(&pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = saved;
    return written;
}

bool flushToDisk(int file)
{
    return fsync(file) == 0;
}

// Takes the disk blocks of the next `size` bytes of a new file in one go, which spares each write
// a third of its time; the file's size still grows only as it is written. Where the file system
// cannot, the writes take them as before.
void reserveBlocks(int file, uint64_t size)
{
    off_t at = lseek(file, 0, SEEK_CUR);
    if (at >= 0) fallocate(file, FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(size));
}

// Holds the guarded signals for a scope, so that the temporary file and its publication come and go
// together: a signal in between would leave a file behind or remove another's.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : kGuardedSignals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    sigset_t previous_;
};

// Async-signal-safe: an unlink of a path prepared beforehand, then the signal again. The handler was
// installed for one delivery (SA_RESETHAND), so once it returns the default action ends the program;
// a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) comes again from the instruction it returns to, if not
// from the raise.
extern "C" void removeTemporaryAndEnd(int signal)
{
    int saved = errno;
    if (void (*cleanup)() = signalCleanup.load()) cleanup();
    for (std::atomic<const char *> &slot : pendingTemporaries)
        if (const char *temporary = slot.load()) unlink(temporary);
    errno = saved;
    raise(signal);
}

#endif

// Below this many bytes still to come after the first buffer, the output stays on the writer's
// thread: a thread costs about 50 us to start and end, and the system takes about 350 us to copy
// a megabyte into its cache, so one more full buffer already pays for it.
constexpr uint64_t kBackgroundFrom = uint64_t(1) << 20;

}  // namespace

// One thread that writes the buffers handed to it, one at a time, while the next is filled. It
// holds the guarded signals all its life, so that they reach the thread that holds them only over
// the temporary file's coming and going; writeAll holds SIGPIPE on it as on any writing thread.
struct OutputFile::BackgroundWrites {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint8_t> buffer;  // the one being written, or last written
    size_t size = 0;
    bool full = false;   // buffer has bytes to write
    bool ended = false;  // no more buffers come
    int failure = 0;     // errno of the write that failed; nothing more is written after it
    std::thread thread;

    void writeEach(int file)
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return full || ended; });
            if (!full) return;
            lock.unlock();
            bool written = failure != 0 || writeAll(file, reinterpret_cast<const char *>(buffer.data()), size);
            int reason = errno;
            lock.lock();
            if (!written) failure = reason;
            full = false;
            changed.notify_all();
        }
    }
};

OutputFile::OutputFile() = default;

OutputFile::~OutputFile()
{
    endBackground();
    if (file_ >= 0) close(file_);
    discardTemporary();
}

bool OutputFile::open(const std::string &path, OutputError &error)
{
    error_ = &error;
    error = {path, {}};
    struct stat existing;
    std::string reason;
    bool exists = statTarget(path, existing, reason);
    if (!reason.empty()) return fail("cannot write to it", reason);

    // a device or a FIFO cannot be replaced: it takes the bytes itself, reached as the system
    // reaches it (a shell's /dev/fd/N of a pipe is a link that names no file)
    if (exists && !S_ISREG(existing.st_mode)) {
        file_ = openForWriting(path, reason);
        if (file_ < 0) return fail("cannot open it for writing", reason);
        if (fstat(file_, &existing) != 0) return fail("cannot open it for writing");
        if (!S_ISREG(existing.st_mode)) return true;
        // a regular file put there since it was looked at is replaced as one, not written over
        close(file_);
        file_ = -1;
    }

    // a regular file is replaced where it is, at the end of its symlinks
    target_ = path;
    if (!followLinks(target_)) return fail("cannot follow its symlinks");
    // a file that will not give way fails now, before any work, where the system can tell
    std::string refusal = exists ? whyNotReplaceable(target_) : std::string();
    if (!refusal.empty()) return fail("cannot replace it", refusal);

    // a short name, so that any name the target has fits beside it
    SignalsHeld held;
    file_ = createTemporary(folderOf(target_), temporary_, reason);
    if (file_ < 0) return fail("cannot create a file in its folder", reason);
    publishTemporary(temporary_.c_str());
    if (int told = temporaryNamesTold.load(); told >= 0) {
        // ended by a NUL, which no path holds; a name not told is only a file not cleaned up
        writeEveryByte(told, temporary_.c_str(), temporary_.size() + 1);
    }
    replacesFile_ = exists;
    return takeOwnerAndMode(file_, exists ? &existing : nullptr) || fail("cannot give the new file its permissions");
}

bool OutputFile::write(const uint8_t *bytes, size_t size)
{
    return (awaitBackground() && writeAll(file_, reinterpret_cast<const char *>(bytes), size)) ||
           fail("cannot write it");
}

bool OutputFile::writeBuffer(std::vector<uint8_t> &buffer, size_t size, uint64_t remaining)
{
    if (!background_) {
        bool large = remaining >= kBackgroundFrom;
        if (large && !temporary_.empty()) reserveBlocks(file_, size + remaining);
        // the first piece is written here, so a file that takes nothing fails before a thread starts
        if (!write(buffer.data(), size)) return false;
        if (large) {
            auto writes = std::make_unique<BackgroundWrites>();
            SignalsHeld held;  // which the thread takes as its own
            try {
                writes->thread =
                    std::thread([background = writes.get(), file = file_] { background->writeEach(file); });
                background_ = std::move(writes);
            } catch (const std::system_error &) {
                // no thread to be had: the writes stay on this one
            }
        }
        return true;
    }
    if (!awaitBackground()) return fail("cannot write it");
    {
        std::lock_guard<std::mutex> lock(background_->mutex);
        std::swap(background_->buffer, buffer);
        background_->size = size;
        background_->full = true;
    }
    background_->changed.notify_all();
    buffer.resize(background_->buffer.size());  // the first exchange gives back an empty one
    return true;
}

// Waits until the background thread has written what it was given; false, with the reason in
// errno, when a write there failed.
bool OutputFile::awaitBackground()
{
    if (!background_) return true;
    int failure;
    {
        std::unique_lock<std::mutex> lock(background_->mutex);
        background_->changed.wait(lock, [this] { return !background_->full; });
        failure = background_->failure;
    }
    if (failure != 0) errno = failure;
    return failure == 0;
}

// Ends the background thread once it has written everything; false as awaitBackground.
bool OutputFile::endBackground()
{
    if (!background_) return true;
    bool written = awaitBackground();
    {
        std::lock_guard<std::mutex> lock(background_->mutex);
        background_->ended = true;
    }
    background_->changed.notify_all();
    background_->thread.join();
    background_.reset();
    return written;
}

bool OutputFile::commit()
{
    if (!endBackground()) return fail("cannot write it");
    // a file that was there gives way only to one that is on the disk, lest a power cut after the
    // rename take both; a new file puts nothing at stake and is left to the system's writeback, as
    // a copy would be. A device or a FIFO has nothing to flush and takes no rename.
    bool replacing = !temporary_.empty();
    if (replacesFile_ && !flushToDisk(file_)) return fail("cannot write it");
    int file = file_;
    file_ = -1;
    if (close(file) != 0) return fail("cannot write it");
    if (!replacing) return true;

    // only a complete file takes the target's place
    SignalsHeld held;
    std::string reason;
    if (!replaceFile(temporary_, target_, reason)) return fail("cannot put the written file in place", reason);
    withdrawTemporary(temporary_.c_str());
    temporary_.clear();
    return true;
}

bool OutputFile::fail(const char *what)
{
    return fail(what, std::strerror(errno));
}

bool OutputFile::fail(const char *what, const std::string &reason)
{
    error_->what = std::string(what) + ": " + reason;
    return false;
}

void OutputFile::discardTemporary()
{
    if (temporary_.empty()) return;
    SignalsHeld held;
    removeFile(temporary_);
    withdrawTemporary(temporary_.c_str());
    temporary_.clear();
}

#ifdef _WIN32
BOOL WINAPI removeOutputTemporaryAndEnd(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    for (std::atomic<const char *> &slot : pendingTemporaries)
        if (const char *temporary = slot.load()) removeFile(temporary);
    // the status Windows gives a program that Ctrl+C ends
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}
#endif

void removeOutputTemporaryOnSignals()
{
#ifdef _WIN32
    SetConsoleCtrlHandler(removeOutputTemporaryAndEnd, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = removeTemporaryAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kGuardedSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kGuardedSignals) {
        struct sigaction previous;
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
#endif
}

void setSignalCleanup(void (*cleanup)())
{
    signalCleanup.store(cleanup);
}

void tellTemporaryNamesTo(int descriptor)
{
    temporaryNamesTold.store(descriptor);
}

bool writeWholeFile(const std::string &path, std::span<const uint8_t> bytes, OutputError &error)
{
    OutputFile file;
    return file.open(path, error) && file.write(bytes.data(), bytes.size()) && file.commit();
}

}  // namespace modeller
