// The progress line of a run on a terminal: once the run has taken longer than a short delay, one
// line on standard error, rewritten in place, says what is being done (reading, each step,
// writing). With -v every phase leaves a line with its time instead, on a terminal or not.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace cli {

class Progress {
public:
    // line: the terminal for the rewritten line, or null for none; timed: where -v puts its lines,
    // or null. The delay counts from now.
    Progress(std::ostream *line, std::ostream *timed, std::chrono::milliseconds delay);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // A new phase begins; the one before it ends, and -v tells its time.
    void phase(const std::string &text);
    // The last phase ends and the line leaves the terminal, before the report is printed.
    void finish();

    // Takes the line off the terminal while a panel is asked there, and puts it back afterwards.
    void suspend();
    void resume();

private:
    // with the mutex held
    void endPhase();
    void draw();
    void erase();

    std::ostream *line_;
    std::ostream *timed_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::steady_clock::time_point phaseStart_;
    std::string current_;    // as shown
    size_t drawnWidth_ = 0;  // how much of the line is on the terminal
    bool due_ = false;       // the delay has passed: the line is shown
    bool suspended_ = false;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread waiter_;  // shows the line when one phase alone outlasts the delay
};

}  // namespace cli
