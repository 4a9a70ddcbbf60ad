// The operating system's entry point. The runtime has set itself up before this is called; the
// module keeps nothing per process or per thread, so every attach and detach simply succeeds.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
