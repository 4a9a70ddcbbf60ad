/*
 * Gives each test a host of its own and a freshly loaded module, whose allocations go to the fault
 * injector if the module lets an allocator be installed. The module and program paths must be set
 * before they are used. forEachFault keeps the module loaded but renews the host for each attempt,
 * moving the fault one step later until a run ends without meeting it.
 */
#include "support/module_test.h"

namespace support {

namespace {

std::string &pathSetting()
{
    static std::string path;
    return path;
}

std::string &programFolder()
{
    static std::string folder;
    return folder;
}

}  // namespace

void setModulePath(std::string path)
{
    pathSetting() = std::move(path);
}

const std::string &modulePath()
{
    return pathSetting();
}

void setProgramPath(const std::string &path)
{
    size_t slash = path.find_last_of("/\\");
    // Either kind of slash ends the folder; a bare program name gives the current folder.
    programFolder() = slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string fixturePath(const std::string &file)
{
    return programFolder() + "/" + file;
}

ModuleTest::ModuleTest(modeller::HandleOrder order) : order_(order) {}

void ModuleTest::SetUp()
{
    host = std::make_unique<modeller::Host>(order_);
    loadModule();
}

void ModuleTest::TearDown()
{
    // The module goes first, so that its shutdown runs while the host still exists.
    unloadModule();
    host.reset();
}

void ModuleTest::loadModule()
{
    std::string error;
    module = modeller::ModuleLibrary::load(modulePath(), error);
    ASSERT_TRUE(module) << error;
    auto *install = reinterpret_cast<InstallTestAllocatorFunc *>(module->symbol(TEST_ALLOCATOR_SYMBOL));
    // Without the install function nothing is counted, so the leak check at unload and the fault
    // loop are both left out.
    counted_ = install != nullptr;
    if (install) install(faults.allocator());
}

void ModuleTest::expectEditAbandonedAtFault(int result) const
{
    // A failed allocation is expected to show an error message and return 0, a host refusal to
    // return 2 with no message.
    if (faults.firedAt() == "allocation") {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(messageTexts(*host), std::vector<std::string>{"error: err"});
        EXPECT_EQ(doneDetail(), "4, 0");
    } else {
        EXPECT_EQ(result, 2);
        EXPECT_TRUE(host->messages.empty());
    }
}

void ModuleTest::unloadModule()
{
    // unloading runs the module's shutdown, which must leave nothing behind
    module.reset();
    if (counted_) {
        EXPECT_EQ(faults.liveBlocks(), 0u) << "module blocks still allocated after unload";
    }
}

void ModuleTest::reloadModule()
{
    unloadModule();
    loadModule();
}

int ModuleTest::run(std::string_view command, std::string_view argument)
{
    return host->run(*module, command, argument);
}

std::string ModuleTest::detailOf(std::string_view call) const
{
    size_t at = host->find(call);
    return at == modeller::Host::npos ? "none" : host->journal[at].detail;
}

void ModuleTest::resetHost()
{
    host = std::make_unique<modeller::Host>(order_);
}

void ModuleTest::forEachFault(const std::function<void(int64_t n)> &attempt, bool hostRefusals)
{
    if (!counted_) GTEST_SKIP() << "the shipped module has no fault points";
    for (int64_t n = 0; n < 100000; ++n) {
        resetHost();
        if (hostRefusals) host->faults.refuse = [this](std::string_view what) { return faults.refuse(what); };
        // Blocks the module keeps between commands are no leak, so the count is compared with this
        // one and not with zero.
        size_t liveBefore = faults.liveBlocks();
        faults.failAfter(n);
        attempt(n);
        // Read before the injector is disarmed, which resets it.
        bool fired = faults.fired();
        faults.failAfter(-1);
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(faults.liveBlocks(), liveBefore) << "blocks leaked with fault " << n << " at " << faults.firedAt();
        // With three fault points, n = 0, 1 and 2 each fire, and n = 3 runs through and ends the
        // loop.
        if (!fired) return;
    }
    ADD_FAILURE() << "fault loop did not end";
}

std::vector<std::string> messageTexts(const modeller::Host &host)
{
    std::vector<std::string> texts;
    for (const modeller::Message &message : host.messages) {
        std::string text = std::string(modeller::messageKindName(message.kind)) + ": " + message.line1;
        if (message.line2) text += " / " + *message.line2;
        texts.push_back(text);
    }
    return texts;
}

}  // namespace support
