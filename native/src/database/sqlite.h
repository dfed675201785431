// A thin owning layer over the SQLite C API: one connection, its prepared statements, and the
// error texts the label store answers with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tiklon::database {

class Statement;

class Connection {
public:
    // Read-write, create, URI names, no per-connection mutex; extended result codes; 5000 ms
    // busy time-out. The error is the database error text.
    static fw::Result<Connection> open(const std::filesystem::path& file);

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Closing failures are ignored: nothing can be done about them here.
    ~Connection();

    fw::Result<Statement> prepare(std::string_view sql);
    // Prepares and steps once a statement that takes no parameters and yields no rows.
    fw::Result<void> execute(std::string_view sql);
    std::int64_t last_insert_rowid() const;

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1. Texts are bound with their byte length, so a U+0000 inside
    // survives.
    fw::Result<void> bind_text(int index, std::string_view text);
    fw::Result<void> bind_double(int index, double value);
    fw::Result<void> bind_int64(int index, std::int64_t value);

    // True when a row is ready, false when the statement has run to its end.
    fw::Result<bool> step();

    // Columns are numbered from 0. Text accepts only TEXT holding valid UTF-8, double accepts REAL
    // and INTEGER, int64 accepts only INTEGER; anything else is a read failure.
    fw::Result<std::string> read_text(int column) const;
    fw::Result<double> read_double(int column) const;
    fw::Result<std::int64_t> read_int64(int column) const;

private:
    friend class Connection;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    fw::Error bind_failure(int rc) const;
    fw::Error column_type_error(int column) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// "invalid utf-8 sequence of {n} bytes from index {i}" or "incomplete utf-8 byte sequence from
// index {i}" for the first fault in `bytes`; empty when the bytes are valid UTF-8.
std::string utf8_fault(std::string_view bytes);

}  // namespace tiklon::database
