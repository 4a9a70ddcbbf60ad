// A file being written by the program, so that writing it never loses what was there: a regular
// file (or none) is replaced only when the new one is complete, by a temporary file beside it that
// is renamed into place; a device or a FIFO is written to directly, as it cannot be replaced. A
// symlink is followed and the file it names is the one replaced, so the link stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "modeller/io/byte_sink.h"

namespace modeller {

// Why a file could not be written: which file, and what failed with the system's reason.
struct OutputError {
    std::string path;
    std::string what;  // "cannot write it: No space left on device"
    // "PATH: WHAT"
    std::string message() const { return path + ": " + what; }
};

class OutputFile : public ByteSink {
public:
    OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    // removes the temporary file unless it was committed
    ~OutputFile();

    // Opens path for writing. error is kept: a failure of open, write or commit is described there
    // with the system's reason.
    bool open(const std::string &path, OutputError &error);
    bool write(const uint8_t *data, size_t size) override;
    // A large output's buffers after the first are written by a thread of the file's while the
    // writer fills the next; a failure there is told by the next call or by commit.
    bool writeBuffer(std::vector<uint8_t> &buffer, size_t size, uint64_t remaining) override;
    // Puts the file in place of the target, flushed to the disk first when it replaces a file.
    bool commit();

private:
    struct BackgroundWrites;

    // what failed, with errno's reason or the one given
    bool fail(const char *what);
    bool fail(const char *what, const std::string &reason);
    bool awaitBackground();
    bool endBackground();
    void discardTemporary();

    OutputError *error_ = nullptr;
    std::string target_;     // the file replaced: path, or what its symlinks name
    std::string temporary_;  // empty when writing to the target directly
    bool replacesFile_ = false;
    int file_ = -1;
    std::unique_ptr<BackgroundWrites> background_;  // none until an output proves large
};

// Writes bytes to path as one OutputFile: other files the program writes go the same way.
bool writeWholeFile(const std::string &path, std::span<const uint8_t> bytes, OutputError &error);

// Makes every signal whose default action ends the program (SIGINT, SIGTERM, SIGHUP, SIGSEGV,
// SIGBUS, SIGABRT, SIGFPE, SIGUSR1, SIGUSR2, SIGALRM, ...) remove the temporary file of the output
// being written before it ends the program as it would have; a signal the program was started
// ignoring stays ignored.
// On Windows a console control handler does the same for Ctrl+C, Ctrl+Break and closing the
// console, and ends the program with the status Ctrl+C gives (STATUS_CONTROL_C_EXIT).
// Up to four outputs open at once are guarded: a run holds its object's output open while it
// writes a page.
void removeOutputTemporaryOnSignals();

// Has such a signal call cleanup (which must be async-signal-safe) before it removes the temporary
// files and ends the program: a batch stops its children there. Null for none.
void setSignalCleanup(void (*cleanup)());

// Writes the name of each temporary file to descriptor, each ended by a NUL, as soon as the file exists and
// before anything is written to it, so that the process that started this one can remove it if
// this one is killed without a chance to. -1 (the default) for none.
void tellTemporaryNamesTo(int descriptor);

#ifdef _WIN32
// That console control handler: on Ctrl+C, Ctrl+Break and closing the console it removes the
// temporary files and ends the program; false, leaving them to the next handler, for other events.
int __stdcall removeOutputTemporaryAndEnd(unsigned long event);
#endif

}  // namespace modeller
