#include "windows_arguments.h"

#ifdef _WIN32

#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>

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

std::wstring decode(UINT codePage, const std::string &text)
{
    int narrow = static_cast<int>(text.size());
    int length = MultiByteToWideChar(codePage, 0, text.data(), narrow, nullptr, 0);
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), narrow, out.data(), length);
    return out;
}

}  // namespace

std::string narrowArgument(const std::wstring &argument)
{
    BOOL lossy = FALSE;
    std::string system = convert(CP_ACP, WC_NO_BEST_FIT_CHARS, argument, &lossy);
    return lossy ? convert(CP_UTF8, 0, argument, nullptr) : system;
}

std::wstring wideArgument(const std::string &argument)
{
    std::wstring system = decode(CP_ACP, argument);
    return narrowArgument(system) == argument ? system : decode(CP_UTF8, argument);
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
