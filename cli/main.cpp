// The `tessivane` program: runs the module's commands on object files in the headless modeller.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "console_output.h"
#include "modeller/files/file_system.h"
#include "modeller/io/output_file.h"
#include "program.h"
#include "standard_streams.h"
#include "windows_arguments.h"

namespace {

// The path of the running program, or argv[0] where the system does not tell.
std::string programPath(const char *argv0)
{
    std::string path = modeller::programFile();
    return path.empty() ? argv0 : path;
}

// The module built beside the program, or where `cmake --install` puts it: lib/tessivane beside
// the program's bin folder. Written with the system's own separator, as the program's path is.
std::string defaultModule(const std::string &program)
{
    size_t slash = program.size();
    while (slash > 0 && !modeller::isPathSeparator(program[slash - 1]))
        --slash;
    std::string folder = slash == 0 ? std::string(".") + modeller::kPathSeparator : program.substr(0, slash);
    std::string beside = folder + "Tessivane.p", installed = folder + ".." + modeller::kPathSeparator + "lib" +
                                                            modeller::kPathSeparator + "tessivane" +
                                                            modeller::kPathSeparator + "Tessivane.p";
    // asked of the file system only, without opening anything
    return !modeller::pathExists(beside) && modeller::pathExists(installed) ? installed : beside;
}

bool isTerminal(int stream)
{
#ifdef _WIN32
    // _isatty is also true for NUL; only a console answers for its mode
    DWORD mode;
    return GetConsoleMode(GetStdHandle(stream == 0 ? STD_INPUT_HANDLE : STD_ERROR_HANDLE), &mode) != 0;
#else
    return isatty(stream) == 1;
#endif
}

// TESSIVANE_PROGRESS_DELAY_MS sets how long a run goes before it shows its progress, so that the
// tests can see the line at once; half a second otherwise.
std::chrono::milliseconds progressDelay()
{
    const char *given = std::getenv("TESSIVANE_PROGRESS_DELAY_MS");
    if (!given) return std::chrono::milliseconds(500);
    char *end = nullptr;
    long milliseconds = std::strtol(given, &end, 10);
    return std::chrono::milliseconds(end != given && *end == '\0' && milliseconds >= 0 ? milliseconds : 500);
}

}  // namespace

int main([[maybe_unused]] int argc, char **argv)  // Windows reads the wide command line
{
    cli::fillClosedStandardStreams();
#ifdef _WIN32
    // objects travel through standard input and output byte for byte; text to a console goes
    // through its wide call, and LF ends a line on both streams
    _setmode(_fileno(stdin), _O_BINARY);
    cli::ConsoleStreams console;
#endif
    modeller::removeOutputTemporaryOnSignals();
#ifndef _WIN32
    // a reader of standard output that goes away (| head) makes the write fail with EPIPE, told
    // as any other write error, instead of ending the program without a word
    std::signal(SIGPIPE, SIG_IGN);
    // an output past the file size limit (ulimit -f) makes the write fail with EFBIG, told with the
    // reason and with the temporary file removed, instead of ending the program on SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef _WIN32
    std::vector<std::string> args = cli::programArguments();
#else
    std::vector<std::string> args(argv + 1, argv + argc);
#endif
    std::string program = programPath(argv[0]);
    cli::ProgramIo io{std::cout,     std::cerr,       std::cin, isTerminal(0), defaultModule(program),
                      isTerminal(2), progressDelay(), 0,        program,       0};
    const char *encoding = std::getenv("TESSIVANE_OUTPUT_ENCODING");
    io.outputEncodingName = encoding ? encoding : "";
#ifdef _WIN32
    io.encodeText = [&console](cli::OutputEncoding out, cli::OutputEncoding err) {
        console.encodeRedirected(out, err);
    };
#endif
    return cli::runProgram(args, io);
}
