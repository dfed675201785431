// A private print server for tests: cupsd started from a temporary folder, listening on a domain
// socket there and on 127.0.0.1, with queues the tests create. Nothing of the machine's own
// CUPS set-up is used or changed.
//
// Use:
//   auto& server = testbed::cups_server();            // started on first use, once per process
//   testbed::LoopbackPrinter printer;                  // a network label printer on 127.0.0.1
//   ASSERT_TRUE(server.add_raw_queue("Capture", printer.uri()));
//   ... print to "Capture" ...
//   auto jobs = server.wait_for_jobs("Capture", 1);    // completed jobs of the queue
//   auto bytes = printer.wait_for_documents(1);        // what the printer received, per job
//
// The server sets CUPS_SERVER, CUPS_SERVERROOT and HOME of the test process, so every libcups
// call and command-line tool of the test talks to it and writes lpoptions in the temporary
// folder. Raw queues deliver no bytes to file: devices (cupsd runs no filter for them): point
// raw queues at a LoopbackPrinter; driver queues may use file_uri().
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace testbed {

struct JobRecord {
    int id = 0;
    std::string name;   // job-name
    std::string state;  // "completed", "aborted", "canceled", "pending", ...
};

class CupsServer {
public:
    // Starts cupsd and waits until it answers. Fails the calling test when it cannot start.
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& folder() const { return folder_; }
    std::string socket_path() const { return folder_ + "/cups.sock"; }

    // lpadmin -p NAME -E -v URI -m raw; answers false (and adds a test failure) on error.
    ::testing::AssertionResult add_raw_queue(const std::string& name, const std::string& uri);
    // A queue with CUPS's sample ZPL driver (203 dpi by default).
    ::testing::AssertionResult add_zpl_queue(const std::string& name, const std::string& uri);
    // A queue with a driver of a printer that takes PNG pages, at 203 dpi: the page goes to the
    // device as it was sent, so a test can read back what the job made.
    ::testing::AssertionResult add_png_page_queue(const std::string& name, const std::string& uri);
    ::testing::AssertionResult set_default(const std::string& name);

    // file:///…/name in the server's folder (for driver queues).
    std::string file_uri(const std::string& file_name) const;
    // The bytes a file: device received, empty when nothing arrived.
    std::string read_file(const std::string& file_name) const;

    // Every job of the queue, oldest first (lpstat -W all).
    std::vector<JobRecord> jobs(const std::string& queue) const;
    // Waits (up to 20 s) until the queue has `count` jobs that have ended; answers them all.
    std::vector<JobRecord> wait_for_jobs(const std::string& queue, std::size_t count) const;
    // The media and orientation-requested the job carried ("" for one it did not carry).
    std::pair<std::string, std::string> job_paper(int job_id) const;

    // The user's own settings as libcups keeps them (lpoptions in the home folder, and under
    // the client's server root), side by side; and forgetting them.
    std::string user_options() const;
    void forget_user_options() const;

    // A command run against this server; answers its standard output, or nothing on failure.
    std::optional<std::string> run(const std::string& command) const;

private:
    bool start();
    void stop();

    std::string folder_;
    int port_ = 0;
    int pid_ = -1;
};

// The process-wide server, started on first use and stopped when the process ends.
CupsServer& cups_server();

// Points this process's libcups at `socket_path` for one scope (e.g. a server that is not
// running), then back to the test server.
class ScopedCupsServerOverride {
public:
    explicit ScopedCupsServerOverride(const std::string& socket_path);
    ~ScopedCupsServerOverride();

private:
    std::string saved_;
};

// A network printer on 127.0.0.1 (socket://127.0.0.1:PORT, as a label printer is reached on
// port 9100): it keeps what each connection sends as one document.
class LoopbackPrinter {
public:
    LoopbackPrinter();
    ~LoopbackPrinter();
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    std::string uri() const;

    // Waits (up to 20 s) for `count` complete documents; answers every document so far.
    std::vector<std::string> wait_for_documents(std::size_t count) const;

private:
    void serve();

    int listen_fd_ = -1;
    int wake_fd_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> documents_;
};

// A queue of the test server whose output lands in a loopback printer of its own: a raw queue
// (the bytes as sent), one with the sample ZPL driver (the driver's ZPL) or one of a PNG page
// printer (the page as sent).
class CaptureQueue {
public:
    enum class Driver { Raw, Zpl, PngPage };
    explicit CaptureQueue(std::string name, Driver driver = Driver::Raw);

    const std::string& name() const { return name_; }
    bool ready() const { return ready_; }
    // Waits for `count` ended jobs, then answers every document the printer received.
    std::vector<std::string> wait_for_documents(std::size_t count) const;
    std::vector<JobRecord> wait_for_jobs(std::size_t count) const;

private:
    std::string name_;
    LoopbackPrinter printer_;
    bool ready_ = false;
};

// A print server that has hung: it takes every connection on 127.0.0.1 and never answers. While
// it lives, this process's libcups is pointed at it.
class SilentPrintServer {
public:
    SilentPrintServer();
    ~SilentPrintServer();
    SilentPrintServer(const SilentPrintServer&) = delete;
    SilentPrintServer& operator=(const SilentPrintServer&) = delete;

    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int listen_fd_ = -1;
    int port_ = 0;
    std::unique_ptr<ScopedCupsServerOverride> pointed_;
};

// A free TCP port on 127.0.0.1 at the time of the call.
int free_loopback_port();

}  // namespace testbed
