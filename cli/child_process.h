// A child process of the program: started with its arguments, standard input from the null
// device and standard output and error caught in temporary files, so that several can run at
// once and their reports be printed in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace cli {

struct ChildOutput {
    int status = -1;  // the exit status; -1 when the child could not be started or did not exit
    std::string out;  // what it wrote to standard output
    std::string err;  // and to standard error, or why it could not be started
};

class ChildProcess {
public:
    // Starts program with args (without the program's name); a start that fails shows in wait().
    ChildProcess(const std::string &program, const std::vector<std::string> &args);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Waits for the child to end and hands over what it wrote; once only.
    ChildOutput wait();

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

}  // namespace cli
