#include "windows_arguments.h"

#ifdef _WIN32

#include <shellapi.h>
#include <windows.h>

namespace cli {

namespace {

std::string convert(UINT codePage, DWORD flags, const std::wstring &text, BOOL *lossy)
{
    int wide = static_cast<int>(text.size());
    int length = WideCharToMultiByte(codePage, flags, text.data(), wide, nullptr, 0, nullptr, lossy);
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), wide, out.data(), length, nullptr, lossy);
    return out;
}

}  // namespace

std::string narrowArgument(const std::wstring &argument)
{
    BOOL lossy = FALSE;
    std::string system = convert(CP_ACP, WC_NO_BEST_FIT_CHARS, argument, &lossy);
    return lossy ? convert(CP_UTF8, 0, argument, nullptr) : system;
}

std::vector<std::string> programArguments()
{
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i)
        args.push_back(narrowArgument(wide[i]));
    if (wide) LocalFree(wide);
    return args;
}

}  // namespace cli

#endif
