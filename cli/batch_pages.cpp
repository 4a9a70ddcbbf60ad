#include "batch_pages.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "batch.h"
#include "engine/display_text.h"
#include "engine/output_names.h"
#include "modeller/io/output_file.h"
#include "viewer/view_page.h"

namespace cli {

namespace {

// A text of the file or of the module, decoded as the report shows it, with HTML's own characters escaped.
std::string html(const std::string &text)
{
    return viewer::htmlEscaped(engine::displayText(text));
}

std::string fileName(const std::string &path)
{
    return std::filesystem::path(path).filename().string();
}

std::string statusText(const engine::RunReport &report, size_t failedSteps)
{
    if (report.status == 0) return "went through";
    std::string text = "exit status " + std::to_string(report.status);
    if (!report.error.empty()) return text + ": " + report.error;
    if (failedSteps > 0)
        text += ", " + std::to_string(failedSteps) + (failedSteps == 1 ? " step" : " steps") + " failed" +
                (report.keepGoing ? " (kept going)" : "");
    return text;
}

const char *const kIndexStart = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>tessivane run: the pages of the files</title>
<style>
body { font: 13px/1.4 system-ui, sans-serif; margin: 16px; color: #222; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 4px 8px; text-align: left; vertical-align: top; }
tr.failed .status { color: #b00; font-weight: bold; }
ol { margin: 0; padding-left: 20px; }
li.failed { color: #b00; }
</style>
</head>
<body>
<h1>tessivane run</h1>
<table id="files">
<tr><th>file</th><th>status</th><th>steps</th><th>page</th></tr>
)";

const char *const kIndexEnd = R"(</table>
</body>
</html>
)";

}  // namespace

std::string pageInFolder(const std::string &folder, const std::string &input)
{
    return engine::fileInFolder(folder, input) + ".html";
}

bool checkPageNames(const std::string &folder, const std::vector<std::string> &inputs, std::string &error)
{
    std::set<std::string> pages = {engine::fileInFolder(folder, "index.html")};
    for (const std::string &input : inputs) {
        const std::string page = pageInFolder(folder, input);
        if (pages.insert(page).second) continue;
        error = "two pages would both be written to " + page;
        return false;
    }
    return true;
}

std::string indexRowPath(const std::string &page)
{
    return page + ".row";
}

std::string indexRow(const engine::RunReport &report, const std::string &page)
{
    size_t failed = 0;
    std::string steps;
    for (const engine::StepReport &step : report.steps) {
        failed += !step.failure.empty();
        std::string outcome = step.failure.empty() ? "went through" : step.failure;
        if (!step.failure.empty() && report.keepGoing) outcome += " (kept going)";
        std::string changes;
        for (const modeller::EditChange &change : step.changes)
            changes += (changes.empty() ? "" : "; ") + engine::changeText(change);
        steps += std::string("<li class=\"") + (step.failure.empty() ? "ok" : "failed") + "\">" + html(step.step) +
                 ": " + html(outcome) + " (result " + std::to_string(step.result) + "); " +
                 (changes.empty() ? "changed nothing" : html(changes)) + "</li>";
    }
    const std::string link = page.empty() ? "no page" : "<a href=\"" + html(fileName(page)) + "\">page</a>";
    return std::string("<tr class=\"") + (report.status == 0 ? "ok" : "failed") + "\"><td class=\"file\">" +
           html(report.input) + "</td><td class=\"status\">" + html(statusText(report, failed)) + "</td><td><ol>" +
           steps + "</ol></td><td class=\"page\">" + link + "</td></tr>\n";
}

std::string failedIndexRow(const std::string &input, int status, const std::string &error)
{
    return "<tr class=\"failed\"><td class=\"file\">" + html(input) + "</td><td class=\"status\">exit status " +
           std::to_string(status) + ": " + html(error) + "</td><td></td><td class=\"page\">no page</td></tr>\n";
}

bool writeTextFile(const std::string &path, const std::string &text, std::string &error)
{
    modeller::OutputError failure;
    if (modeller::writeWholeFile(path, {reinterpret_cast<const uint8_t *>(text.data()), text.size()}, failure))
        return true;
    error = failure.message();
    return false;
}

std::string takeIndexRow(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string row{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return row;
}

bool writeBatchIndex(const std::string &folder, const std::vector<std::string> &rows, std::string &error)
{
    std::string page = kIndexStart;
    for (const std::string &row : rows)
        page += row;
    page += kIndexEnd;
    return writeTextFile(engine::fileInFolder(folder, "index.html"), page, error);
}

}  // namespace cli
