#include "json_document.h"

namespace cli {

std::string jsonDocument(const std::string &subcommand, int status, const std::string &error,
                         const std::function<void(JsonWriter &)> &members)
{
    JsonWriter json;
    json.beginObject();
    json.key("formatVersion");
    json.value(int64_t(kJsonFormatVersion));
    json.key("subcommand");
    json.value(subcommand);
    json.key("status");
    json.value(int64_t(status));
    json.key("error");
    if (error.empty())
        json.null();
    else
        json.value(error);
    members(json);
    json.endObject();
    return json.text() + "\n";
}

std::string jsonFailure(const std::string &subcommand, int status, const std::string &error)
{
    return jsonDocument(subcommand, status, error, [&](JsonWriter &json) {
        json.key(subcommand == "list" ? "commands" : "files");
        json.beginArray();
        json.endArray();
    });
}

}  // namespace cli
