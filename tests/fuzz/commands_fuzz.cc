// libFuzzer target through the module's commands. The input's first bytes choose the host build,
// the handle order, the foreground layers, the selection mode and up to three commands, each with
// its argument, the selection it runs on and the answers its panels get; the rest is an LWO2
// file. What reads must stay sound after every command, each command must change what the host
// reports it changed and nothing else, and the edited scene must write, read back as the same
// scene and write the same bytes again.
//
// The module is the real shared library, loaded through the modeller's loader: --module=PATH, by
// default Tessivane.p beside this program. One load stays for the process, so that the library is
// never unmapped under the fuzzer; every input gets a load of its own on top of it, whose startup
// and shutdown leave no command's choice to the next input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_checks.h"
#include "modeller/formats/object_formats.h"
#include "modeller/hosting/host.h"
#include "modeller/loader/module_loader.h"

namespace {

using modeller::PanelAnswer;

// One command: which one, its argument, the selection before it, the answers queued for it.
struct CommandChoice {
    uint8_t command, argument, selection, answers[2];
};

// byte 0: bits 0-1 the number of commands, bits 2-3 the selection mode, bits 4-7 the foreground
// layers (layer i is in the foreground when bit i % 4 is set); bytes 1-2: the host build; byte 3:
// bit 0 scrambled handles, bit 1 the host's journal kept; then three commands of five bytes.
constexpr size_t kCommands = 3;
constexpr size_t kChoiceBytes = 4 + kCommands * sizeof(CommandChoice);
static_assert(sizeof(CommandChoice) == 5);

const char *const kArguments[] = {
    "",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "-1",
    "X",
    "Y",
    "Z",
    "x",
    "-Z",
    " 3",
    "3 ",
    "4abc",
    "99999999999999999999",
    "-2147483649",
    "\t",
    "Normals",
    "WGHT",
    "\xE3\x81\x82",
    "\xFF\xFE",
};
constexpr size_t kArgumentCount = sizeof kArguments / sizeof kArguments[0];

const char *const kAnswerTexts[] = {
    "",     " ",    "Smooth", "Normals", "Paint", "Edge Weight", "cancel", "#1", "x", "\xE3\x81\x82",
    "\xFF", "a\nb", "RGB ",   "WGHT",    "0",     "--",
};
constexpr uint16_t kKeys[] = {'d', '\r', 'x', 0};

std::string &modulePath()
{
    static std::string path;
    return path;
}

std::unique_ptr<modeller::ModuleLibrary> &pinnedModule()
{
    static std::unique_ptr<modeller::ModuleLibrary> module;
    return module;
}

std::string longText(size_t length)
{
    std::string text(length, 'n');
    for (size_t i = 0; i < length; i += 7)
        text[i] = static_cast<char>('A' + i % 26);
    return text;
}

// A text for a field: a map's name or a tag text of the object, when it has them, or a fixed one.
std::string answerText(const modeller::Object &object, uint32_t value)
{
    if (value < 8 && !object.vmaps.empty()) return object.vmaps[value % object.vmaps.size()].name;
    if (value < 16 && !object.texts.empty()) return object.texts[value % object.texts.size()];
    if (value == 31) return longText(1000);
    return kAnswerTexts[value % (sizeof kAnswerTexts / sizeof kAnswerTexts[0])];
}

void queueAnswer(modeller::Host &host, uint8_t choice)
{
    uint32_t value = choice >> 3;
    const modeller::Object &object = host.scene.object(host.currentObject);
    switch (choice & 7) {
    case 0: host.answers.push_back(PanelAnswer::withText(answerText(object, value))); break;
    case 1: host.answers.push_back(PanelAnswer::withIndex(static_cast<int>(value) - 1)); break;
    case 2: host.answers.push_back(PanelAnswer::untouched()); break;
    case 3: host.answers.push_back(PanelAnswer::cleared()); break;
    case 4: host.answers.push_back(PanelAnswer::noValue()); break;
    case 5: host.answers.push_back(PanelAnswer::cancel()); break;
    case 6: host.answers.push_back(PanelAnswer::key(kKeys[value % 4])); break;
    default: break;  // no answer: the panel finds none
    }
}

// bits 0-1: keep, clear, add to or replace the selection; bit 2 polygons, bit 3 points; bits 4-7:
// every element (0) or every (n + 1)-th, over the foreground layers in the host's order.
void select(modeller::Host &host, uint8_t choice)
{
    uint32_t action = choice & 3;
    if (action == 0) return;
    if (action != 2) host.scene.clearSelection();
    if (action == 1) return;
    uint32_t stride = (choice >> 4) + 1u;
    const modeller::Object &object = host.scene.object(host.currentObject);
    for (uint32_t layer : object.foregroundInHostOrder()) {
        const modeller::Layer &held = object.layers[layer];
        if (choice & 4)
            for (size_t i = 0; i < held.polygons.size(); i += stride)
                host.scene.polygon(held.polygons[i]).selected = true;
        if (choice & 8)
            for (size_t i = 0; i < held.points.size(); i += stride)
                host.scene.point(held.points[i]).selected = true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    std::string program = (*argv)[0];
    size_t slash = program.find_last_of("/\\");
    modulePath() = (slash == std::string::npos ? std::string(".") : program.substr(0, slash)) + "/Tessivane.p";
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "--module=", 9) == 0) modulePath() = (*argv)[i] + 9;
    std::string error;
    pinnedModule() = modeller::ModuleLibrary::load(modulePath(), error);
    if (!pinnedModule()) {
        std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kChoiceBytes) return 0;
    uint8_t setup = data[0], flags = data[3];
    CommandChoice commands[kCommands];
    std::memcpy(commands, data + 4, sizeof commands);

    modeller::Host host(flags & 1 ? modeller::HandleOrder::Scrambled : modeller::HandleOrder::Storage);
    host.journaling = (flags & 2) != 0;
    uint32_t object;
    modeller::ObjectFileError error;
    if (!modeller::readObject(host.scene, {data + kChoiceBytes, size - kChoiceBytes}, "fuzz.lwo", object, error))
        return 0;
    fuzz::requireSound(host.scene, object, "reading");

    // the host as the choices set it up
    host.currentObject = object;
    modeller::Object &target = host.scene.object(object);
    target.foreground.clear();
    for (uint32_t layer = 0; layer < target.layers.size(); ++layer)
        if (setup >> (4 + layer % 4) & 1) target.foreground.push_back(layer);
    host.selectionMode = (setup >> 2 & 3) % 3;
    host.setBuild((uint32_t(data[1]) << 8 | data[2]) & 0xFFF);

    std::string loadError;
    auto module = modeller::ModuleLibrary::load(modulePath(), loadError);
    if (!module) {
        std::fprintf(stderr, "cannot load the module: %s\n", loadError.c_str());
        std::abort();
    }
    for (size_t i = 0; i < (setup & 3u); ++i) {
        const CommandChoice &choice = commands[i];
        const modeller::ServerInfo &server = module->servers()[choice.command % module->servers().size()];
        select(host, choice.selection);
        host.answers.clear();
        for (uint8_t answer : choice.answers)
            queueAnswer(host, answer);
        host.clearRecords();
        std::string argument = choice.argument == 255 ? longText(4096) : kArguments[choice.argument % kArgumentCount];
        support::SceneSnapshot before = support::snapshot(host.scene, object);
        host.run(*module, server.name, argument);
        std::string stage = "after " + server.name;
        fuzz::requireSound(host.scene, object, stage.c_str());
        fuzz::requireReportedChanges(before, host, stage.c_str());
    }
    fuzz::requireStableRoundTrip(host.scene, object, {data + kChoiceBytes, size - kChoiceBytes});
    return 0;
}
