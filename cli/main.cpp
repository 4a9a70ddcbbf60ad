// The `tessivane` program: runs the module's commands on object files in the headless modeller.
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <climits>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "modeller/output_file.h"
#include "program.h"

namespace {

// The path of the running program, or argv[0] where the system does not tell.
std::string programPath(const char *argv0)
{
#ifdef _WIN32
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) return std::string(path, length);
#else
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) return std::string(path, static_cast<size_t>(length));
#endif
    return argv0;
}

// The module built beside the program.
std::string moduleBesideProgram(const char *argv0)
{
    std::string program = programPath(argv0);
    size_t slash = program.find_last_of("/\\");
    return (slash == std::string::npos ? std::string(".") : program.substr(0, slash)) + "/Tessivane.p";
}

bool inputIsTerminal()
{
#ifdef _WIN32
    // _isatty is also true for NUL; only a console answers for its mode
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDIN_FILENO) == 1;
#endif
}

}  // namespace

int main(int argc, char **argv)
{
    modeller::removeOutputTemporaryOnSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    cli::ProgramIo io{std::cout, std::cerr, std::cin, inputIsTerminal(), moduleBesideProgram(argv[0])};
    return cli::runProgram(args, io);
}
