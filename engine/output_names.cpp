#include "output_names.h"

#include <cstdint>
#include <filesystem>
#include <map>

#include "display_text.h"
#include "modeller/files/file_identity.h"
#include "modeller/files/file_system.h"
#include "modeller/io/file_text.h"

namespace engine {

namespace {

std::string fileName(const std::string &path)
{
    size_t start = path.size();
    while (start > 0 && !modeller::isPathSeparator(path[start - 1]))
        --start;
    return path.substr(start);
}

uint32_t lowerCase(uint32_t code)
{
    bool upper = (code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7) ||
                 (code >= 0x391 && code <= 0x3AB && code != 0x3A2) || (code >= 0x410 && code <= 0x42F) ||
                 (code >= 0xFF21 && code <= 0xFF3A);
    if (upper) return code + 0x20;
    if (code >= 0x400 && code <= 0x40F) return code + 0x50;  // Cyrillic Ѐ to Џ
    // Latin Extended-A: upper and lower case in pairs, upper first (İ and ı, and the odd run
    // from Ĺ to Ň and Ź to Ž, aside)
    if (code >= 0x100 && code <= 0x137 && code != 0x130 && code % 2 == 0) return code + 1;
    if (((code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E)) && code % 2 == 1) return code + 1;
    if (code >= 0x14A && code <= 0x177 && code % 2 == 0) return code + 1;
    return code;
}

// Paths as UTF-8 text both ways: a narrow path on Windows would be taken in the system's code page.
std::filesystem::path pathOf(const std::string &text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string textOf(const std::filesystem::path &path)
{
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The part of the full path from that lies under the full path base, in from's own spelling, their
// names compared as the file system compares them (drive letters and case folded on Windows);
// empty when from lies outside base.
std::filesystem::path partUnder(const std::filesystem::path &base, const std::filesystem::path &from)
{
    auto at = from.begin();
    for (const std::filesystem::path &name : base) {
        if (name.empty()) continue;  // after a final separator
        if (at == from.end() || modeller::comparedName(textOf(name)) != modeller::comparedName(textOf(*at))) return {};
        ++at;
    }
    if (at == from.end()) return ".";  // the base itself, as lexically_relative tells it
    std::filesystem::path part;
    for (; at != from.end(); ++at)
        part /= *at;
    return part;
}

}  // namespace

bool outputInFolder(const OutputNaming &naming, const std::string &input, std::string &output, std::string &error)
{
    std::string base, from, reason;
    if (!modeller::fullPath(naming.base.empty() ? "." : naming.base, base, reason) ||
        !modeller::fullPath(input, from, reason)) {
        error = "cannot tell where " + displayText(input) + " lies" + ": " + reason;
        return false;
    }
    std::filesystem::path relative = partUnder(pathOf(base), pathOf(from));
    if (relative.empty() || !relative.has_filename()) {
        error = displayText(input) + " lies outside " +
                (naming.base.empty() ? std::string("the current folder") : "--base " + displayText(naming.base)) +
                ", whose folders --out-dir keeps: give --base a folder that holds every input";
        return false;
    }
    const std::filesystem::path name = relative.filename();
    relative.replace_filename(pathOf(textOf(name.stem()) + naming.suffix + textOf(name.extension())));
    output = textOf(pathOf(naming.folder) / relative);
    return true;
}

bool makeOutputFolders(const std::vector<std::string> &outputs, std::string &error)
{
    for (const std::string &output : outputs) {
        std::string folder = textOf(pathOf(output).parent_path()), reason;
        if (folder.empty() || modeller::makeFolders(folder, reason)) continue;
        error = "cannot make the folder " + displayText(folder) + ": " + reason;
        return false;
    }
    return true;
}

std::string fileInFolder(const std::string &folder, const std::string &input)
{
    bool separated = !folder.empty() && modeller::isPathSeparator(folder.back());
    return folder + (separated ? "" : "/") + fileName(input);
}

std::string caseFolded(std::string_view name)
{
    std::string text = decodeText(name).utf8, folded;
    for (size_t at = 0, length = 0; at < text.size(); at += length)
        modeller::appendUtf8(folded, lowerCase(modeller::codePointAt(text, at, length)));
    return folded;
}

std::string sharedOutput(const std::vector<std::string> &outputs)
{
    std::map<std::string, std::string> taken;  // the folded path, and the output that took it
    for (const std::string &output : outputs) {
        // by the file each output resolves to, whether or not it exists yet
        auto [at, fresh] = taken.emplace(caseFolded(modeller::resolvedFileName(output)), output);
        if (!fresh) return at->second == output ? displayText(output) : displayText(at->second) + " and " + displayText(output);
    }
    return {};
}

std::string replacedInput(const std::vector<std::string> &inputs, const std::vector<std::string> &outputs,
                          size_t objects)
{
    // each key of the files the inputs name, and the first input that names it
    std::map<std::string, size_t> byIdentity, byName;
    for (size_t at = 0; at < inputs.size(); ++at) {
        if (inputs[at] == "-") continue;
        modeller::FileKeys keys = modeller::fileKeys(inputs[at]);
        if (!keys.identity.empty()) byIdentity.emplace(keys.identity, at);
        byName.emplace(keys.name, at);
    }
    auto inputNamed = [&](const modeller::FileKeys &keys) {
        auto known = byIdentity.find(keys.identity);
        if (known != byIdentity.end()) return known->second;
        auto named = byName.find(keys.name);
        return named != byName.end() ? named->second : inputs.size();
    };
    for (size_t at = 0; at < outputs.size(); ++at) {
        size_t input = outputs[at] == "-" ? inputs.size() : inputNamed(modeller::fileKeys(outputs[at]));
        if (input < inputs.size() && !(at < objects && input == at))
            return displayText(outputs[at]) + " would replace the input " + displayText(inputs[input]);
    }
    return {};
}

}  // namespace engine
