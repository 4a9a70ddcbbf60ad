// What the module releases at unload. A command that keeps something from one activation to the
// next registers its release when it first stores it, and the descriptor's shutdown runs the
// releases, so the frame names no command. The list is a fixed array, constant-initialised: the
// module still runs no code at load time and takes no memory for it.
#pragma once

namespace tessivane {

using ShutdownHook = void (*)();

// Adds the hook to the list, once however often it is registered; false when the list is full.
bool registerShutdownHook(ShutdownHook hook);

// Runs every hook, the last registered first, and empties the list. Called by the host's thread
// at unload, after every command has returned.
void runShutdownHooks();

}  // namespace tessivane
