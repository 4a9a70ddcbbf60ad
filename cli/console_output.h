// The program's text on a Windows console: UTF-8 inside, handed to the console as UTF-16 through
// its wide call, so that any language shows whatever the console's code page. To a file or a pipe
// the text stays UTF-8 bytes, with LF line ends, as on Linux.
#pragma once

#include <functional>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace cli {

// A stream's buffer that hands on its UTF-8 text in whole characters: a character split across two
// writes waits for its end. Flushed at every flush of its stream.
class WholeCharacterBuffer : public std::streambuf {
public:
    using Sink = std::function<bool(std::string_view text)>;
    explicit WholeCharacterBuffer(Sink sink) : sink_(std::move(sink)) {}

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char *text, std::streamsize size) override;
    int sync() override;

private:
    bool handOn();

    Sink sink_;
    std::string pending_;
};

#ifdef _WIN32
// Makes standard output and standard error binary (LF as it is), and sends each that is a console
// through the console's wide call; stays so until the object goes, which flushes both first.
class ConsoleStreams {
public:
    ConsoleStreams();
    ~ConsoleStreams();
    ConsoleStreams(const ConsoleStreams &) = delete;
    ConsoleStreams &operator=(const ConsoleStreams &) = delete;

private:
    struct Stream;
    std::unique_ptr<Stream> streams_[2];
};
#endif

}  // namespace cli
