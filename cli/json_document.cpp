#include "json_document.h"

namespace cli {

namespace {

// The members every document starts with: which format and which subcommand.
void openDocument(modeller::JsonWriter &json, const std::string &subcommand)
{
    json.beginObject();
    json.key("formatVersion");
    json.value(int64_t(kJsonFormatVersion));
    json.key("subcommand");
    json.value(subcommand);
}

// What a document tells of the whole run: its exit status and what stopped it, or null.
void statusAndError(modeller::JsonWriter &json, int status, const std::string &error)
{
    json.key("status");
    json.value(int64_t(status));
    json.key("error");
    json.valueOrNull(error);
}

}  // namespace

std::string jsonDocument(const std::string &subcommand, int status, const std::string &error,
                         const std::function<void(modeller::JsonWriter &)> &members)
{
    modeller::JsonWriter json;
    openDocument(json, subcommand);
    statusAndError(json, status, error);
    members(json);
    json.endObject();
    return json.text() + "\n";
}

// The text stops right after the opening bracket of the files array, without a newline, so that
// the first file's object can follow directly.
std::string jsonStreamedHead(const std::string &subcommand)
{
    modeller::JsonWriter json;
    openDocument(json, subcommand);
    json.key("files");
    json.beginArray();
    return json.text();
}

std::string jsonStreamedTail(int status, const std::string &error,
                             const std::function<void(modeller::JsonWriter &)> &members)
{
    // the members as an object of their own writes them, less its opening brace
    modeller::JsonWriter json;
    // The writer needs an open object to place its commas. With a member "a" it holds
    // {"a":1,"status":0,...}, and dropping the first character leaves what follows "]," in the
    // document. The status is written in any case, so that comma has a member after it even when
    // the callback writes none.
    json.beginObject();
    members(json);
    statusAndError(json, status, error);
    json.endObject();
    return "]," + json.text().substr(1) + "\n";
}

std::string jsonFailure(const std::string &subcommand, int status, const std::string &error)
{
    return jsonDocument(subcommand, status, error, [&](modeller::JsonWriter &json) {
        // The empty array stands under the name the subcommand uses when it succeeds, so a reader
        // finds the same member either way.
        json.key(subcommand == "list" ? "commands" : "files");
        json.beginArray();
        json.endArray();
    });
}

}  // namespace cli
