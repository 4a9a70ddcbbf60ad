/*
 * Keeps one rewritable status line and optional per-phase timings, shared between the caller's
 * thread and a waiting thread under one mutex. Whichever thread first finds the deadline passed
 * sets due_, and from then on each new phase redraws the line unless suspended. Without a line
 * stream no thread starts and due_ stays false, so draw() is never reached with a null stream.
 */
#include "progress.h"

#include <algorithm>
#include <cstdio>

#include "engine/display_text.h"

namespace cli {

namespace {

// Longer lines would wrap, and a wrapped line cannot be rewritten in place.
constexpr size_t kWidth = 78;

std::string fitted(std::string text)
{
    if (text.size() <= kWidth) return text;
    size_t end = kWidth - 3;
    // A cut at 75 that lands on a UTF-8 continuation byte moves back to that character's first
    // byte, dropping it whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;  // not inside a character
    return text.substr(0, end) + "...";
}

}  // namespace

Progress::Progress(std::ostream *line, std::ostream *timed, std::chrono::milliseconds delay)
    : line_(line), timed_(timed), deadline_(std::chrono::steady_clock::now() + delay)
{
    if (!line_) return;
    waiter_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_until(lock, deadline_, [this] { return stopping_; }) || due_) return;  // or drawn already
        due_ = true;
        if (!suspended_ && !current_.empty()) draw();
    });
}

Progress::~Progress()
{
    finish();
}

void Progress::phase(const std::string &text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    endPhase();
    current_ = "tessivane: " + engine::displayText(text);
    phaseStart_ = std::chrono::steady_clock::now();
    if (line_ && phaseStart_ >= deadline_) due_ = true;
    if (due_ && !suspended_) draw();
}

void Progress::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        endPhase();
        // Emptied so that a second call, as from the destructor, prints no time again.
        current_.clear();
        erase();
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined after the mutex is released, because the waiter must retake it to leave its wait.
    if (waiter_.joinable()) waiter_.join();
}

void Progress::suspend()
{
    std::lock_guard<std::mutex> lock(mutex_);
    erase();
    suspended_ = true;
}

void Progress::resume()
{
    std::lock_guard<std::mutex> lock(mutex_);
    suspended_ = false;
    if (due_ && !current_.empty()) draw();
}

void Progress::endPhase()
{
    if (!timed_ || current_.empty()) return;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - phaseStart_).count();
    char time[32];
    std::snprintf(time, sizeof time, ": %.3f s\n", seconds);
    // Both streams may be the same terminal, so the line is cleared before the timing is printed.
    erase();
    *timed_ << current_ << time << std::flush;
}

void Progress::draw()
{
    std::string text = fitted(current_);
    size_t width = text.size();
    // Going from 40 bytes to 25 adds 15 spaces to cover the old tail; drawnWidth_ stays 40.
    if (width < drawnWidth_) text.append(drawnWidth_ - width, ' ');
    *line_ << '\r' << text << std::flush;
    drawnWidth_ = std::max(width, drawnWidth_);
}

void Progress::erase()
{
    if (!line_ || drawnWidth_ == 0) return;
    *line_ << '\r' << std::string(drawnWidth_, ' ') << '\r' << std::flush;
    drawnWidth_ = 0;
}

}  // namespace cli
