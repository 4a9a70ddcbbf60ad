#include "object_page.h"

#include <cerrno>

#include "modeller/files/file_identity.h"
#include "system_reason.h"
#include "viewer/view_page.h"

namespace engine {

namespace {

// A page streamed to standard output as it is made: a page can be far larger than its object.
struct StreamSink : modeller::ByteSink {
    std::ostream &out;
    explicit StreamSink(std::ostream &to) : out(to) {}
    bool write(const uint8_t *data, size_t size) override
    {
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
        return bool(out);
    }
    bool flush() { return bool(out.flush()); }
};

}  // namespace

bool pageNamesAnotherFile(const std::string &page, const std::string &object, std::string &error)
{
    if (page == "-" || object.empty() || object == "-" || !modeller::nameOneFile(page, object)) return true;
    error = "the page " + page + " would replace the object file " + object;
    return false;
}

bool writeObjectPage(const modeller::Host &host, const RunReport *report, const std::string &page,
                     std::ostream &standardOutput, std::string &error)
{
    std::vector<viewer::PageStep> steps;
    if (report)
        for (const StepReport &step : report->steps)
            steps.push_back({step.step, step.changes, stepOutcome(step), !step.failure.empty() && report->keepGoing});
    if (page == "-") {
        StreamSink sink{standardOutput};
        errno = 0;
        if (viewer::writeViewPage(host.scene, host.currentObject, steps, sink) && sink.flush()) return true;
        error = "cannot write the page to standard output" + systemReason(errno);
        return false;
    }
    modeller::OutputError failure;
    if (viewer::writeViewPage(host.scene, host.currentObject, steps, page, failure)) return true;
    error = failure.message();
    return false;
}

}  // namespace engine
