/*
 * Carries UTF-8 text to standard output and standard error, as UTF-16 for a Windows console or in
 * a chosen code page for a redirected stream. Text for a replaced stream gathers in a
 * WholeCharacterBuffer, which passes whole characters to its sink at a flush or once enough has
 * gathered. ConsoleStreams puts such buffers into std::cout and std::cerr, at construction or
 * through encodeRedirected, and keeps the former ones for restore to put back.
 */
#include "console_output.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <utility>

#include "modeller/files/file_system.h"
#endif

namespace cli {

namespace {

// How many bytes a console write takes at most before it is handed on unflushed.
constexpr size_t kHandOnAt = 8192;

// The length of text that ends on a whole UTF-8 character: a lead byte near the end whose
// sequence runs past it waits for the rest.
size_t wholeLength(std::string_view text)
{
    // Looks back at most three bytes, as a character has no more continuation bytes than that. In
    // a text ending in E3 81 the second byte back announces 3 bytes, more than the 2 there, so
    // both wait; once 82 follows, all three go.
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        unsigned char byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation: look further back
        size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

}  // namespace

bool outputEncodingNamed(std::string_view name, OutputEncoding &encoding)
{
    static const std::pair<std::string_view, OutputEncoding> kNames[] = {
        {"utf-8", OutputEncoding::Utf8}, {"oem", OutputEncoding::Oem}, {"ansi", OutputEncoding::Ansi}};
    for (const auto &[named, value] : kNames)
        if (name == named) return encoding = value, true;
    return false;
}

std::string withCrLf(std::string_view text)
{
    std::string lines;
    lines.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    return lines;
}

bool WholeCharacterBuffer::handOn()
{
    size_t whole = wholeLength(pending_);
    if (whole == 0) return true;
    bool written = sink_(std::string_view(pending_).substr(0, whole));
    // Taken out even when the sink failed, so that a broken stream neither piles up text nor sends
    // a piece twice.
    pending_.erase(0, whole);
    return written;
}

// No put area is ever set, so single characters arrive here and join the path of longer writes. An
// eof argument carries no character and is answered with success.
WholeCharacterBuffer::int_type WholeCharacterBuffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize WholeCharacterBuffer::xsputn(const char *text, std::streamsize size)
{
    pending_.append(text, static_cast<size_t>(size));
    if (pending_.size() >= kHandOnAt && !handOn()) return 0;
    return size;
}

int WholeCharacterBuffer::sync()
{
    return handOn() ? 0 : -1;
}

#ifdef _WIN32

struct ConsoleStreams::Stream {
    std::ostream &stream;
    std::streambuf *previous;
    WholeCharacterBuffer buffer;
};

namespace {

bool writeToConsole(HANDLE console, std::string_view text)
{
    std::wstring wide = modeller::wideText(std::string(text));
    for (size_t at = 0; at < wide.size();) {
        DWORD written = 0;
        DWORD size = static_cast<DWORD>(std::min<size_t>(wide.size() - at, 16384));
        // A call may take less than it was offered, so the position moves by what was written.
        // Zero written counts as failure, as the loop would otherwise never end.
        if (!WriteConsoleW(console, wide.data() + at, size, &written, nullptr) || written == 0) return false;
        at += written;
    }
    return true;
}

// Hands whole characters of text on to a file's or a pipe's buffer in the code page.
bool writeInCodePage(std::streambuf &file, std::string_view text, unsigned codePage)
{
    std::string bytes = inCodePage(text, codePage);
    return file.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size())) ==
               static_cast<std::streamsize>(bytes.size()) &&
           file.pubsync() == 0;
}

}  // namespace

std::string inCodePage(std::string_view text, unsigned codePage)
{
    std::wstring wide = modeller::wideText(std::string(text));
    // The first call only measures and the second fills a string of that size; a failed
    // measurement gives 0 and so an empty result.
    int size = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size, nullptr,
                        nullptr);
    return withCrLf(bytes);
}

ConsoleStreams::ConsoleStreams()
{
    struct Standard {
        FILE *file;
        DWORD handle;
        std::ostream &stream;
    };
    Standard standards[] = {{stdout, STD_OUTPUT_HANDLE, std::cout}, {stderr, STD_ERROR_HANDLE, std::cerr}};
    for (int i = 0; i < 2; ++i) {
        // LF stays LF on both streams; objects travel through standard output byte for byte
        _setmode(_fileno(standards[i].file), _O_BINARY);
        HANDLE handle = GetStdHandle(standards[i].handle);
        DWORD mode;
        if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) continue;
        std::ostream &stream = standards[i].stream;
        streams_[i].reset(new Stream{stream, stream.rdbuf(), WholeCharacterBuffer([handle](std::string_view text) {
                                         return writeToConsole(handle, text);
                                     })});
        stream.rdbuf(&streams_[i]->buffer);
        console_[i] = true;
    }
}

void ConsoleStreams::restore(int stream)
{
    if (!streams_[stream]) return;
    // Flushed while the buffer is still in place, since its text goes out through its sink; only
    // then can the former buffer return and this one be destroyed.
    streams_[stream]->stream.flush();
    streams_[stream]->stream.rdbuf(streams_[stream]->previous);
    streams_[stream].reset();
}

void ConsoleStreams::encodeRedirected(OutputEncoding out, OutputEncoding err)
{
    std::ostream *streams[] = {&std::cout, &std::cerr};
    OutputEncoding encodings[] = {out, err};
    for (int i = 0; i < 2; ++i) {
        if (console_[i]) continue;
        // Undoes an earlier call first, so that code page buffers never stack and rdbuf below
        // gives the stream's own buffer. A change from Oem to Utf8 thus ends with plain bytes
        // again.
        restore(i);
        if (encodings[i] == OutputEncoding::Utf8) continue;
        unsigned codePage = encodings[i] == OutputEncoding::Oem ? GetOEMCP() : GetACP();
        std::streambuf *file = streams[i]->rdbuf();
        streams_[i].reset(new Stream{*streams[i], file, WholeCharacterBuffer([file, codePage](std::string_view text) {
                                         return writeInCodePage(*file, text, codePage);
                                     })});
        streams[i]->rdbuf(&streams_[i]->buffer);
    }
}

ConsoleStreams::~ConsoleStreams()
{
    // std::cout and std::cerr outlive this object and must not keep pointing at buffers destroyed
    // with it.
    for (int i = 0; i < 2; ++i)
        restore(i);
}

#endif

}  // namespace cli
