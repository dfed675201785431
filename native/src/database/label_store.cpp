/*
 * Stores label designs in a SQLite table and reads them back. Each command hands its work as a
 * lambda to with_database, which brings the schema up to date and lends the lambda an open
 * connection. There prepare_bound compiles a statement and binds its values, run or find_row steps
 * it, and RowReader moves the columns into a record. Binding and reading both go by position, so a
 * change to a statement's parameters or select list must be matched where it is bound or read.
 * Failures come back as fw::Error, with a prefix naming the stage for set-up and write errors.
 */
#include "database/label_store.h"

#include "framework/text.h"

#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>

namespace tiklon::database {
namespace {

// IF NOT EXISTS leaves an existing table untouched, so a column added here reaches older databases
// only through an ALTER statement such as the two below. UNIQUE on key makes saving a second label
// with the same key fail.
constexpr std::string_view kCreateTable =
    "CREATE TABLE IF NOT EXISTS labels ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT NOT NULL, "
    "description TEXT, "
    "key TEXT NOT NULL UNIQUE, "
    "width REAL NOT NULL, "
    "height REAL NOT NULL, "
    "shape_type TEXT NOT NULL DEFAULT 'rectangle', "
    "margin REAL NOT NULL DEFAULT 0, "
    "json TEXT NOT NULL, "
    "thumbnail_base64 TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)";
// SQLite adds a NOT NULL column only with a non-null default; rows already in the table then read
// as 'rectangle'.
constexpr std::string_view kAddShapeType =
    "ALTER TABLE labels ADD COLUMN shape_type TEXT NOT NULL DEFAULT 'rectangle'";
constexpr std::string_view kAddMargin = "ALTER TABLE labels ADD COLUMN margin REAL NOT NULL DEFAULT 0";
constexpr std::string_view kCreateIndex = "CREATE INDEX IF NOT EXISTS idx_labels_key ON labels(key)";
// The list's sort key. Without it every page reads every row, and created_at lies after the design
// and its thumbnail, on the rows' overflow pages: a page took seconds at 50,000 designs.
constexpr std::string_view kCreateSortIndex =
    "CREATE INDEX IF NOT EXISTS idx_labels_created ON labels(datetime(created_at))";

// The numbers follow the order in which save_label passes its values; ?10 and ?11 get the same
// timestamp.
constexpr std::string_view kInsert =
    "INSERT INTO labels (name, description, key, width, height, shape_type, margin, json, thumbnail_base64, "
    "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
// key and created_at are left out of the SET list, so an update keeps both. The id comes last, as
// ?10.
constexpr std::string_view kUpdate =
    "UPDATE labels SET name = ?1, description = ?2, width = ?3, height = ?4, shape_type = ?5, margin = ?6, "
    "json = ?7, thumbnail_base64 = ?8, updated_at = ?9 WHERE id = ?10";
constexpr std::string_view kDelete = "DELETE FROM labels WHERE id = ?1";
constexpr std::string_view kCountAll = "SELECT COUNT(*) FROM labels";
// ?1 appears twice but is bound once, so a single pattern searches both columns. The condition
// must stay equal to that of kPageMatching, or the total would not fit the pages.
constexpr std::string_view kCountMatching =
    "SELECT COUNT(*) FROM labels WHERE name LIKE ?1 OR description LIKE ?1";
// The ORDER BY expression has to stay the same as the one in kCreateSortIndex, since SQLite uses
// an index on an expression only for that very expression.
constexpr std::string_view kPageAll =
    "SELECT id, name, description, key, width, height, thumbnail_base64, created_at FROM labels "
    "ORDER BY datetime(created_at) DESC LIMIT ?1 OFFSET ?2";
// The pattern takes ?1 here, which moves limit and offset to ?2 and ?3. The select list is the
// same as in kPageAll because read_list_item reads both.
constexpr std::string_view kPageMatching =
    "SELECT id, name, description, key, width, height, thumbnail_base64, created_at FROM labels "
    "WHERE name LIKE ?1 OR description LIKE ?1 ORDER BY datetime(created_at) DESC LIMIT ?2 OFFSET ?3";
constexpr std::string_view kSelectById =
    "SELECT name, description, key, width, height, json FROM labels WHERE id = ?1";
// get_label_by_key reads these columns by number, from id as 0 to updated_at as 11.
constexpr std::string_view kSelectByKey =
    "SELECT id, name, description, key, width, height, shape_type, margin, json, thumbnail_base64, "
    "created_at, updated_at FROM labels WHERE key = ?1";

constexpr std::string_view kInvalidKey = "Invalid key: must be 10 ASCII characters";
constexpr std::string_view kNotFound = "Label not found";

fw::Error prefixed(std::string_view prefix, std::string_view detail) {
    return fw::make_error(std::string(prefix).append(detail));
}

// The overload chosen by the argument's C++ type decides the SQLite type that is bound.
fw::Result<void> bind_value(Statement& statement, int index, std::string_view text) {
    return statement.bind_text(index, text);
}
fw::Result<void> bind_value(Statement& statement, int index, double value) {
    return statement.bind_double(index, value);
}
// A plain int would be ambiguous between this overload and the double one, so callers pass
// std::int64_t.
fw::Result<void> bind_value(Statement& statement, int index, std::int64_t value) {
    return statement.bind_int64(index, value);
}

// Prepares `sql` and binds the values to ?1, ?2, … in order.
template <class... Values>
fw::Result<Statement> prepare_bound(Connection& db, std::string_view sql, const Values&... values) {
    auto statement = db.prepare(sql);
    if (!statement) return statement;
    fw::Result<void> bound;
    // SQLite numbers parameters from 1, so the counter is raised before each bind: the ten values
    // of kUpdate go to 1 through 10.
    int index = 0;
    // With no values the fold below expands to nothing and leaves the lambda unused, hence the
    // attribute.
    [[maybe_unused]] auto bind_next = [&](const auto& value) {
        // Once a bind has failed, the remaining values are skipped and the first error is the one
        // returned.
        if (bound) bound = bind_value(*statement, ++index, value);
    };
    (bind_next(values), ...);
    if (!bound) return std::move(bound).take_error();
    return statement;
}

// Runs a statement that yields no rows.
template <class... Values>
fw::Result<void> run(Connection& db, std::string_view sql, const Values&... values) {
    auto statement = prepare_bound(db, sql, values...);
    if (!statement) return std::move(statement).take_error();
    // One step carries an INSERT, UPDATE or DELETE without RETURNING to its end, so the row flag
    // in the result is not needed.
    auto stepped = statement->step();
    if (!stepped) return std::move(stepped).take_error();
    return fw::ok();
}

// Reads columns into fields, stopping at the first failure.
class RowReader {
public:
    // Only a reference is kept: the statement must outlive the reader and stay on the same row
    // until the last column is read.
    explicit RowReader(const Statement& statement) : statement_(statement) {}

    // Columns count from 0, unlike bound parameters, which count from 1.
    RowReader& text(int column, std::string& out) { return take(statement_.read_text(column), out); }
    RowReader& real(int column, double& out) { return take(statement_.read_double(column), out); }
    RowReader& integer(int column, std::int64_t& out) { return take(statement_.read_int64(column), out); }

    fw::Result<void> status() const {
        if (error_) return *error_;
        return fw::ok();
    }

private:
    template <class T>
    RowReader& take(fw::Result<T>&& value, T& out) {
        // The column has already been read when this runs. After an earlier error its value is
        // dropped, so that error is kept and later fields hold their defaults.
        if (error_) return *this;
        if (value) {
            out = std::move(value).value();
        } else {
            error_ = std::move(value).take_error();
        }
        return *this;
    }

    const Statement& statement_;
    std::optional<fw::Error> error_;
};

// Prepares and steps a lookup; no row is "Label not found".
template <class... Values>
fw::Result<Statement> find_row(Connection& db, std::string_view sql, const Values&... values) {
    auto statement = prepare_bound(db, sql, values...);
    if (!statement) return statement;
    // The statement is returned standing on its first row, so callers read columns at once and
    // must not step again. Both lookups select by a unique column, so there is no second row to
    // miss.
    auto row = statement->step();
    if (!row) return std::move(row).take_error();
    if (!*row) return fw::make_error(std::string(kNotFound));
    return statement;
}

// init_database, then a connection of the command's own, which is closed before the answer leaves.
template <class Body>
auto with_database(const std::filesystem::path& app_data_dir, Body&& body)
    -> decltype(body(std::declval<Connection&>())) {
    // init_database uses a connection of its own that is closed when it returns; only the path is
    // carried over to the open below.
    auto file = init_database(app_data_dir);
    // Messages nest, for example "DB init error: open db failed: ..." followed by SQLite's text.
    if (!file) return prefixed("DB init error: ", file.error());
    auto connection = open_database(*file);
    if (!connection) return prefixed("DB open error: ", connection.error());
    // The connection lives until the body has returned, so the body must copy out what it needs
    // and let no Statement escape in its answer.
    return body(*connection);
}

fw::Result<std::int64_t> read_count(Connection& db, std::string_view sql, const std::string& pattern) {
    // An empty pattern goes with a statement that has no parameter; binding a value to that one
    // would be an out-of-range error.
    auto statement = pattern.empty() ? prepare_bound(db, sql) : prepare_bound(db, sql, pattern);
    if (!statement) return std::move(statement).take_error();
    auto row = statement->step();
    if (!row) return std::move(row).take_error();
    // COUNT(*) without GROUP BY yields one row even for an empty table, so this is only a guard.
    if (!*row) return std::int64_t{0};
    return statement->read_int64(0);
}

fw::Result<LabelListItem> read_list_item(const Statement& statement) {
    LabelListItem item;
    RowReader reader(statement);
    // The numbers follow the select list shared by kPageAll and kPageMatching.
    reader.integer(0, item.id)
        .text(1, item.name)
        .text(2, item.description)
        .text(3, item.key)
        .real(4, item.width)
        .real(5, item.height)
        .text(6, item.thumbnail_base64)
        .text(7, item.created_at);
    if (auto read = reader.status(); !read) return std::move(read).take_error();
    return item;
}

}  // namespace

std::filesystem::path database_path(const std::filesystem::path& app_data_dir) {
    return app_data_dir / "label-designer-desktop" / "data.db";
}

fw::Error app_data_dir_failure(std::string_view resolver_error) {
    return prefixed("DB init error: resolve app_data_dir failed: ", resolver_error);
}

fw::Result<Connection> open_database(const std::filesystem::path& file) { return Connection::open(file); }

// Runs before every command, so each step must do no harm when repeated. The order matters: the
// folder before the file, the table before the columns and indexes that refer to it.
fw::Result<std::filesystem::path> init_database(const std::filesystem::path& app_data_dir) {
    auto file = database_path(app_data_dir);
    std::error_code ec;
    // A folder that already exists is not an error and leaves ec clear.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        // For example "create data dir failed: Permission denied (os error 13)" on Linux.
        return prefixed("create data dir failed: ",
                        ec.message() + " (os error " + std::to_string(ec.value()) + ")");
    }
    auto db = open_database(file);
    if (!db) return prefixed("open db failed: ", db.error());
    if (auto created = db->execute(kCreateTable); !created) return prefixed("create table failed: ", created.error());
    // Fails with "duplicate column name" once the column exists; that is the normal case.
    (void)db->execute(kAddShapeType);
    (void)db->execute(kAddMargin);
    if (auto indexed = db->execute(kCreateIndex); !indexed) return prefixed("create index failed: ", indexed.error());
    if (auto sorted = db->execute(kCreateSortIndex); !sorted) return prefixed("create index failed: ", sorted.error());
    return file;
}

std::string_view list_page_statement(bool filtered) { return filtered ? kPageMatching : kPageAll; }

bool is_valid_label_key(std::string_view key) {
    // The size is in bytes. Eight ASCII letters and an é make 10 bytes and pass here, but the é
    // fails the loop below.
    if (key.size() != 10) return false;
    for (char c : key) {
        // char may be signed; without the cast, bytes from 0x80 up would be negative and pass as
        // ASCII.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// " box " becomes "%box%", which finds the word anywhere in the column. A % or _ inside the
// keyword keeps its LIKE meaning, so "a_c" also finds "abc".
std::string search_pattern(std::string_view keyword) {
    const auto trimmed = fw::trim_white_space(keyword);
    if (trimmed.empty()) return {};
    return "%" + std::string(trimmed) + "%";
}

std::string format_timestamp(std::chrono::sys_time<std::chrono::nanoseconds> instant) {
    using namespace std::chrono;
    // floor rounds towards the past, so even for instants before 1970 the time of day below is not
    // negative.
    const auto day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(instant - day)};
    // Lies between 0 and 999,999,999, the part the whole seconds above leave out.
    const auto nanos = (instant - floor<seconds>(instant)).count();
    char text[64];
    int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld", static_cast<int>(date.year()),
                               static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                               static_cast<long long>(time.hours().count()),
                               static_cast<long long>(time.minutes().count()),
                               static_cast<long long>(time.seconds().count()));
    std::string out(text, static_cast<std::size_t>(length));
    if (nanos != 0) {
        // 120,000,000 ns divides by a million and gives ".120"; 120,500,000 divides only by a
        // thousand and gives ".120500"; 1 gives ".000000001". The zero padding keeps the digits in
        // their decimal places.
        if (nanos % 1'000'000 == 0) {
            length = std::snprintf(text, sizeof text, ".%03lld", static_cast<long long>(nanos / 1'000'000));
        } else if (nanos % 1'000 == 0) {
            length = std::snprintf(text, sizeof text, ".%06lld", static_cast<long long>(nanos / 1'000));
        } else {
            length = std::snprintf(text, sizeof text, ".%09lld", static_cast<long long>(nanos));
        }
        out.append(text, static_cast<std::size_t>(length));
    }
    // sys_time counts in UTC, so the offset is constant.
    return out + "+00:00";
}

std::string current_timestamp() {
    return format_timestamp(std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

fw::Result<std::int64_t> save_label(const std::filesystem::path& app_data_dir, const SaveLabelArgs& args) {
    return with_database(app_data_dir, [&](Connection& db) -> fw::Result<std::int64_t> {
        // Checked after the database is set up, so a set-up failure is reported ahead of a bad
        // key.
        if (!is_valid_label_key(args.key)) return fw::make_error(std::string(kInvalidKey));
        // One reading serves both time columns, so a new row has equal created_at and updated_at.
        const auto now = current_timestamp();
        auto inserted = run(db, kInsert, std::string_view(args.name), std::string_view(args.description),
                            std::string_view(args.key), args.width, args.height, std::string_view(args.shape_type),
                            args.margin, std::string_view(args.json), std::string_view(args.thumbnail_base64),
                            std::string_view(now), std::string_view(now));
        if (!inserted) return prefixed("DB insert error: ", inserted.error());
        // SQLite keeps this value per connection, and this one belongs to the command alone, so
        // another writer's insert cannot replace it.
        return db.last_insert_rowid();
    });
}

fw::Result<void> update_label(const std::filesystem::path& app_data_dir, const UpdateLabelArgs& args) {
    return with_database(app_data_dir, [&](Connection& db) -> fw::Result<void> {
        const auto now = current_timestamp();
        // The values follow the numbering in kUpdate, with the id last rather than first as in the
        // struct.
        auto updated = run(db, kUpdate, std::string_view(args.name), std::string_view(args.description), args.width,
                           args.height, std::string_view(args.shape_type), args.margin, std::string_view(args.json),
                           std::string_view(args.thumbnail_base64), std::string_view(now), args.id);
        if (!updated) return prefixed("DB update error: ", updated.error());
        // An id that matches no row changes nothing and still answers ok.
        return fw::ok();
    });
}

fw::Result<void> delete_label(const std::filesystem::path& app_data_dir, std::int64_t id) {
    return with_database(app_data_dir, [&](Connection& db) -> fw::Result<void> {
        // As with an update, deleting an id that is not there counts as success.
        if (auto deleted = run(db, kDelete, id); !deleted) return prefixed("DB delete error: ", deleted.error());
        return fw::ok();
    });
}

fw::Result<LabelPage> list_labels(const std::filesystem::path& app_data_dir, const ListLabelsArgs& args) {
    return with_database(app_data_dir, [&](Connection& db) -> fw::Result<LabelPage> {
        // The pattern is always bound, never part of the statement's text.
        const auto pattern = args.keyword ? search_pattern(*args.keyword) : std::string();
        // A missing keyword and a blank one both give an empty pattern, and both take the
        // unfiltered statements.
        const bool filtered = !pattern.empty();
        LabelPage page;
        auto total = read_count(db, filtered ? kCountMatching : kCountAll, pattern);
        if (!total) return std::move(total).take_error();
        page.total = *total;
        // The two statements number their parameters differently, so the pattern is bound only in
        // the filtered case. Limit 20 with offset 40 answers the 41st to 60th newest labels.
        auto statement = filtered ? prepare_bound(db, list_page_statement(true), std::string_view(pattern), args.limit,
                                                  args.offset)
                                  : prepare_bound(db, list_page_statement(false), args.limit, args.offset);
        if (!statement) return std::move(statement).take_error();
        while (true) {
            auto row = statement->step();
            if (!row) return std::move(row).take_error();
            if (!*row) break;
            auto item = read_list_item(*statement);
            // One row that cannot be read fails the whole list instead of being left out.
            if (!item) return std::move(item).take_error();
            page.items.push_back(std::move(item).value());
        }
        return page;
    });
}

fw::Result<LabelDesignRow> get_label(const std::filesystem::path& app_data_dir, std::int64_t id) {
    return with_database(app_data_dir, [&](Connection& db) -> fw::Result<LabelDesignRow> {
        auto statement = find_row(db, kSelectById, id);
        if (!statement) return std::move(statement).take_error();
        LabelDesignRow design;
        RowReader reader(*statement);
        // The numbers follow kSelectById, which has no id column, so name is 0 here and not 1.
        reader.text(0, design.name)
            .text(1, design.description)
            .text(2, design.key)
            .real(3, design.width)
            .real(4, design.height)
            .text(5, design.json);
        if (auto read = reader.status(); !read) return std::move(read).take_error();
        return design;
    });
}

fw::Result<StoredLabel> get_label_by_key(const std::filesystem::path& app_data_dir, std::string_view key) {
    return with_database(app_data_dir, [&](Connection& db) -> fw::Result<StoredLabel> {
        // The key's form is not checked: a malformed one matches no row and ends as "Label not
        // found".
        auto statement = find_row(db, kSelectByKey, key);
        if (!statement) return std::move(statement).take_error();
        StoredLabel label;
        // Rows from before these columns existed, or written by other programs, may hold anything
        // there: fall back to the column defaults.
        auto shape_type = statement->read_text(6);
        // read_text fails on NULL, on other storage classes and on bad UTF-8, and each of these
        // ends in the default.
        label.shape_type = shape_type ? std::move(shape_type).value() : std::string("rectangle");
        auto margin = statement->read_double(7);
        label.margin = margin ? *margin : 0.0;
        // Columns 6 and 7 stay out of this chain, because a failure inside it fails the whole
        // lookup.
        RowReader reader(*statement);
        reader.integer(0, label.id)
            .text(1, label.name)
            .text(2, label.description)
            .text(3, label.key)
            .real(4, label.width)
            .real(5, label.height)
            .text(8, label.json)
            .text(9, label.thumbnail_base64)
            .text(10, label.created_at)
            .text(11, label.updated_at);
        if (auto read = reader.status(); !read) return std::move(read).take_error();
        return label;
    });
}

}  // namespace tiklon::database
