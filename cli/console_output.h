// The program's text on a Windows console: UTF-8 inside, handed to the console as UTF-16 through
// its wide call, so that any language shows whatever the console's code page. To a file or a pipe
// the text stays UTF-8 bytes, with LF line ends, as on Linux, unless the user asks for the code
// page that cmd's `type` and `more` show.
#pragma once

#include <functional>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace cli {

// What text bound for a file or a pipe is written in: UTF-8 with LF, or on Windows the console's
// (OEM) or the system's (ANSI) code page with CRLF, for the programs there that read nothing else.
enum class OutputEncoding { Utf8, Oem, Ansi };

// The encoding named utf-8, oem or ansi (as --output-encoding takes them); false for another name.
bool outputEncodingNamed(std::string_view name, OutputEncoding &encoding);

// The text with each LF made CRLF.
std::string withCrLf(std::string_view text);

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
// The UTF-8 text in the code page, with CRLF line ends; a character the code page lacks is its
// default character.
std::string inCodePage(std::string_view text, unsigned codePage);

// Makes standard output and standard error binary (LF as it is), and sends each that is a console
// through the console's wide call; stays so until the object goes, which flushes both first.
class ConsoleStreams {
public:
    ConsoleStreams();
    ~ConsoleStreams();
    ConsoleStreams(const ConsoleStreams &) = delete;
    ConsoleStreams &operator=(const ConsoleStreams &) = delete;

    // What each stream that is no console writes from now on; a console is left as it is.
    void encodeRedirected(OutputEncoding out, OutputEncoding err);

private:
    struct Stream;
    void restore(int stream);
    std::unique_ptr<Stream> streams_[2];
    bool console_[2] = {false, false};
};
#endif

}  // namespace cli
