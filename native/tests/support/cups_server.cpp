/*
 * Runs a private cupsd for tests and supplies fake network printers for its queues to print to.
 * `CupsServer` writes a configuration into a temporary folder, forks the server, waits for its
 * domain socket to answer and then points the process's libcups there through the environment.
 * Queues are made with `lpadmin` through `run()`, while job state is read back over IPP.
 * `LoopbackPrinter` collects the bytes of each connection on its own thread, under a mutex that
 * the waiting test shares. `CaptureQueue` joins the two halves: it waits for jobs to end on the
 * server first, then for their bytes to reach the printer.
 */
#include "support/cups_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <cups/cups.h>

namespace fs = std::filesystem;

namespace testbed {

namespace {

// Applies to each wait separately. `CaptureQueue::wait_for_documents` does two waits in a row, so
// it can take about 40 seconds before it gives up.
constexpr auto kWaitLimit = std::chrono::seconds(20);

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A completed connect shows that a process is listening. Checking that the socket file exists
// would not be enough, as a file left by an earlier start attempt refuses connections.
bool socket_answers(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The folder path has 23 characters and "/cups.sock" adds 10, so the 33 fit well within the
    // 108 bytes Linux gives `sun_path`.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// Makes one shell word of the text. A single quote cannot be escaped inside single quotes, so the
// word is closed, an escaped quote added and the word reopened: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// The variable must be set before the cached server is dropped, since libcups reads it on the next
// request. Only the calling thread's cache is cleared.
void point_libcups_at(const std::string& socket_path) {
    setenv("CUPS_SERVER", socket_path.c_str(), 1);
    // libcups keeps the server per thread once asked; make this thread read it again.
    cupsSetServer(nullptr);
}

// A socket listening on 127.0.0.1 at a free port, or -1 (the test then fails).
int listen_on_loopback(int backlog, int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // `sin_port` stays 0 from the initialiser, which asks the kernel for a free port;
    // `getsockname` then reads back which one it chose.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
        if (fd >= 0) close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

// Binds without listening, so the port is free again once the socket closes and another process
// may take it before the caller does. Answers 0 when no port could be found.
int free_loopback_port() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    if (fd >= 0) close(fd);
    return port;
}

// A failure is reported to the running test and leaves `running()` false; the process environment
// is changed only after the server has answered.
CupsServer::CupsServer() {
    char pattern[] = "/tmp/tiklon-cups.XXXXXX";
    if (!mkdtemp(pattern)) {
        ADD_FAILURE() << "cannot make a folder for the print server";
        return;
    }
    folder_ = pattern;
    // Filters run as the lp user and must reach the spool files.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    for (const char* sub : {"etc", "spool", "spool/tmp", "cache", "state", "log", "client", "home"}) {
        fs::create_directories(folder_ + "/" + sub);
    }
    // Copied from the machine's CUPS folder because `ServerRoot` points at the temporary one. The
    // `error_code` overload does not throw, so a machine without these files still gets a server.
    for (const char* name : {"raw.convs", "raw.types"}) {
        std::error_code ignored;
        fs::copy_file(std::string("/etc/cups/") + name, folder_ + "/etc/" + name, ignored);
    }
    // Each attempt picks a new port and rewrites the configuration, which covers a port taken
    // between `free_loopback_port()` and cupsd's own bind.
    for (int attempt = 0; attempt < 3 && !running(); ++attempt) {
        if (start()) break;
    }
    if (!running()) {
        ADD_FAILURE() << "cupsd did not start; see " << folder_ << "/log/error_log";
        return;
    }
    setenv("CUPS_SERVERROOT", (folder_ + "/client").c_str(), 1);
    setenv("HOME", (folder_ + "/home").c_str(), 1);
    // libcups lets these two variables choose the default printer ahead of the server, so a value
    // from the developer's shell would hide what `set_default` did.
    unsetenv("PRINTER");
    unsetenv("LPDEST");
    point_libcups_at(socket_path());
}

// The server is stopped before its folder goes, so it cannot write there during the removal.
// Setting TIKLON_KEEP_CUPS keeps the folder, with its logs, for a look after the run.
CupsServer::~CupsServer() {
    stop();
    if (!folder_.empty() && !std::getenv("TIKLON_KEEP_CUPS")) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

bool CupsServer::start() {
    port_ = free_loopback_port();
    const std::string& d = folder_;
    write_file(d + "/etc/cups-files.conf",
               "ServerRoot " + d + "/etc\nRequestRoot " + d + "/spool\nTempDir " + d +
                   "/spool/tmp\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nAccessLog " + d +
                   "/log/access_log\nErrorLog " + d + "/log/error_log\nPageLog " + d +
                   "/log/page_log\nPrintcap " + d + "/printcap\nSystemGroup root\nFileDevice Yes\n");
    // `ErrorPolicy abort-job` makes a failed job end instead of stopping its queue, so
    // `wait_for_jobs` can count it and later jobs still run. `IdleExitTimeout 0` keeps the server
    // up between tests, and the policy asks for no authentication, so `lpadmin` never prompts.
    write_file(d + "/etc/cupsd.conf",
               "Listen 127.0.0.1:" + std::to_string(port_) + "\nListen " + socket_path() +
                   "\nBrowsing No\nWebInterface No\nDefaultAuthType None\nIdleExitTimeout 0\n"
                   "ErrorPolicy abort-job\nLogLevel info\n"
                   "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n  Allow @LOCAL\n</Location>\n"
                   "<Policy default>\n  JobPrivateValues none\n  SubscriptionPrivateValues none\n"
                   "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    std::string conf = d + "/etc/cupsd.conf";
    std::string files = d + "/etc/cups-files.conf";
    // Taken before the fork so the child can compare it with `getppid()`. If the parent died
    // before `prctl` took effect, no death signal would come, and the child has to leave by
    // itself.
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // The server ends with the test process, even when the test crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        // Standard error is left alone, so messages cupsd prints before its log is open still show
        // in the test output.
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        // With `-f` cupsd stays in the foreground, so `pid_` remains the server's own process for
        // `waitpid` and `kill`.
        execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when `execl` fails. `_exit` skips the exit handlers and static destructors
        // copied from the test process; the parent's loop sees the child end and reports a failed
        // start.
        _exit(127);
    }
    if (pid < 0) return false;
    pid_ = pid;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // `WNOHANG` makes this a check without waiting. A child that ended is reaped here, so
        // `pid_` must be cleared: `stop()` would otherwise signal a number the system may have
        // given to another process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;  // it ended: most likely the port was taken meanwhile
            return false;
        }
        if (socket_answers(socket_path())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    return false;
}

// Blocks until cupsd has exited and been reaped. Clearing `pid_` makes a second call do nothing
// and turns `running()` false.
void CupsServer::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::optional<std::string> CupsServer::run(const std::string& command) const {
    // The assignment in front sets the server for the command it precedes. Error output is merged
    // into the result, so the failure message below can show what the tool complained about.
    std::string full = "CUPS_SERVER=" + quoted(socket_path()) + " " + command + " 2>&1";
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    // The output has been read to its end before this, so the command cannot be stuck on a full
    // pipe while `pclose` waits for it. A non-zero status covers both an error exit and death by a
    // signal.
    int status = pclose(pipe);
    if (status != 0) {
        ADD_FAILURE() << command << " failed: " << out;
        return std::nullopt;
    }
    return out;
}

::testing::AssertionResult CupsServer::add_raw_queue(const std::string& name, const std::string& uri) {
    // The test is whether `run()` gave a value, not whether it printed something: a successful
    // `lpadmin` is usually silent and answers an empty string. `-E` after `-p` enables the queue
    // and lets it accept jobs.
    if (run("lpadmin -p " + quoted(name) + " -E -v " + quoted(uri) + " -m raw")) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "cannot add raw queue " << name;
}

::testing::AssertionResult CupsServer::add_zpl_queue(const std::string& name, const std::string& uri) {
    // The `drv:` model is a PPD the server generates from CUPS's sample driver definitions, so no
    // PPD file has to be written here.
    if (run("lpadmin -p " + quoted(name) + " -E -v " + quoted(uri) + " -m drv:///sample.drv/zebra.ppd")) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "cannot add ZPL queue " << name;
}

::testing::AssertionResult CupsServer::add_png_page_queue(const std::string& name, const std::string& uri) {
    // Its one filter is "-": the server hands PNG pages to the device unchanged.
    const std::string ppd = folder_ + "/png-page.ppd";
    // The page is Letter in points: 612 / 72 = 8.5 inches by 792 / 72 = 11 inches. Queues of this
    // kind share the file name, but the text is the same each time and `lpadmin -P` gives the
    // server its own copy.
    write_file(ppd,
               "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
               "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PNGPAGE.PPD\"\n*Manufacturer: \"Tests\"\n"
               "*Product: \"(PNG Page Printer)\"\n*ModelName: \"PNG Page Printer\"\n"
               "*ShortNickName: \"PNG Page Printer\"\n*NickName: \"PNG Page Printer\"\n"
               "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
               "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n*cupsVersion: 2.4\n"
               "*cupsFilter: \"image/png 0 -\"\n*OpenUI *Resolution: PickOne\n*DefaultResolution: 203dpi\n"
               "*Resolution 203dpi: \"\"\n*CloseUI: *Resolution\n*OpenUI *PageSize: PickOne\n"
               "*DefaultPageSize: Letter\n*PageSize Letter: \"\"\n*CloseUI: *PageSize\n"
               "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: Letter\n*PageRegion Letter: \"\"\n"
               "*CloseUI: *PageRegion\n*DefaultImageableArea: Letter\n*ImageableArea Letter: \"0 0 612 792\"\n"
               "*DefaultPaperDimension: Letter\n*PaperDimension Letter: \"612 792\"\n");
    if (run("lpadmin -p " + quoted(name) + " -E -v " + quoted(uri) + " -P " + quoted(ppd))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "cannot add PNG page queue " << name;
}

::testing::AssertionResult CupsServer::set_default(const std::string& name) {
    // Sets the server's default. A default saved in the user's lpoptions still comes first in
    // libcups; `forget_user_options` clears that.
    if (run("lpadmin -d " + quoted(name))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cannot make " << name << " the default";
}

std::string CupsServer::file_uri(const std::string& file_name) const {
    return "file://" + folder_ + "/" + file_name;
}

// Does not wait, so call it after the job has ended. A missing file and an empty one both give an
// empty string.
std::string CupsServer::read_file(const std::string& file_name) const {
    std::ifstream in(folder_ + "/" + file_name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<JobRecord> CupsServer::jobs(const std::string& queue) const {
    std::vector<JobRecord> records;
    // A host that starts with a slash is taken as a domain socket, which is why the port is 0. The
    // connection attempt gives up after 5000 ms, and the caller then gets an empty list, the same
    // as for a queue without jobs.
    http_t* http = httpConnect2(socket_path().c_str(), 0, nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    if (!http) return records;
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, not only the caller's. A negative count, which means
    // an error, skips the loop and yields no records.
    int count = cupsGetJobs2(http, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        JobRecord record;
        record.id = jobs[i].id;
        record.name = jobs[i].title ? jobs[i].title : "";
        // Turns the IPP number into its keyword, for example 9 into "completed"; `wait_for_jobs`
        // compares these words.
        record.state = ippEnumString("job-state", jobs[i].state);
        records.push_back(record);
    }
    // Safe at this point because each record holds its own copies of the strings.
    cupsFreeJobs(count, jobs);
    httpClose(http);
    std::sort(records.begin(), records.end(),
              [](const JobRecord& a, const JobRecord& b) { return a.id < b.id; });
    return records;
}

std::string CupsServer::user_options() const {
    std::string all;
    for (const std::string& path : {folder_ + "/client/lpoptions", folder_ + "/home/.cups/lpoptions"}) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

void CupsServer::forget_user_options() const {
    // A file that does not exist is no error here, so this can be called before options were ever
    // saved.
    std::error_code ignored;
    std::filesystem::remove(folder_ + "/client/lpoptions", ignored);
    std::filesystem::remove(folder_ + "/home/.cups/lpoptions", ignored);
}

std::pair<std::string, std::string> CupsServer::job_paper(int job_id) const {
    std::pair<std::string, std::string> paper;
    http_t* http = httpConnect2(socket_path().c_str(), 0, nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    if (!http) return paper;
    char uri[HTTP_MAX_URI];
    // The URI only names the job, with a path such as /jobs/7; the request itself travels over the
    // domain socket opened above.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d",
                     job_id);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // `cupsDoRequest` frees the request whether or not it succeeds, so only the response is
    // deleted here.
    if (ipp_t* response = cupsDoRequest(http, request, "/")) {
        // `IPP_TAG_ZERO` matches a value of whatever type, as media may come as a keyword or as a
        // name.
        if (ipp_attribute_t* media = ippFindAttribute(response, "media", IPP_TAG_ZERO)) {
            if (const char* text = ippGetString(media, 0, nullptr)) paper.first = text;
        }
        if (ipp_attribute_t* turn = ippFindAttribute(response, "orientation-requested", IPP_TAG_ENUM)) {
            // The enum stays a number in text form: a landscape job gives "4".
            paper.second = std::to_string(ippGetInteger(turn, 0));
        }
        ippDelete(response);
    }
    httpClose(http);
    return paper;
}

// Jobs that failed count as ended too, so check the states. With `count` 2 and jobs that are
// completed, aborted and processing, all three records come back at once.
std::vector<JobRecord> CupsServer::wait_for_jobs(const std::string& queue, std::size_t count) const {
    auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    std::vector<JobRecord> records;
    while (true) {
        records = jobs(queue);
        std::size_t ended = 0;
        for (const auto& r : records) {
            if (r.state == "completed" || r.state == "aborted" || r.state == "canceled") ++ended;
        }
        // The deadline is tested after a look at the queue, so the queue is read at least once. On
        // timeout the last list is returned without a test failure.
        if (ended >= count || std::chrono::steady_clock::now() > deadline) return records;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

CupsServer& cups_server() {
    // Built once even when threads race for the first call, and destroyed at normal process exit.
    // A server that failed to start is not tried again: later calls get the same object with
    // `running()` false.
    static CupsServer server;
    return server;
}

ScopedCupsServerOverride::ScopedCupsServerOverride(const std::string& socket_path) {
    const char* now = std::getenv("CUPS_SERVER");
    // Copied before the variable is changed, because `setenv` may invalidate the pointer `getenv`
    // returned.
    saved_ = now ? now : "";
    point_libcups_at(socket_path);
}

ScopedCupsServerOverride::~ScopedCupsServerOverride() { point_libcups_at(saved_); }

LoopbackPrinter::LoopbackPrinter() {
    listen_fd_ = listen_on_loopback(8, port_);
    if (listen_fd_ < 0) return;
    if (pipe2(wake_fd_, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make a pipe";
        return;
    }
    // Started last: `serve()` reads the descriptors without a lock, so they must be set before the
    // thread exists and stay unchanged until it is joined.
    thread_ = std::thread([this] { serve(); });
}

LoopbackPrinter::~LoopbackPrinter() {
    // Not joinable when the constructor gave up early. Otherwise the byte wakes `poll`, and the
    // join comes before the closes so the thread never uses a closed descriptor.
    if (thread_.joinable()) {
        char byte = 0;
        (void)write(wake_fd_[1], &byte, 1);
        thread_.join();
    }
    for (int fd : {listen_fd_, wake_fd_[0], wake_fd_[1]}) {
        if (fd >= 0) close(fd);
    }
}

std::string LoopbackPrinter::uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }

// Serves one connection at a time; further ones wait in the listen backlog until the current one
// closes.
void LoopbackPrinter::serve() {
    int connection = -1;
    std::string document;
    while (true) {
        // The second slot watches the open connection if there is one, else the listening socket.
        // The timeout of -1 means that only the wake pipe can end an idle wait.
        pollfd fds[2] = {{wake_fd_[0], POLLIN, 0}, {connection >= 0 ? connection : listen_fd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;
        if (!fds[1].revents) continue;
        if (connection < 0) {
            connection = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            document.clear();
            continue;
        }
        char buffer[65536];
        ssize_t n = read(connection, buffer, sizeof buffer);
        if (n > 0) {
            document.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // End of stream, or a read error, completes the document. A connection that sent nothing
        // still adds an empty one.
        close(connection);
        connection = -1;
        {
            std::lock_guard lock(mutex_);
            documents_.push_back(std::move(document));
        }
        changed_.notify_all();
        // A moved-from string has an unspecified value, so it is emptied before it is used again.
        document.clear();
    }
    if (connection >= 0) close(connection);
}

std::vector<std::string> LoopbackPrinter::wait_for_documents(std::size_t count) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked before sleeping, so documents that arrived earlier count. On
    // timeout the answer simply holds fewer than `count`; it is a copy made under the lock.
    changed_.wait_for(lock, kWaitLimit, [&] { return documents_.size() >= count; });
    return documents_;
}

SilentPrintServer::SilentPrintServer() {
    // The kernel completes connections into the backlog; nothing ever accepts or reads them.
    listen_fd_ = listen_on_loopback(128, port_);
    if (listen_fd_ >= 0) pointed_ = std::make_unique<ScopedCupsServerOverride>(address());
}

SilentPrintServer::~SilentPrintServer() {
    // Reset by hand so libcups points back at the previous server before this socket closes; as a
    // member it would be destroyed only after this body.
    pointed_.reset();
    if (listen_fd_ >= 0) close(listen_fd_);
}

CaptureQueue::CaptureQueue(std::string name, Driver driver) : name_(std::move(name)) {
    // `printer_` is already listening here, since members are built before this body, so its URI
    // holds a real port. From here on use `name_`, as `name` has been moved from.
    auto& server = cups_server();
    switch (driver) {
        case Driver::Raw: ready_ = server.add_raw_queue(name_, printer_.uri()); break;
        case Driver::Zpl: ready_ = server.add_zpl_queue(name_, printer_.uri()); break;
        case Driver::PngPage: ready_ = server.add_png_page_queue(name_, printer_.uri()); break;
    }
}

std::vector<JobRecord> CaptureQueue::wait_for_jobs(std::size_t count) const {
    return cups_server().wait_for_jobs(name_, count);
}

std::vector<std::string> CaptureQueue::wait_for_documents(std::size_t count) const {
    std::size_t completed = 0;
    // Only completed jobs are expected to deliver. With `count` 2, one job completed and one
    // aborted, the wait below is for one document instead of running into the time limit.
    for (const auto& job : wait_for_jobs(count)) completed += job.state == "completed";
    // A completed job's bytes may still be on their way through the socket.
    return printer_.wait_for_documents(std::min(count, completed));
}

}  // namespace testbed
