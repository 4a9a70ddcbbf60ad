/*
 * Derives the paths and links of a batch's HTML pages and builds the table that lists them. The
 * page path from namePages is the base for the others: pageLink makes the link from it and
 * indexRowPath the place of the row. A row made by indexRow comes back through takeIndexRow, and
 * failedIndexRow stands in where none did. Texts are escaped while a row is built, so
 * writeBatchIndex joins finished HTML and must not escape it again.
 */
#include "batch_pages.h"

#include "engine/display_text.h"
#include "engine/output_names.h"
#include "modeller/files/file_system.h"
#include "modeller/io/output_file.h"
#include "viewer/view_page.h"

namespace cli {

namespace {

// A text of the file or of the module, decoded as the report shows it, with HTML's own characters escaped.
std::string html(const std::string &text)
{
    return viewer::htmlEscaped(engine::displayText(text));
}

// A name of a path as one segment of a URL: every byte but the letters, digits and -._~ as %XX.
std::string percentEncoded(std::string_view name)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned, so that a byte above 127 shifts to a digit index of 0 to 15 and not to a negative
    // one; a space, 0x20, becomes "%20".
    for (unsigned char c : name) {
        bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~';
        if (kept)
            encoded += char(c);
        else
            encoded += {'%', kDigits[c >> 4], kDigits[c & 15]};
    }
    return encoded;
}

// The run's own error takes precedence over the count of failed steps. With status 3, no error,
// two failed steps and keepGoing set, the text is "exit status 3, 2 steps failed (kept going)".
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

std::string indexPath(const std::string &folder)
{
    return engine::fileInFolder(folder, "index.html");
}

bool namePages(const std::string &folder, const std::string &base, const std::vector<std::string> &inputs,
               std::vector<std::string> &pages, std::string &error)
{
    // The index goes first, so that the check for shared outputs also catches a page that would
    // overwrite it; it is left out again when pages is filled. On failure pages stays as it was.
    std::vector<std::string> files = {indexPath(folder)};
    for (const std::string &input : inputs) {
        if (!engine::outputInFolder({folder, base, ""}, input, files.emplace_back(), error)) return false;
        files.back() += ".html";
    }
    std::string shared = engine::sharedOutput(files);
    if (!shared.empty()) {
        error = "two pages would both be written to " + shared;
        return false;
    }
    pages.assign(files.begin() + 1, files.end());
    return true;
}

std::string pageLink(const std::string &folder, const std::string &page)
{
    // the page is the folder and its path from there, as outputInFolder joins them
    std::string link = ".";
    // A page that does not start with the folder is encoded whole. For folder "out" and page
    // "out/a b/c.html" the walk starts at the separator, skips the empty segment there and gives
    // "./a%20b/c.html".
    size_t at = page.compare(0, folder.size(), folder) == 0 ? folder.size() : 0;
    while (at < page.size()) {
        size_t end = at;
        while (end < page.size() && !modeller::isPathSeparator(page[end]))
            ++end;
        if (end > at) link += "/" + percentEncoded(std::string_view(page).substr(at, end - at));
        at = end + 1;
    }
    return link;
}

std::string indexRowPath(const std::string &page)
{
    return page + ".row";
}

std::string indexRow(const engine::RunReport &report, const std::string &link)
{
    size_t failed = 0;
    std::string steps;
    for (const engine::StepReport &step : report.steps) {
        // A step counts as failed by its failure text, whatever its result number; the count only
        // reaches the row through statusText.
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
    // The link is already percent-encoded, but still passes through html because it stands inside
    // a quoted attribute.
    const std::string page = link.empty() ? "no page" : "<a href=\"" + html(link) + "\">page</a>";
    return std::string("<tr class=\"") + (report.status == 0 ? "ok" : "failed") + "\"><td class=\"file\">" +
           html(report.input) + "</td><td class=\"status\">" + html(statusText(report, failed)) + "</td><td><ol>" +
           steps + "</ol></td><td class=\"page\">" + page + "</td></tr>\n";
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
    std::string row, reason;
    bool read = modeller::readWholeFile(path, row, reason);
    // Removed whether or not the read succeeded, so that no row file stays beside the page. After
    // a failed read the result is empty even if row holds something, which makes runBatch use
    // failedIndexRow.
    modeller::removeFile(path);
    return read ? row : std::string();
}

bool writeBatchIndex(const std::string &folder, const std::vector<std::string> &rows, std::string &error)
{
    std::string page = kIndexStart;
    // Each row brings its own line end, and the order given is the order of the table.
    for (const std::string &row : rows)
        page += row;
    page += kIndexEnd;
    return writeTextFile(indexPath(folder), page, error);
}

}  // namespace cli
