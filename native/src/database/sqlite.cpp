/*
 * Wraps SQLite's C interface in two owners, Connection and Statement, whose destructors release
 * the handles. Work runs in a fixed order: open, prepare, bind, step, then read columns while step
 * has answered true. Status codes become fw::Error values, with the text taken from the connection
 * where there is one. Column reads check the storage class first, so SQLite's silent conversions
 * stay out, apart from integers read as doubles.
 */
#include "database/sqlite.h"

#include <sqlite3.h>

#include <utility>

#include "framework/utf8.h"

namespace tiklon::database {
namespace {

// NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use one at the
// same time.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
// How long a call waits for another connection's lock before it fails as busy.
constexpr int kBusyTimeoutMs = 5000;

// For failures that have no connection to ask for a message.
fw::Error code_error(int rc) {
    return fw::make_error("Error code " + std::to_string(rc) + ": " + sqlite3_errstr(rc));
}

fw::Error connection_error(sqlite3* db, int rc) {
    if (db == nullptr) return code_error(rc);
    // sqlite3_errmsg describes the latest call on this connection, so it has to be asked before
    // any other call is made.
    return fw::make_error(sqlite3_errmsg(db));
}

const char* storage_class_name(int type) {
    switch (type) {
        case SQLITE_NULL: return "Null";
        case SQLITE_INTEGER: return "Integer";
        case SQLITE_FLOAT: return "Real";
        case SQLITE_TEXT: return "Text";
        default: return "Blob";
    }
}

}  // namespace

// An empty answer means the bytes are valid. Indexes count bytes, not characters.
std::string utf8_fault(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto sequence = fw::utf8_sequence_at(bytes, at);
        switch (sequence.fault) {
            // This break leaves only the switch; the step below then moves past the whole
            // sequence.
            case fw::Utf8Sequence::Fault::none: break;
            case fw::Utf8Sequence::Fault::truncated:
                return "incomplete utf-8 byte sequence from index " + std::to_string(at);
            case fw::Utf8Sequence::Fault::invalid:
                return "invalid utf-8 sequence of " + std::to_string(sequence.size) + " bytes from index " +
                       std::to_string(at);
        }
        at += sequence.size;
    }
    return {};
}

// ---- Connection

fw::Result<Connection> Connection::open(const std::filesystem::path& file) {
    // URI names are allowed, so a relative name that happens to start with "file:" must not be
    // read as a URI.
    std::string name = file.native();
    // "file:x.db" becomes "./file:x.db", the same file by a name SQLite takes as a plain path. An
    // absolute path starts with a slash and needs no change.
    if (file.is_relative() && name.starts_with("file:")) name = "./" + name;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, kOpenFlags, nullptr);
    Connection connection(db);  // closes on every path from here on
    // SQLite usually supplies a handle even when opening fails, and its message is used; without
    // one the code alone is described.
    if (rc != SQLITE_OK) return connection_error(db, rc);
    // From here on, result codes carry extra detail above the low byte, which is why prepare masks
    // them.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return connection;
}

// Emptying the source leaves one owner, so the handle is closed once.
Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        if (db_ != nullptr) sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    // The v2 form puts off the real close while statements are still open, so a Statement
    // destroyed later still has a valid handle to finalize.
    if (db_ != nullptr) sqlite3_close_v2(db_);
}

fw::Result<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // The length is passed, so the text needs no terminating zero. Only the first statement in it
    // is compiled.
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        // A statement SQLite cannot compile names the place where it stopped.
        const int offset = sqlite3_error_offset(db_);
        // The low byte holds the primary code: an extended 257 masks to 1, SQLITE_ERROR. The
        // offset is negative when the error points at no place in the text.
        if ((rc & 0xFF) == SQLITE_ERROR && offset >= 0) {
            return fw::make_error(std::string(sqlite3_errmsg(db_)) + " in " + std::string(sql) + " at offset " +
                                  std::to_string(offset));
        }
        return connection_error(db_, rc);
    }
    // Blank or comment-only SQL compiles without error but gives no statement.
    if (stmt == nullptr) return fw::make_error("empty statement: " + std::string(sql));
    return Statement(db_, stmt);
}

fw::Result<void> Connection::execute(std::string_view sql) {
    auto statement = prepare(sql);
    if (!statement) return std::move(statement).take_error();
    // A single step is enough for statements that return no rows; a row, if there were one, would
    // be dropped.
    auto stepped = statement->step();
    if (!stepped) return std::move(stepped).take_error();
    return fw::ok();
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }


// ---- Statement

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // Finalizing null does nothing, so assigning to a moved-from statement works too.
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

fw::Error Statement::bind_failure(int rc) const { return connection_error(db_, rc); }

fw::Result<void> Statement::bind_text(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need only last for this call.
    const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) return bind_failure(rc);
    return fw::ok();
}

fw::Result<void> Statement::bind_double(int index, double value) {
    // SQLite stores NaN as NULL, which a NOT NULL column then refuses at step.
    const int rc = sqlite3_bind_double(stmt_, index, value);
    if (rc != SQLITE_OK) return bind_failure(rc);
    return fw::ok();
}

fw::Result<void> Statement::bind_int64(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) return bind_failure(rc);
    return fw::ok();
}

// True means a row is ready to read, false that the statement has finished.
fw::Result<bool> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return connection_error(db_, rc);
}

fw::Error Statement::column_type_error(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    // For example "Invalid column type Null at index: 2, name: description".
    return fw::make_error(std::string("Invalid column type ") + storage_class_name(sqlite3_column_type(stmt_, column)) +
                          " at index: " + std::to_string(column) + ", name: " + (name != nullptr ? name : ""));
}

fw::Result<std::string> Statement::read_text(int column) const {
    // Checked before the text is fetched, because sqlite3_column_text would turn a number into
    // text and hide its type.
    if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return column_type_error(column);
    // The pointer first, then the length: the text may hold U+0000.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    if (bytes == nullptr) {
        const int rc = sqlite3_errcode(db_);
        // A null pointer can mean that memory ran out or that the text is empty; only the first is
        // an error.
        if (rc == SQLITE_NOMEM) return connection_error(db_, rc);
        return std::string();
    }
    std::string text(bytes, static_cast<std::size_t>(size));
    // SQLite does not verify UTF-8 when it stores text, so the check is made on reading.
    if (auto fault = utf8_fault(text); !fault.empty()) {
        return fw::make_error("Conversion error from type Text at index: " + std::to_string(column) + ", " + fault);
    }
    return text;
}

fw::Result<double> Statement::read_double(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_FLOAT: return sqlite3_column_double(stmt_, column);
        // A stored 4 reads as 4.0; integers beyond 2^53 may be rounded.
        case SQLITE_INTEGER: return static_cast<double>(sqlite3_column_int64(stmt_, column));
        default: return column_type_error(column);
    }
}

fw::Result<std::int64_t> Statement::read_int64(int column) const {
    // Stricter than read_double: a REAL is refused, even a whole one such as 4.0.
    if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) return column_type_error(column);
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
}

}  // namespace tiklon::database
