/*
 * Turns the Windows wide command line into UTF-8 arguments and explains a stray closing quote in
 * one of them. programArguments feeds the process's own line to argumentsOf; quotingTrap works on
 * an argument list already split.
 */
#include "windows_arguments.h"

#ifdef _WIN32

#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>

#include <algorithm>
#include <iterator>

#include "modeller/files/file_system.h"

namespace cli {

std::vector<std::string> argumentsOf(const std::wstring &commandLine)
{
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::string> args;
    // Starts at 1 to leave out the program's name; when the split fails, wide is null and the
    // result is empty.
    for (int i = 1; wide && i < count; ++i)
        args.push_back(modeller::utf8Text(wide[i]));
    // One call frees the pointers and their texts, which share a single block.
    if (wide) LocalFree(wide);
    return args;
}

std::vector<std::string> programArguments()
{
    return argumentsOf(GetCommandLineW());
}

std::string quotingTrap(const std::vector<std::string> &args)
{
    // answers, selectors and layer and map names name texts of the file, which may hold a quote
    static const std::string kNameOptions[] = {"--answer", "--select", "--deselect", "--layer", "--values"};
    // Stops at the first such argument. An option's value is let be only when the option stands
    // just before it as an argument of its own.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (i > 0 && std::find(std::begin(kNameOptions), std::end(kNameOptions), args[i - 1]) != std::end(kNameOptions))
            continue;
        if (arg.size() < 2 || arg.back() != '"') continue;
        std::string path = arg.substr(0, arg.size() - 1);
        return arg + " ends in a quote, which no Windows path holds: a quoted path that ends in a backslash (\"" +
               path + "\\\") keeps its closing quote; leave the last backslash off (\"" + path +
               "\") or double it (\"" + path + "\\\\\")";
    }
    return {};
}

}  // namespace cli

#endif
