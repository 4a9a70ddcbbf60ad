// The shared fixture of the command tests: a fresh headless modeller and the module loaded into
// it as a real shared library. When the module is the counted test build, the fixture installs
// the fault injector as its allocator and checks at the end that nothing it allocated is live.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modeller/hosting/host.h"
#include "modeller/loader/module_loader.h"
#include "support/fault_injector.h"
#include "support/scene_builder.h"

namespace support {

void setModulePath(std::string path);
const std::string &modulePath();
// The folder of the test program, where the test fixtures' libraries are built.
void setProgramPath(const std::string &path);
std::string fixturePath(const std::string &file);

class ModuleTest : public testing::Test {
protected:
    explicit ModuleTest(modeller::HandleOrder order = modeller::HandleOrder::Storage);
    void SetUp() override;
    void TearDown() override;

    // Runs a command through the loaded module.
    int run(std::string_view command, std::string_view argument = {});

    // True when the module counts its allocations and can be made to fail.
    bool counted() const { return counted_; }

    // Runs `attempt` with the n-th fault point failing, for n = 0, 1, 2, ... until a run passes
    // without the fault firing. Each attempt gets a fresh host, builds its scene, runs and checks
    // the outcome (faults.fired() tells whether the fault was reached). Allocations and host refusals share the countdown. Skips the test
    // on the shipped module, which has no fault points.
    void forEachFault(const std::function<void(int64_t n)> &attempt, bool hostRefusals = false);

    // Resets the host to an empty scene, keeping the module loaded.
    void resetHost();

    // The journalled arguments of the first `call` the module made, or "none" when it made none;
    // doneDetail gives those of done: "0, 1" for a kept edit, "4, 0" for an abandoned one.
    std::string detailOf(std::string_view call) const;
    std::string doneDetail() const { return detailOf("done"); }

    // Checks what a command returned that met the fault with its edit open: out of memory it says
    // "err" once and abandons the edit, returning 0; refused by the host it returns 2, silent.
    void expectEditAbandonedAtFault(int result) const;

    // Unloads the module, checking that it left nothing allocated, and loads it afresh: whatever
    // the module kept goes with the old load.
    void reloadModule();

    std::unique_ptr<modeller::Host> host;
    std::unique_ptr<modeller::ModuleLibrary> module;
    FaultInjector faults;

private:
    void loadModule();
    void unloadModule();

    modeller::HandleOrder order_;
    bool counted_ = false;
};

// The same fixture with scrambled handles.
class ScrambledModuleTest : public ModuleTest {
protected:
    ScrambledModuleTest() : ModuleTest(modeller::HandleOrder::Scrambled) {}
};

// Messages as compact text, for comparing with expectations: "warning: need 2 or more".
std::vector<std::string> messageTexts(const modeller::Host &host);

}  // namespace support
