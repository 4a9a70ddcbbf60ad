// A child process of the program: started with its arguments, standard input from the null
// device and standard output and error caught in temporary files, so that several can run at
// once and their reports be printed in order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct ChildOutput {
    int status = -1;           // the exit status; -1 when the child could not be started or did not exit
    int signal = 0;            // the signal that ended the child, or 0
    bool outOfMemory = false;  // the child could not be started for want of memory
    std::string err;           // what it wrote to standard error, or why it could not be started
    // a warning for each file the child told of as its temporary file that could not be shown to
    // be one, and so was kept: "tessivane: warning: kept NAME: WHY"
    std::string kept;
};

// Where a child's temporary files can be: beside the files it writes, made since the batch
// started (seconds since the epoch). A name it tells of anywhere else is never removed.
struct ChildWrites {
    std::vector<std::string> outputs;
    int64_t since = 0;
};

// Makes a signal that ends the program first end the children still running: each is continued,
// should it be stopped, and told to end (removing its own temporary files as it ends); what runs on
// after about a second is killed, and the temporary files it told of removed.
void stopChildrenOnSignals();

// In a child of a batch: tells the parent the name of each temporary file as it is made, for the
// parent to remove it if the child is killed before it can.
void tellParentOfTemporaries();

// How a child's end by a signal is told: "killed by signal 9 (Killed)", "crashed with signal 11
// (Segmentation fault)".
std::string signalEnding(int signal);

class ChildProcess {
public:
    // Starts program with args (without the program's name); a start that fails shows in wait().
    ChildProcess(const std::string &program, const std::vector<std::string> &args, const ChildWrites &writes);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Waits for the child to end and tells how it ended and what it wrote to standard error; once
    // only.
    ChildOutput wait();
    // The system's reason when the child could not be started for want of descriptors or
    // processes, which one child fewer at once may leave; else 0.
    int lackedResource() const;
    // Then hands what it wrote to standard output to piece, a piece at a time, in order: a report
    // can be far larger than anything else a batch holds.
    void readOut(const std::function<void(std::string_view)> &piece);

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

}  // namespace cli
