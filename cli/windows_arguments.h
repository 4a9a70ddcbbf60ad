// The program's arguments on Windows, where the C runtime hands them over in the system code page
// and maps what that code page lacks to look-alikes or '?'.
#pragma once

#ifdef _WIN32

#include <string>
#include <vector>

namespace cli {

// An argument in the system code page when it holds nothing that code page lacks, so that paths
// and names on a Japanese system are code page 932 bytes; otherwise in UTF-8, which still names a
// code page 932 text of a file (an --answer or a selector).
std::string narrowArgument(const std::wstring &argument);

// The wide argument for which narrowArgument gives these bytes: how the program hands its own
// arguments to a child process of itself.
std::wstring wideArgument(const std::string &argument);

// The arguments after the program's name, read from the wide command line.
std::vector<std::string> programArguments();

}  // namespace cli

#endif
