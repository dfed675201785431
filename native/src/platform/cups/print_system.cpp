/*
 * Implements the PrintSystem and PrintQueue interfaces on libcups. print_system() hands out one
 * stateless CupsPrintSystem unless another is installed, and its calls open a Connection of their
 * own. open_printer gives a CupsQueue that owns its connection, destination and destination info.
 * Printing runs in order: apply_label_media if a label size is wanted, create_job, start_document,
 * write_document as often as needed, finish_document. Failures travel as a PrintFailure with a
 * status and a message.
 */
#include "platform/cups/print_system.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <cups/cups.h>
#include <cups/pwg.h>

namespace tiklon::platform::cups {

// Base 16 without prefix or leading zeros: 1030 gives "406", 0 gives "0". A 32-bit value needs at
// most 8 digits, so the buffer suffices and the error code of to_chars need not be checked.
std::string status_hex(std::uint32_t status) {
    char text[16];
    auto end = std::to_chars(text, text + sizeof text, status, 16).ptr;
    std::string out(text, end);
    // to_chars writes lower-case letters; 1034 goes from "40a" to "40A".
    for (char& c : out) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

namespace {

// Integer arithmetic keeps the text exact and free of the locale's decimal sign: 1016 gives 101
// and 6, so "101.6", while 1000 has no remainder and gives "100". Expects a value that is not
// negative.
std::string tenths_text(int tenths) {
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text;
}

}  // namespace

// Width comes first: 1016 by 1524 tenths gives "Custom.101.6x152.4mm".
std::string custom_media_name(const LabelMedia& media) {
    return "Custom." + tenths_text(media.width_tenths) + "x" + tenths_text(media.height_tenths) + "mm";
}

namespace {

// libcups keeps only the latest error, so this must run before another request replaces it. A null
// text becomes an empty one.
PrintFailure last_failure() {
    const char* text = cupsLastErrorString();
    return PrintFailure{static_cast<std::uint32_t>(cupsLastError()), text ? text : ""};
}

PrintFailure failure_of(std::uint32_t status, std::string message) {
    return PrintFailure{status, std::move(message)};
}

// unique_ptr calls its deleter only for a non-null pointer, so neither this nor IppDeleter tests
// for null.
struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

std::string timeout_message() {
    return "The print server did not answer within " + std::to_string(kRequestTimeout.count()) + " seconds";
}

// A connection of our own to the configured server (a domain socket or host:port); each caller
// gets its own, since an http_t must not be shared between threads. Every wait on it, for the
// connection, an answer or room to write, gives up after kRequestTimeout.
class Connection {
public:
    static PrintResult<Connection> open() {
        const char* server = cupsServer();
        // Connecting is limited by the milliseconds passed here; the time-out callback below needs
        // an existing http_t and so covers only the waits after it.
        http_t* http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                    static_cast<int>(kRequestTimeout.count() * 1000), nullptr);
        if (!http) {
            // Copied at once, because building the message may allocate and change errno.
            int error = errno;
            return failure_of(kStatusUnavailable, std::string("Unable to connect to the print server ") +
                                                      (server ? server : "") + ": " + std::strerror(error));
        }
        Connection connection(http);
        // The callback gets the address of the flag, not of the Connection, which is about to be
        // moved to the caller.
        httpSetTimeout(http, static_cast<double>(kRequestTimeout.count()), give_up, connection.timed_out_.get());
        return connection;
    }

    http_t* get() const { return http_.get(); }

    // The last request's failure: the time-out when it ran out, else what libcups says.
    PrintFailure failure() const {
        // The flag is never reset: after one time-out, every later failure on this connection is
        // reported as a time-out.
        if (*timed_out_) return failure_of(kStatusUnavailable, timeout_message());
        return last_failure();
    }

private:
    explicit Connection(http_t* http) : http_(http), timed_out_(std::make_unique<bool>(false)) {}

    static int give_up(http_t*, void* flag) {
        *static_cast<bool*>(flag) = true;
        return 0;  // end the wait: the request fails
    }

    std::unique_ptr<http_t, HttpCloser> http_;
    std::unique_ptr<bool> timed_out_;  // on the heap: libcups keeps its address
};

// Queue names as cupsd accepts them; anything else cannot name a queue, and must not reach a
// request resource.
bool plausible_queue_name(const std::string& name) {
    // Counts bytes, not characters. Bytes above 127 pass, so UTF-8 names are accepted; the loop
    // reads unsigned char because as negative values those bytes would fail the `<= ' '` test.
    if (name.empty() || name.size() > 127) return false;
    for (unsigned char c : name) {
        if (c <= ' ' || c == 127 || c == '/' || c == '\\' || c == '?' || c == '\'' || c == '"' ||
            c == '#')
            return false;
    }
    return true;
}

// The name goes in as a format argument, so that httpAssembleURIf percent-encodes it and a `%` in
// it is not taken as a format. The host is "localhost" whichever server the connection reaches.
std::string printer_uri(const std::string& name) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.c_str());
    return uri;
}

PrintFailure not_found(const std::string& name) {
    return failure_of(kStatusNotFound, "The printer or class \"" + name + "\" does not exist.");
}

// Get-Printer-Attributes for the named queue; the response when the server answered success.
PrintResult<Ipp> printer_attributes(const Connection& http, const std::string& name,
                                    const std::vector<const char*>& wanted) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printer_uri(name).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(wanted.size()), nullptr, wanted.data());
    // cupsDoRequest frees the request on success and on failure, so only the response needs an
    // owner.
    Ipp response(cupsDoRequest(http.get(), request, "/"));
    // Codes up to IPP_STATUS_OK_CONFLICTING are IPP's successes. Both tests are needed, as a
    // response can arrive and still carry an error status.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return http.failure();
    return response;
}

// The default resolution in dots per inch, or none if it is missing, not positive or too large for
// an int. A value per centimetre is converted and rounded: 118 gives 299.72, so 300.
std::optional<int> resolution_of(ipp_t* response) {
    ipp_attribute_t* attr =
        ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION);
    if (!attr) return std::nullopt;
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    // The call fills in both directions; only x is used.
    int x = ippGetResolution(attr, 0, &y, &units);
    double dpi = units == IPP_RES_PER_CM ? std::round(x * 2.54) : x;
    if (!(dpi > 0) || dpi > INT_MAX) return std::nullopt;
    return static_cast<int>(dpi);
}

// The least of the supported margins: 423 and 300 give 300. A missing attribute, an empty one or a
// least value of zero or below gives 0; INT_MAX surviving the loop means there was no value to
// compare.
int smallest_margin(ipp_t* response, const char* name) {
    ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_INTEGER);
    if (!attr) return 0;
    int smallest = INT_MAX;
    for (int i = 0; i < ippGetCount(attr); ++i) smallest = std::min(smallest, ippGetInteger(attr, i));
    return smallest > 0 && smallest != INT_MAX ? smallest : 0;
}

// The printer's paper that the server prints a custom size on: the nearest of its sizes within
// 1.76 mm on both sides, as cupsd matches a "Custom.…" media to the driver's page sizes.
std::optional<std::pair<int, int>> nearest_paper(ipp_t* response, int width, int length) {
    constexpr int kTolerance = 176;  // hundredths of a millimetre
    // IPP_TAG_ZERO matches any value type, as media names may come as keywords or as plain names.
    ipp_attribute_t* attr = ippFindAttribute(response, "media-supported", IPP_TAG_ZERO);
    if (!attr) return std::nullopt;
    std::optional<std::pair<int, int>> best;
    long best_distance = 0;
    for (int i = 0; i < ippGetCount(attr); ++i) {
        const char* name = ippGetString(attr, i, nullptr);
        // custom_min_… and custom_max_… bound the custom sizes; they are no paper.
        if (!name || std::strncmp(name, "custom_min_", 11) == 0 ||
            std::strncmp(name, "custom_max_", 11) == 0)
            continue;
        pwg_media_t* media = pwgMediaForPWG(name);
        if (!media) continue;
        long dw = media->width - width;
        long dl = media->length - length;
        // The limit itself is outside. Wanting 10100 by 15200, a paper of 10160 by 15240 differs
        // by 60 and 40 and is kept; wanting 10000 by 15000, it differs by 160 and 240 and is
        // dropped for its length. Sides are not swapped, so a rotated paper does not match.
        if (dw <= -kTolerance || dw >= kTolerance || dl <= -kTolerance || dl >= kTolerance) continue;
        long distance = dw * dw + dl * dl;
        // Compares squared distances, which order like the real ones: 60 and 40 give 5200. On a
        // tie the earlier paper stays.
        if (!best || distance < best_distance) {
            best = std::make_pair(media->width, media->length);
            best_distance = distance;
        }
    }
    return best;
}

// Requested together, so that one round trip serves resolution, paper and margins.
const std::vector<const char*> kCapabilityAttributes = {
    "printer-resolution-default",  "media-supported",           "media-left-margin-supported",
    "media-right-margin-supported", "media-top-margin-supported", "media-bottom-margin-supported"};

class CupsQueue final : public PrintQueue {
public:
    CupsQueue(std::string name, Connection http, cups_dest_t* dest, cups_dinfo_t* info)
        : name_(std::move(name)), http_(std::move(http)), dest_(dest), info_(info) {}
    // Frees what open_printer handed over. Members are destroyed after this body, so the
    // connection is still open while the info is freed.
    ~CupsQueue() override {
        cupsFreeDestInfo(info_);
        cupsFreeDests(1, dest_);
    }
    // A copy would free the same destination and info twice.
    CupsQueue(const CupsQueue&) = delete;
    CupsQueue& operator=(const CupsQueue&) = delete;

    const std::string& name() const override { return name_; }

    // Sends nothing. capabilities() uses `applied_` to find the paper, and create_job sends
    // `media_` and `orientation_`, so this has to come before either for the label size to count.
    void apply_label_media(const LabelMedia& media) override {
        applied_ = media;
        media_ = custom_media_name(media);
        orientation_ = media.landscape ? "4" : "3";
    }

    // Does not report failure: without a response all fields keep their defaults. Paper size and
    // margins are filled in only when a label size was applied and a paper matches it, so they are
    // either set together or left alone.
    PrinterCapabilities capabilities() override {
        PrinterCapabilities caps;
        auto response = printer_attributes(http_, name_, kCapabilityAttributes);
        if (!response) return caps;
        caps.resolution_dpi = resolution_of(response->get());
        if (applied_) {
            // From tenths to hundredths of a millimetre, the unit of pwg_media_t: 1016 becomes
            // 10160.
            if (auto paper = nearest_paper(response->get(), applied_->width_tenths * 10,
                                           applied_->height_tenths * 10)) {
                caps.media_width = paper->first;
                caps.media_length = paper->second;
                caps.left_margin = smallest_margin(response->get(), "media-left-margin-supported");
                caps.right_margin = smallest_margin(response->get(), "media-right-margin-supported");
                caps.top_margin = smallest_margin(response->get(), "media-top-margin-supported");
                caps.bottom_margin = smallest_margin(response->get(), "media-bottom-margin-supported");
            }
        }
        return caps;
    }

    // False only when the server answers not found for the PPD. Any doubt, such as a URI that does
    // not parse, no sink or another HTTP status, counts as having a driver.
    bool has_driver() override {
        // A class has no driver file of its own; its members each have theirs.
        auto type = printer_attributes(http_, name_, {"printer-type"});
        if (type) {
            ipp_attribute_t* attr = ippFindAttribute(type->get(), "printer-type", IPP_TAG_ENUM);
            if (attr && (ippGetInteger(attr, 0) & CUPS_PRINTER_CLASS)) return true;
        }
        // The driver is the queue's PPD; a raw queue has none, and the server answers not found.
        char uri[HTTP_MAX_URI], scheme[32], user[256], host[256], resource[HTTP_MAX_URI];
        int port = 0;
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                         "/printers/%s.ppd", name_.c_str());
        // Splits the URI just built to get its path. HTTP_URI_CODING_NONE leaves the
        // percent-encoding in place, as the request needs it.
        if (httpSeparateURI(HTTP_URI_CODING_NONE, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                            &port, resource, sizeof resource) < HTTP_URI_STATUS_OK) {
            return true;
        }
        // Only the status matters, so the PPD's content is thrown away.
        const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (sink < 0) return true;
        const http_status_t status = cupsGetFd(http_.get(), resource, sink);
        close(sink);
        return status != HTTP_STATUS_NOT_FOUND;
    }

    PrintResult<int> create_job(const std::string& title, const JobOptions& extra) override {
        cups_option_t* options = nullptr;
        int count = 0;
        // Empty until apply_label_media has run; the server's own media and orientation then stay
        // in force.
        if (!media_.empty()) {
            count = cupsAddOption("media", media_.c_str(), count, &options);
            count = cupsAddOption("orientation-requested", orientation_, count, &options);
        }
        // cupsAddOption replaces an option of the same name, so an entry here overrides the media
        // or orientation set above.
        for (const auto& [key, value] : extra) {
            count = cupsAddOption(key.c_str(), value.c_str(), count, &options);
        }
        int job_id = 0;
        ipp_status_t status =
            cupsCreateDestJob(http_.get(), dest_, info_, &job_id, title.c_str(), count, options);
        // Frees the list on success and failure alike, before the status is judged.
        cupsFreeOptions(count, options);
        // A good status without a positive job id is also a failure, since the later calls need
        // the id.
        if (status > IPP_STATUS_OK_CONFLICTING || job_id <= 0) return http_.failure();
        return job_id;
    }

    PrintResult<void> start_document(int job_id, const std::string& document_name,
                                     DocumentFormat format) override {
        const char* mime = format == DocumentFormat::Raw ? CUPS_FORMAT_RAW : "image/png";
        // No options here, as they went with the job. The final 1 marks this as the job's last
        // document, so the job takes exactly one.
        http_status_t status = cupsStartDestDocument(http_.get(), dest_, info_, job_id,
                                                     document_name.c_str(), mime, 0, nullptr, 1);
        // HTTP "continue" means that the server is ready for the document's bytes; write_document
        // relies on it.
        if (status != HTTP_STATUS_CONTINUE) return http_.failure();
        return {};
    }

    // Can be called repeatedly with successive pieces. Success means the whole piece was taken, so
    // the count is the full size and a caller never has to resend a rest.
    PrintResult<std::size_t> write_document(std::string_view bytes) override {
        http_status_t status = cupsWriteRequestData(http_.get(), bytes.data(), bytes.size());
        if (status != HTTP_STATUS_CONTINUE) return http_.failure();
        return bytes.size();
    }

    PrintResult<void> finish_document() override {
        // Ends the data and reads the server's verdict on the document, which successful writes
        // alone do not give.
        ipp_status_t status = cupsFinishDestDocument(http_.get(), dest_, info_);
        if (status > IPP_STATUS_OK_CONFLICTING) return http_.failure();
        return {};
    }

    void cancel_job(int job_id) override {
        // The job's own connection may be stuck in a failed request: use a fresh one.
        auto http = Connection::open();
        // Best effort: a failed connection or a refused cancel is dropped.
        if (http) (void)cupsCancelDestJob(http->get(), dest_, job_id);
    }

private:
    std::string name_;
    Connection http_;
    cups_dest_t* dest_;
    cups_dinfo_t* info_;
    std::optional<LabelMedia> applied_;
    std::string media_;
    const char* orientation_ = "3";
};

// The first value only; none for a missing attribute or a value that is not text.
std::optional<std::string> text_of(ipp_attribute_t* attr) {
    if (!attr) return std::nullopt;
    const char* text = ippGetString(attr, 0, nullptr);
    if (!text) return std::nullopt;
    return std::string(text);
}

// A device URI as a port name: credentials (user:password@) never leave the server.
std::string without_credentials(const std::string& uri) {
    auto scheme_end = uri.find("://");
    if (scheme_end == std::string::npos) return uri;
    auto authority = scheme_end + 3;
    // The authority ends at the first of these marks, or at the end of the text, so an '@' in the
    // path or query is not mistaken for the end of the credentials.
    auto authority_end = uri.find_first_of("/?#", authority);
    if (authority_end == std::string::npos) authority_end = uri.size();
    // Takes the last '@' of the authority, so a password containing one is removed whole. A hit
    // before `authority` lies outside it and counts as none.
    auto at = uri.rfind('@', authority_end - 1);
    if (at == std::string::npos || at < authority) return uri;
    return uri.substr(0, authority) + uri.substr(at + 1);
}

// The user's default as libcups resolves it: PRINTER or LPDEST, then the lpoptions files, then
// the server's default. cupsGetDefault2 skips lpoptions. The name comes without its instance.
std::optional<std::string> default_printer_name(http_t* http) {
    // A null name asks for the default. The name is copied out before the destination is freed.
    cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
    if (!dest) return std::nullopt;
    std::optional<std::string> name;
    if (dest->name && *dest->name) name = dest->name;
    cupsFreeDests(1, dest);
    return name;
}

// Reads one printer's run of attributes and leaves `attr`, a reference, at the first attribute
// after it or null; list_printers goes on from there. Attributes may come in any order, and one
// that is missing or has an unexpected type leaves its field at the default.
PrinterInfo printer_info_from(ipp_t* response, ipp_attribute_t*& attr) {
    PrinterInfo info;
    for (; attr && ippGetGroupTag(attr) == IPP_TAG_PRINTER; attr = ippNextAttribute(response)) {
        const char* name = ippGetName(attr);
        if (!name) continue;
        std::string_view key = name;
        if (key == "printer-name") {
            info.name = text_of(attr).value_or("");
        } else if (key == "printer-make-and-model") {
            info.make_and_model = text_of(attr);
        } else if (key == "device-uri") {
            if (auto uri = text_of(attr)) info.device_uri = without_credentials(*uri);
        } else if (key == "printer-state" && ippGetValueTag(attr) == IPP_TAG_ENUM) {
            info.state = ippGetInteger(attr, 0);
        } else if (key == "printer-state-reasons") {
            for (int i = 0; i < ippGetCount(attr); ++i) {
                const char* reason = ippGetString(attr, i, nullptr);
                // "none" is the server's word for no reason, so it is left out and a printer
                // without trouble has an empty list.
                if (reason && std::strcmp(reason, "none") != 0) info.state_reasons.emplace_back(reason);
            }
        } else if (key == "printer-is-shared" && ippGetValueTag(attr) == IPP_TAG_BOOLEAN) {
            info.shared = ippGetBoolean(attr, 0) != 0;
        } else if (key == "printer-type" && ippGetValueTag(attr) == IPP_TAG_ENUM) {
            // printer-type is a set of bits; only the remote bit is looked at.
            info.remote = (ippGetInteger(attr, 0) & CUPS_PRINTER_REMOTE) != 0;
        }
    }
    return info;
}

class CupsPrintSystem final : public PrintSystem {
public:
    PrintResult<std::unique_ptr<PrintQueue>> open_printer(const std::string& name) override {
        // Refused before connecting, with the same answer as for a queue that does not exist.
        if (!plausible_queue_name(name)) return not_found(name);
        auto http = Connection::open();
        if (!http) return http.failure();

        cups_dest_t* dest = nullptr;
        // Builds a one-entry destination list by hand instead of asking for all destinations. From
        // here on `dest` must be freed on each way out or handed to the queue.
        cupsAddDest(name.c_str(), nullptr, 0, &dest);
        if (!dest) return failure_of(kStatusInternal, "Out of memory");
        // Tells libcups where the queue is, so that it can query it directly.
        dest->num_options = cupsAddOption("printer-uri-supported", printer_uri(name).c_str(),
                                          dest->num_options, &dest->options);
        // Get-Printer-Attributes on the queue itself: an unknown name is answered at once.
        cups_dinfo_t* info = cupsCopyDestInfo(http->get(), dest);
        if (!info) {
            // Taken before the clean-up, while libcups still holds this request's error.
            PrintFailure failure = http->failure();
            cupsFreeDests(1, dest);
            // No info but no recorded error either: reported as an unknown printer, so that a
            // failure never carries a success status.
            if (failure.status == IPP_STATUS_OK) failure = not_found(name);
            return failure;
        }
        // The queue takes over connection, destination and info, and frees them in its destructor.
        return std::unique_ptr<PrintQueue>(
            std::make_unique<CupsQueue>(name, std::move(*http), dest, info));
    }

    PrintResult<std::vector<PrinterInfo>> list_printers() override {
        auto http = Connection::open();
        if (!http) return http.failure();
        static const char* const wanted[] = {
            "printer-name",          "printer-make-and-model", "device-uri",  "printer-state",
            "printer-state-reasons", "printer-is-shared",      "printer-type"};
        ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                     cupsUser());
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                      static_cast<int>(std::size(wanted)), nullptr, wanted);
        Ipp response(cupsDoRequest(http->get(), request, "/"));
        // A server without queues answers not-found: that is an empty list, not a failure.
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return std::vector<PrinterInfo>{};
        if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return http->failure();

        // Asked only after the list's status has been checked, because this look-up may replace
        // the last error.
        auto default_name = default_printer_name(http->get());
        std::vector<PrinterInfo> printers;
        ipp_attribute_t* attr = ippFirstAttribute(response.get());
        // Each printer is one run of printer-group attributes, and libcups puts a separator of
        // another group between runs. The inner loop skips separators and the leading operation
        // attributes.
        while (attr) {
            while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER) attr = ippNextAttribute(response.get());
            if (!attr) break;
            PrinterInfo info = printer_info_from(response.get(), attr);
            // `attr` is already past this printer, so skipping a nameless one still moves forward.
            if (info.name.empty()) continue;
            info.is_default = default_name && *default_name == info.name;
            printers.push_back(std::move(info));
        }
        return printers;
    }

    PrintResult<std::vector<std::string>> destination_names() override {
        auto http = Connection::open();
        if (!http) return http.failure();
        cups_dest_t* dests = nullptr;
        int count = cupsGetDests2(http->get(), &dests);
        // A count of zero is ambiguous, so the last error decides: not found means a server
        // without queues and gives an empty list, other errors are failures.
        if (count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING &&
            cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
            return http->failure();
        }
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            // An instance is a saved set of options for a queue, not another queue, so only the
            // plain entries are listed.
            if (!dests[i].instance && dests[i].name) names.emplace_back(dests[i].name);
        }
        cupsFreeDests(count, dests);
        return names;
    }

    // A bad name, a failed connection, a refused request and a missing attribute all give none.
    std::optional<int> printer_resolution(const std::string& name) override {
        if (!plausible_queue_name(name)) return std::nullopt;
        auto http = Connection::open();
        if (!http) return std::nullopt;
        auto response = printer_attributes(*http, name, {"printer-resolution-default"});
        if (!response) return std::nullopt;
        return resolution_of(response->get());
    }
};

// Not owned: whoever installs a system must keep it alive while it can still be in use.
std::atomic<PrintSystem*> installed{nullptr};

}  // namespace

PrintSystem& print_system() {
    if (PrintSystem* system = installed.load()) return *system;
    // Built on the first call that finds nothing installed, then kept; C++ makes this
    // initialisation run once even with several threads.
    static CupsPrintSystem cups;
    return cups;
}

// Null brings the CUPS system back. References handed out earlier keep pointing to the former
// system.
void set_print_system(PrintSystem* system) { installed.store(system); }

}  // namespace tiklon::platform::cups
