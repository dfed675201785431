// A print system of the test's making: canned answers for the printer queries, and queues that
// keep what a job sends, with a failure at any step on request.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cups/print_system.h"

namespace testbed {

// The record of one job, added by `create_job` and filled in by the later steps. A job that fails
// midway keeps what it had received, with `finished` still false.
struct FakeDocument {
    // Always the position in `documents` plus one: job 3 is `documents[2]`. Lookups rely on this,
    // so a test must not remove or reorder entries.
    int job_id = 0;
    std::string title;
    std::string document_name;
    tiklon::platform::cups::DocumentFormat format = tiklon::platform::cups::DocumentFormat::Raw;
    std::optional<tiklon::platform::cups::LabelMedia> media;  // the paper applied when the job was made
    tiklon::platform::cups::JobOptions options;
    std::string bytes;
    bool finished = false;
    bool cancelled = false;
};

// Steps a queue can be told to fail at.
enum class FailAt { Nothing, CreateJob, StartDocument, Write, Finish };

// Holds both the behaviour a test asks for and the record of what happened. It belongs to the
// print system, so the record outlives the queue objects that wrote it.
struct FakePrinter {
    tiklon::platform::cups::PrinterCapabilities capabilities;
    bool has_driver = true;
    FailAt fail_at = FailAt::Nothing;
    // With `fail_at` Write and `fail_job` 2, job 1 goes through and job 2 is refused at its first
    // write.
    int fail_job = 0;  // the job (numbered from 1) whose step fails; 0: every job's
    std::uint32_t fail_status = 0x500;
    std::vector<tiklon::platform::cups::LabelMedia> applied;  // every apply_label_media, in order
    std::vector<FakeDocument> documents;
    std::function<void()> on_write;  // called as each document's bytes arrive
};

class FakePrintSystem : public tiklon::platform::cups::PrintSystem {
public:
    // The canned answers start as successes with empty lists. They are independent of `queues`: a
    // printer listed here cannot be opened unless it has an entry there too.
    tiklon::platform::cups::PrintResult<std::vector<tiklon::platform::cups::PrinterInfo>> printers =
        std::vector<tiklon::platform::cups::PrinterInfo>{};
    tiklon::platform::cups::PrintResult<std::vector<std::string>> destinations = std::vector<std::string>{};
    std::map<std::string, std::optional<int>> resolutions;
    std::map<std::string, FakePrinter> queues;  // the names open_printer knows
    // Names are added before the lookup, so attempts to open an unknown printer are recorded as
    // well.
    std::vector<std::string> opened;

    tiklon::platform::cups::PrintResult<std::unique_ptr<tiklon::platform::cups::PrintQueue>> open_printer(const std::string& name) override;
    tiklon::platform::cups::PrintResult<std::vector<tiklon::platform::cups::PrinterInfo>> list_printers() override { return printers; }
    tiklon::platform::cups::PrintResult<std::vector<std::string>> destination_names() override { return destinations; }
    std::optional<int> printer_resolution(const std::string& name) override {
        auto found = resolutions.find(name);
        // A printer without an entry and one stored with no value look the same to the caller.
        return found == resolutions.end() ? std::nullopt : found->second;
    }
};

class FakeQueue : public tiklon::platform::cups::PrintQueue {
public:
    FakeQueue(std::string name, FakePrinter& printer) : name_(std::move(name)), printer_(printer) {}

    const std::string& name() const override { return name_; }
    void apply_label_media(const tiklon::platform::cups::LabelMedia& media) override {
        printer_.applied.push_back(media);
        // Kept for the jobs created from now on; each job copies it at creation, so a later change
        // leaves earlier records alone.
        media_ = media;
    }
    tiklon::platform::cups::PrinterCapabilities capabilities() override { return printer_.capabilities; }
    bool has_driver() override { return printer_.has_driver; }
    tiklon::platform::cups::PrintResult<int> create_job(const std::string& title,
                                          const tiklon::platform::cups::JobOptions& options) override {
        // The number is the one the job would get. A refused job adds no document, so the number
        // is not used up: with `fail_job` 1, each new attempt is job 1 again and is refused too.
        if (fails(FailAt::CreateJob, static_cast<int>(printer_.documents.size()) + 1)) return fail();
        FakeDocument document;
        document.job_id = static_cast<int>(printer_.documents.size()) + 1;
        document.title = title;
        document.media = media_;
        document.options = options;
        printer_.documents.push_back(document);
        return document.job_id;
    }
    tiklon::platform::cups::PrintResult<void> start_document(int job_id, const std::string& name,
                                               tiklon::platform::cups::DocumentFormat format) override {
        if (fails(FailAt::StartDocument, job_id)) return fail();
        auto& document = printer_.documents.at(static_cast<std::size_t>(job_id - 1));
        document.document_name = name;
        document.format = format;
        // Writes and the finish carry no job number, so they go to the job started last.
        current_ = job_id;
        return {};
    }
    tiklon::platform::cups::PrintResult<std::size_t> write_document(std::string_view bytes) override {
        if (fails(FailAt::Write, current_)) return fail();
        // Runs on the writing thread before the bytes are stored, and not at all for a refused
        // write. A test can use it to act in the middle of a job.
        if (printer_.on_write) printer_.on_write();
        current().bytes.append(bytes);
        // Reports the whole piece as taken, so callers never see a short write from this fake.
        return bytes.size();
    }
    tiklon::platform::cups::PrintResult<void> finish_document() override {
        if (fails(FailAt::Finish, current_)) return fail();
        current().finished = true;
        return {};
    }
    void cancel_job(int job_id) override {
        // Only marks the record; bytes already received stay. A job number that was never handed
        // out makes `at` throw.
        printer_.documents.at(static_cast<std::size_t>(job_id - 1)).cancelled = true;
    }

private:
    bool fails(FailAt step, int job) const {
        return printer_.fail_at == step && (printer_.fail_job == 0 || printer_.fail_job == job);
    }
    tiklon::platform::cups::PrintFailure fail() const { return tiklon::platform::cups::PrintFailure{printer_.fail_status, "refused"}; }
    // Needs a successful `start_document` first: `current_` is 0 until then, and the index wraps
    // to a huge value that `at` rejects with an exception.
    FakeDocument& current() { return printer_.documents.at(static_cast<std::size_t>(current_ - 1)); }

    std::string name_;
    // Refers to the entry in the `queues` map, which must outlive this queue. Adding other
    // printers does not move it, but erasing this one leaves the reference dangling.
    FakePrinter& printer_;
    std::optional<tiklon::platform::cups::LabelMedia> media_;
    int current_ = 0;
};

// Defined after `FakeQueue`, whose full type it needs, and `inline` because several sources may
// include this header.
inline tiklon::platform::cups::PrintResult<std::unique_ptr<tiklon::platform::cups::PrintQueue>> FakePrintSystem::open_printer(
    const std::string& name) {
    opened.push_back(name);
    auto found = queues.find(name);
    if (found == queues.end()) {
        return tiklon::platform::cups::PrintFailure{tiklon::platform::cups::kStatusNotFound, "The printer or class does not exist."};
    }
    // Opening a name twice gives two queues that share one record but keep their own media and
    // current job.
    return std::unique_ptr<tiklon::platform::cups::PrintQueue>(std::make_unique<FakeQueue>(name, found->second));
}

}  // namespace testbed
