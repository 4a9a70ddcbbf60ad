#include "modeller/fileformat/object_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "modeller/files/file_system.h"

namespace modeller {

namespace {

bool systemError(ObjectFileError &error, const char *what, int code)
{
    return fail(error, ObjectFileStatus::IoError, 0, std::string(what) + ": " + std::strerror(code));
}

bool shrankError(ObjectFileError &error)
{
    return fail(error, ObjectFileStatus::IoError, 0, "cannot read the file: it shrank while being read");
}

#ifdef _WIN32
// the 64-bit form, so that a file past 2 GiB tells its size
using FileStatus = struct _stat64;
int statusOf(int file, FileStatus &status)
{
    return _fstat64(file, &status);
}
int64_t readSome(int file, uint8_t *to, size_t size)
{
    return _read(file, to, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
}
int64_t positionOf(int file)
{
    return _lseeki64(file, 0, SEEK_CUR);
}
#else
using FileStatus = struct stat;
int statusOf(int file, FileStatus &status)
{
    return fstat(file, &status);
}
int64_t readSome(int file, uint8_t *to, size_t size)
{
    return ::read(file, to, std::min<size_t>(size, size_t(1) << 30));
}
int64_t positionOf(int file)
{
    return lseek(file, 0, SEEK_CUR);
}
#endif

// Reads until `size` bytes are in or the input ends; the count read, or -1 with errno set.
int64_t readFully(int file, uint8_t *to, size_t size)
{
    size_t done = 0;
    while (done < size) {
        int64_t count = readSome(file, to + done, size - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return -1;
        if (count == 0) break;
        done += static_cast<size_t>(count);
    }
    return static_cast<int64_t>(done);
}

#ifndef _WIN32

// The mappings being read, for the handler of SIGBUS, which is what a read of a mapped page past
// the end of a file that shrank meets: each slot published while its mapping exists, read there
// with lock-free loads only.
struct WatchedMapping {
    std::atomic<uintptr_t> start{0};
    std::atomic<size_t> size{0};
    std::atomic<bool> shrank{false};
};
WatchedMapping watchedMappings[16];
struct sigaction busErrorBefore;

// Async-signal-safe: a fault inside a watched mapping gets zeros in place of the file's pages from
// there to the mapping's end (by the system call itself, past any library's wrapper), the mapping
// is marked as shrunk, and the read goes on; any other bus error is handled as it was before.
extern "C" void mappedFileShrank(int signal, siginfo_t *info, void *)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (WatchedMapping &mapping : watchedMappings) {
        const uintptr_t start = mapping.start.load();
        const size_t size = mapping.size.load();
        if (start == 0 || at < start || at - start >= size) continue;
        const uintptr_t page = at & ~uintptr_t(sysconf(_SC_PAGESIZE) - 1);
        if (syscall(SYS_mmap, page, start + size - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
            -1)
            break;
        mapping.shrank.store(true);
        return;
    }
    // the handling there was before takes the signal, sent or met again at the same instruction
    sigaction(SIGBUS, &busErrorBefore, nullptr);
    raise(signal);
}

// Publishes a mapping for the handler, which is installed on the first; -1 when every slot is
// taken, and then a shrinking file ends the program as it would have.
int watchMapping(const void *data, size_t size)
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action = {};
        action.sa_sigaction = mappedFileShrank;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &busErrorBefore);
    });
    for (int slot = 0; slot < int(std::size(watchedMappings)); ++slot) {
        WatchedMapping &mapping = watchedMappings[slot];
        uintptr_t free = 0;
        if (!mapping.start.compare_exchange_strong(free, ~uintptr_t(0))) continue;
        mapping.shrank.store(false);
        mapping.size.store(size);
        mapping.start.store(reinterpret_cast<uintptr_t>(data));
        return slot;
    }
    return -1;
}

#endif

struct ClosedOnExit {
    int file;
    ~ClosedOnExit()
    {
        if (file >= 0) close(file);
    }
};

}  // namespace

ObjectInput::~ObjectInput()
{
#ifndef _WIN32
    if (watched_ >= 0) watchedMappings[watched_].start.store(0);
    if (mapped_) munmap(const_cast<uint8_t *>(data_), size_);
#endif
}

bool ObjectInput::shrank() const
{
#ifndef _WIN32
    return watched_ >= 0 && watchedMappings[watched_].shrank.load();
#else
    return false;
#endif
}

void ObjectInput::consumed(uint64_t offset)
{
#ifndef _WIN32
    constexpr size_t kStep = size_t(8) << 20;  // few calls, each on whole pages
    if (!mapped_ || offset < released_ + kStep) return;
    size_t upTo = static_cast<size_t>(offset) / kStep * kStep;
    madvise(const_cast<uint8_t *>(data_) + released_, upTo - released_, MADV_DONTNEED);
    released_ = upTo;
#else
    (void)offset;
#endif
}

void ObjectInput::consumedPart(uint64_t from, uint64_t to) const
{
#ifndef _WIN32
    static const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    uint64_t start = (from + page - 1) / page * page, end = std::min<uint64_t>(to, size_) / page * page;
    if (mapped_ && end > start) madvise(const_cast<uint8_t *>(data_) + start, end - start, MADV_DONTNEED);
#else
    (void)from;
    (void)to;
#endif
}

bool ObjectInput::stayedWhole(ObjectFileError &error) const
{
    return !shrank() || shrankError(error);
}

bool ObjectInput::open(const std::string &path, std::span<const ObjectFormat> formats, ObjectFileError &error)
{
    std::string reason;
    ClosedOnExit file{openForReading(path, reason)};
    if (file.file < 0) return fail(error, ObjectFileStatus::IoError, 0, "cannot open the file: " + reason);
    return read(file.file, formats, error);
}

bool ObjectInput::read(int file, std::span<const ObjectFormat> formats, ObjectFileError &error)
{
    FileStatus status;
    if (statusOf(file, status) != 0) return systemError(error, "cannot read the file", errno);
    if (S_ISDIR(status.st_mode)) return systemError(error, "cannot open the file", EISDIR);
    // a file handed over part read (standard input after another reader) is read as a stream from
    // where it stands
    bool wholeFile = S_ISREG(status.st_mode) && positionOf(file) == 0;

    uint8_t header[kStartBytes];
    int64_t got = readFully(file, header, sizeof header);
    if (got < 0) return systemError(error, "cannot read the file", errno);
    std::span<const uint8_t> start(header, static_cast<size_t>(got));
    format_ = &formatToRead(formats, start);
    if (!wholeFile) return readStream(file, start, error);

    // a file's length is known: everything about its size is checked before the rest is read
    uint64_t length = static_cast<uint64_t>(status.st_size);
    if (!format_->checkStart(start, length, error)) return false;
    size_ = static_cast<size_t>(length);
#ifndef _WIN32
    void *map = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file, 0);
    if (map != MAP_FAILED) {
        madvise(map, size_, MADV_SEQUENTIAL);
        data_ = static_cast<const uint8_t *>(map);
        mapped_ = true;
        watched_ = watchMapping(map, size_);
        return true;
    }
#endif
    read_.resize(size_);
    std::memcpy(read_.data(), start.data(), start.size());
    int64_t rest = readFully(file, read_.data() + start.size(), size_ - start.size());
    if (rest < 0) return systemError(error, "cannot read the file", errno);
    if (static_cast<size_t>(rest) != size_ - start.size()) return shrankError(error);
    data_ = read_.data();
    return true;
}

// A pipe, a device or the rest of a file: the length the start declares bounds the read, and the
// buffer grows with what arrives.
bool ObjectInput::readStream(int file, std::span<const uint8_t> start, ObjectFileError &error)
{
    if (start.size() < kStartBytes) return format_->checkStart(start, start.size(), error);
    const uint64_t end = format_->declaredLength(start);
    if (!format_->checkStart(start, end, error)) return false;
    read_.assign(start.begin(), start.end());
    while (read_.size() <= end) {
        size_t before = read_.size();
        size_t step = static_cast<size_t>(std::min<uint64_t>(end + 1 - before, std::max<size_t>(before, 1 << 16)));
        read_.resize(before + step);
        int64_t count = readFully(file, read_.data() + before, step);
        if (count < 0) return systemError(error, "cannot read the file", errno);
        read_.resize(before + static_cast<size_t>(count));
        if (static_cast<size_t>(count) < step) break;
    }
    // one byte past the end tells that more follows
    if (read_.size() > end) return fail(error, ObjectFileStatus::Corrupt, end, format_->bytesPastDeclaredLength);
    if (!format_->checkStart(start, read_.size(), error)) return false;
    data_ = read_.data();
    size_ = read_.size();
    return true;
}

}  // namespace modeller
