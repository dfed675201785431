// The printing layer: what the label printing and printer discovery code needs of a print
// spooler, backed by the CUPS server the client library is pointed at (CUPS_SERVER, client.conf).
// An interface, so that tests can stand in a fake.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/result.h"

namespace tiklon::platform::cups {

// A failed call: the CUPS status (ipp_status_t, as cupsLastError gives it) and its message.
struct PrintFailure {
    std::uint32_t status = 0;
    std::string message;
};

// A result of the layer: the failure carries the CUPS status beside its message.
template <class T>
class [[nodiscard]] PrintResult : public fw::Result<T, PrintFailure> {
public:
    using fw::Result<T, PrintFailure>::Result;
    PrintResult() requires std::is_void_v<T> = default;

    std::uint32_t status() const { return this->failure().status; }
    const std::string& message() const { return this->failure().message; }
};

// A status in upper-case hexadecimal without leading zeros, as error texts write it after "0x"
// (0x406 gives "406", 0 gives "0").
std::string status_hex(std::uint32_t status);

// Statuses the layer itself reports (the same values as libcups' ipp_status_t).
inline constexpr std::uint32_t kStatusNotFound = 0x0406;      // no queue of that name
inline constexpr std::uint32_t kStatusInternal = 0x0500;      // a local failure (short write, ...)
inline constexpr std::uint32_t kStatusUnavailable = 0x0502;   // the server cannot be reached

// A server that takes no step of a request (connecting, answering, reading what is sent) within
// this time fails the request with kStatusUnavailable: a hung server never holds a command for long.
inline constexpr std::chrono::seconds kRequestTimeout{5};

// The label's paper: its size in tenths of a millimetre (1 ... 32767) and its orientation.
struct LabelMedia {
    int width_tenths = 0;
    int height_tenths = 0;
    bool landscape = false;
};

// The CUPS media name of a custom size: "Custom.50.8x25.4mm" for 508 x 254 tenths,
// "Custom.50x30mm" for 500 x 300.
std::string custom_media_name(const LabelMedia& media);

enum class DocumentFormat {
    Raw,  // bytes for the printer as they are (CUPS_FORMAT_RAW)
    Png,  // one page, a PNG image; the server's filters turn it into the printer's language
};

// Extra IPP job attributes as name/value texts (e.g. {"ppi", "203"}).
using JobOptions = std::vector<std::pair<std::string, std::string>>;

// What the printable area of a page needs: the printer's resolution and the paper it uses for
// the label applied, with its margins.
struct PrinterCapabilities {
    std::optional<int> resolution_dpi;  // printer-resolution-default (horizontal), when positive
    // The printer's own paper nearest the label (within CUPS's tolerance), in hundredths of a
    // millimetre; 0 when it has no media list (raw queues): the label's size then stands.
    int media_width = 0;
    int media_length = 0;
    int left_margin = 0;
    int right_margin = 0;
    int top_margin = 0;
    int bottom_margin = 0;
};

// One queue of the server, as the CUPS-Get-Printers request reports it.
struct PrinterInfo {
    std::string name;
    std::optional<std::string> make_and_model;
    std::optional<std::string> device_uri;  // any user:password@ removed
    bool is_default = false;
    std::optional<int> state;  // printer-state: 3 idle, 4 processing, 5 stopped
    std::vector<std::string> state_reasons;  // "none" left out
    std::optional<bool> shared;
    std::optional<bool> remote;  // CUPS_PRINTER_REMOTE of printer-type
};

// An open printer: the settings applied to it last only as long as the object. Not shared
// between threads; every job opens its own.
class PrintQueue {
public:
    virtual ~PrintQueue() = default;

    virtual const std::string& name() const = 0;

    // Uses the label's paper for the jobs that follow: each carries it as its media. Nothing of
    // the user's own settings (lpoptions) is read or changed.
    virtual void apply_label_media(const LabelMedia& media) = 0;

    // The resolution, and the paper for the label applied last (none before apply_label_media).
    virtual PrinterCapabilities capabilities() = 0;

    // Whether the server has a driver for this printer, to turn a page into the printer's own
    // language. A raw queue has none: it hands the device whatever it is sent. True when the server
    // cannot tell (the job's own steps then report what fails).
    virtual bool has_driver() = 0;

    // Creates a job with that name, carrying the paper applied and `options`; answers its id.
    virtual PrintResult<int> create_job(const std::string& title, const JobOptions& options = {}) = 0;
    // Starts the job's one and only document.
    virtual PrintResult<void> start_document(int job_id, const std::string& document_name,
                                             DocumentFormat format) = 0;
    // Sends bytes of the started document; answers the number of bytes the server took.
    virtual PrintResult<std::size_t> write_document(std::string_view bytes) = 0;
    // Ends the document, which queues the job.
    virtual PrintResult<void> finish_document() = 0;
    // Cancels a job after a failed step, so that no empty job lingers. Failures are ignored.
    virtual void cancel_job(int job_id) = 0;
};

class PrintSystem {
public:
    virtual ~PrintSystem() = default;

    // Opens a printer by its queue name. Asks the server directly, so a name that no queue has
    // fails at once with kStatusNotFound rather than after a search of the network.
    virtual PrintResult<std::unique_ptr<PrintQueue>> open_printer(const std::string& name) = 0;

    // Every queue of the server with its details (IPP CUPS-Get-Printers).
    virtual PrintResult<std::vector<PrinterInfo>> list_printers() = 0;

    // The destination names the client library knows (cupsGetDests2), instances left out.
    virtual PrintResult<std::vector<std::string>> destination_names() = 0;

    // printer-resolution-default of a queue, horizontal dots per inch; none when the queue is
    // unknown, reports none, or the server cannot be asked.
    virtual std::optional<int> printer_resolution(const std::string& name) = 0;
};

// The process-wide print system the commands use: CUPS unless a test installed another. The CUPS
// implementation connects to the server anew for each call, so it may be used from any thread.
PrintSystem& print_system();
// Installs `system` in place of CUPS (tests); nullptr restores CUPS. Not thread-safe: call
// before any command runs.
void set_print_system(PrintSystem* system);

}  // namespace tiklon::platform::cups
