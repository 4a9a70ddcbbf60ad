// The program's arguments on Windows, where the C runtime hands them over in the system code page
// and maps what that code page lacks to look-alikes or '?': read from the wide command line instead,
// and carried as UTF-8 like every other text of the program.
#pragma once

#ifdef _WIN32

#include <string>
#include <vector>

namespace cli {

// The arguments of a command line after the program's name, split as the C runtime splits it, in UTF-8.
std::vector<std::string> argumentsOf(const std::wstring &commandLine);

// The arguments after the program's name, from the process's own command line.
std::vector<std::string> programArguments();

// What to do about an argument that ends in a quote, which no Windows path holds: the command line
// reads \" as a quote kept in the argument, so the quoted folder "出力 9\" arrives as 出力 9". Empty
// when no argument does; the values of --answer, --select and the like, names rather than paths,
// are let be.
std::string quotingTrap(const std::vector<std::string> &args);

}  // namespace cli

#endif
