/*
 * Splits a wide command line and converts each argument after the program's name to UTF-8, giving
 * an empty list when the split fails.
 */
#include "windows_arguments.h"

#ifdef _WIN32

#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>

#include "modeller/files/file_system.h"

namespace cli {

std::vector<std::string> argumentsOf(const std::wstring &commandLine)
{
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i)
        args.push_back(modeller::utf8Text(wide[i]));
    // One LocalFree releases the array and its strings together.
    if (wide) LocalFree(wide);
    return args;
}

std::vector<std::string> programArguments()
{
    return argumentsOf(GetCommandLineW());
}

}  // namespace cli

#endif
