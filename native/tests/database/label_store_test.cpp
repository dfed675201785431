/*
 * Runs the label store's functions against a real SQLite file in a temporary folder. Store calls
 * get the application folder and set the database up themselves, while raw() and exec() go round
 * the store to prepare or inspect the same file. Tests of older or foreign tables therefore create
 * theirs before the first store call, which then has to adopt what it finds. Error texts are
 * mostly compared whole, so a change of wording in the store shows up here. The last test needs no
 * database and checks only how timestamps are written.
 */
#include "database/label_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "support/temp_dir.h"

namespace tiklon::database {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Binary mode keeps every byte as stored, so two reads can be compared to show that a command
// wrote nothing.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Only the key has no default, because it must differ between rows. "rounded" and 1.5 deliberately
// differ from the "rectangle" and 0 that the store falls back to, so a test can tell a stored
// value from a default.
SaveLabelArgs design(std::string key, std::string name = "Shipping", std::string description = "Parcel label") {
    SaveLabelArgs args;
    args.name = std::move(name);
    args.description = std::move(description);
    args.key = std::move(key);
    args.width = 50;
    args.height = 30;
    args.shape_type = "rounded";
    args.margin = 1.5;
    args.json = R"({"attrs":{},"children":[]})";
    args.thumbnail_base64 = "data:image/png;base64,iVBORw0KGgo=";
    return args;
}

class LabelStore : public ::testing::Test {
protected:
    // Parents of the application folder are missing too: the first command makes them.
    std::filesystem::path app() const { return dir_.path() / "roaming" / "com.vemra.tiklon"; }
    std::filesystem::path file() const { return database_path(app()); }

    // A connection of the test's own, as another program would open the file.
    Connection raw() {
        // SQLite creates a missing file but not a missing folder, so the folder has to exist
        // before the open. No table is made here: a test that needs one calls the store first or
        // creates its own.
        std::filesystem::create_directories(file().parent_path());
        auto db = Connection::open(file());
        EXPECT_TRUE(db.ok()) << db.error();
        return std::move(db).value();
    }
    // The connection is a temporary that lasts only for this statement, so none is left open when
    // the store opens the file next. A failed ASSERT leaves only this helper; the calling test
    // carries on.
    void exec(std::string_view sql) {
        auto done = raw().execute(sql);
        ASSERT_TRUE(done.ok()) << done.error();
    }
    // A table without declared types or NOT NULL, as another program might have made it: every
    // value keeps the storage class it was written with.
    void make_loose_table() {
        // Dropping first lets a loop call this once per case. The missing types matter: in a TEXT
        // column the value 42 would be stored as '42' and read back without the fault the test
        // wants to see.
        exec("DROP TABLE IF EXISTS labels");
        exec("CREATE TABLE labels (id INTEGER PRIMARY KEY AUTOINCREMENT, name, description, key UNIQUE, width, "
             "height, shape_type, margin, json, thumbnail_base64, created_at, updated_at)");
    }
    std::int64_t count_rows() {
        auto db = raw();
        auto statement = db.prepare("SELECT COUNT(*) FROM labels");
        EXPECT_TRUE(statement.ok());
        EXPECT_TRUE(*statement->step());
        return *statement->read_int64(0);
    }
    // Gives -1 on failure, which no generated id equals, since those start at 1. EXPECT is used
    // because ASSERT cannot return from a function that has a result.
    std::int64_t save(const SaveLabelArgs& args) {
        auto id = save_label(app(), args);
        EXPECT_TRUE(id.ok()) << id.error();
        return id.ok() ? *id : -1;
    }
    // Names in the order the store lists them; the default limit of -1 means no limit.
    std::vector<std::string> listed_names(std::optional<std::string> keyword, std::int64_t offset = 0,
                                          std::int64_t limit = -1) {
        auto page = list_labels(app(), {std::move(keyword), offset, limit});
        EXPECT_TRUE(page.ok()) << page.error();
        std::vector<std::string> names;
        if (page) {
            for (auto& item : page->items) names.push_back(item.name);
        }
        return names;
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with an empty
    // folder and ids count from 1 again.
    testbed::TempDir dir_;
};

// ---- Set-up and migration

TEST_F(LabelStore, FirstCommandCreatesFolderFileTableAndIndex) {
    // Makes sure the folder is really absent, or the listing below would not prove that a
    // read-only command can also do the set-up.
    ASSERT_FALSE(std::filesystem::exists(app()));
    auto page = list_labels(app(), {std::nullopt, 0, 20});
    ASSERT_TRUE(page.ok()) << page.error();
    EXPECT_TRUE(page->items.empty());
    EXPECT_EQ(page->total, 0);

    auto db = raw();
    // The filter drops SQLite's own objects: the sqlite_sequence table that AUTOINCREMENT brings
    // and the automatic index behind the UNIQUE key.
    auto schema = db.prepare("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
    ASSERT_TRUE(schema.ok());
    std::vector<std::string> objects;
    while (*schema->step()) objects.push_back(*schema->read_text(0) + " " + *schema->read_text(1));
    EXPECT_THAT(objects, ElementsAre("index idx_labels_created", "index idx_labels_key", "table labels"));
}

// A page walks the sort index from its newest end, filter or none: without it every page reads and
// sorts every row of the library.
TEST_F(LabelStore, PagesWalkTheSortIndex) {
    // The listing is run for its set-up: the statements below cannot be compiled until the table
    // and its index exist.
    ASSERT_TRUE(list_labels(app(), {std::nullopt, 0, 20}).ok());
    auto db = raw();
    for (bool filtered : {false, true}) {
        // The SQL comes from the store itself, so the plan examined is that of the statement it
        // lists with, not of a copy that could drift away.
        auto plan = db.prepare("EXPLAIN QUERY PLAN " + std::string(list_page_statement(filtered)));
        ASSERT_TRUE(plan.ok()) << plan.error();
        // Column 3 of EXPLAIN QUERY PLAN holds the readable description of a step. SQLite mentions
        // a temporary B-tree there when it has to sort rows itself.
        std::string steps;
        while (*plan->step()) steps += *plan->read_text(3) + "\n";
        EXPECT_THAT(steps, HasSubstr("USING INDEX idx_labels_created")) << steps;
        EXPECT_THAT(steps, Not(HasSubstr("TEMP B-TREE"))) << steps;
    }
}

TEST_F(LabelStore, OldTableGainsShapeTypeAndMargin) {
    // The layout lacks shape_type and margin. It must be in place before any store call, since
    // otherwise the store would create the current table and there would be nothing to migrate.
    exec("CREATE TABLE labels (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT, "
         "key TEXT NOT NULL UNIQUE, width REAL NOT NULL, height REAL NOT NULL, json TEXT NOT NULL, "
         "thumbnail_base64 TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)");
    // There is no column list, so the ten values follow the table's column order. The explicit id
    // 7 also moves the AUTOINCREMENT counter, which is why the later save must get a larger id.
    exec("INSERT INTO labels VALUES (7, 'Old', 'from before', 'OLDKEY0001', 40.0, 20.0, '{}', 'thumb', "
         "'2023-05-01T10:00:00+00:00', '2023-05-02T10:00:00+00:00')");

    // The first store call adds the two columns; the old row then reads as "rectangle" with margin
    // 0, and its times stay untouched.
    auto label = get_label_by_key(app(), "OLDKEY0001");
    ASSERT_TRUE(label.ok()) << label.error();
    EXPECT_EQ(label->id, 7);
    EXPECT_EQ(label->name, "Old");
    EXPECT_EQ(label->width, 40.0);
    EXPECT_EQ(label->shape_type, "rectangle");
    EXPECT_EQ(label->margin, 0.0);
    EXPECT_EQ(label->created_at, "2023-05-01T10:00:00+00:00");
    EXPECT_EQ(label->updated_at, "2023-05-02T10:00:00+00:00");

    // New saves use the added columns.
    const auto id = save(design("NEWKEY0001"));
    EXPECT_GT(id, 7);
    EXPECT_EQ(get_label_by_key(app(), "NEWKEY0001")->shape_type, "rounded");
}

// Set-up runs again with later commands, so it has to be a no-op on a finished database. Comparing
// whole files catches even a write that leaves the rows equal, because SQLite counts changes in
// the file header.
TEST_F(LabelStore, CompleteDatabaseIsLeftUnchanged) {
    save(design("KEY0000001"));
    const auto before = read_file(file());
    ASSERT_TRUE(list_labels(app(), {std::nullopt, 0, 20}).ok());
    ASSERT_TRUE(get_label_by_key(app(), "KEY0000001").ok());
    EXPECT_EQ(read_file(file()), before);
}

TEST_F(LabelStore, FileThatIsNotADatabaseIsRefusedAndKept) {
    std::filesystem::create_directories(file().parent_path());
    // SQLite reads the header only when a statement first needs the file, so the open succeeds and
    // the error comes from creating the table.
    const std::string junk(4096, 'x');
    write_file(file(), junk);
    auto saved = save_label(app(), design("KEY0000001"));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "DB init error: create table failed: file is not a database");
    EXPECT_EQ(read_file(file()), junk);
}

TEST_F(LabelStore, FileInPlaceOfTheFolderIsRefused) {
    std::filesystem::create_directories(app());
    // An ordinary file takes the name of the folder that set-up wants to create, so creating the
    // folder fails. The middle of the message is the system's own text, hence the checks on only
    // its start and its end.
    write_file(app() / "label-designer-desktop", "not a folder");
    auto page = list_labels(app(), {std::nullopt, 0, 20});
    ASSERT_FALSE(page.ok());
    EXPECT_THAT(page.error(), StartsWith("DB init error: create data dir failed: "));
    EXPECT_THAT(page.error(), ::testing::MatchesRegex(".*\\(os error [0-9]+\\)"));
}

TEST_F(LabelStore, ResolverFailureText) {
    EXPECT_EQ(app_data_dir_failure("unknown path").message, "DB init error: resolve app_data_dir failed: unknown path");
}

TEST_F(LabelStore, LockHeldBrieflyByAnotherConnectionIsWaitedFor) {
    save(design("KEY0000001"));
    auto other = raw();
    // An exclusive transaction keeps other connections from writing, and the thread ends it after
    // 300 ms while the save below is waiting.
    ASSERT_TRUE(other.execute("BEGIN EXCLUSIVE").ok());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)other.execute("COMMIT");
    });
    // Without the busy time-out this would fail at once with "database is locked".
    auto id = save_label(app(), design("KEY0000002"));
    // Joined before the result is checked: the thread uses `other` by reference, and destroying a
    // thread that is still joinable ends the process.
    release.join();
    EXPECT_TRUE(id.ok()) << id.error();
}

// ---- Saving

TEST_F(LabelStore, KeyMustBeTenAsciiBytes) {
    struct Case {
        std::string key;
        bool valid;
    };
    // Length is counted in bytes, and each byte must be ASCII. The literal with the control
    // character is split after \x01 because a hex escape takes in every hex digit that follows,
    // and C, D, E and F are hex digits.
    const Case cases[] = {
        {"ABCDEFGHI", false},                   // 9
        {"ABCDEFGHIJ", true},                   // 10
        {"AB  EF GH ", true},                   // blanks count
        {std::string("A\x01" "CDEFGHIJ"), true},  // so do control characters
        {"ABCDEFGHIJK", false},                 // 11
        {"ABCDEFGHI\xC3\xA9", false},           // 10 characters, 11 bytes
        {"ABCDEFGH\xC3\xA9", false},            // 10 bytes, one character not ASCII
        {"", false},
    };
    // Needed before the loop: count_rows() reads the table before the first save, and the opening
    // cases must find it there.
    ASSERT_TRUE(init_database(app()).ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto before = count_rows();
        auto id = save_label(app(), design(c.key));
        if (c.valid) {
            ASSERT_TRUE(id.ok()) << id.error();
            EXPECT_EQ(get_label_by_key(app(), c.key)->id, *id);
            EXPECT_EQ(count_rows(), before + 1);
        } else {
            ASSERT_FALSE(id.ok());
            EXPECT_EQ(id.error(), "Invalid key: must be 10 ASCII characters");
            EXPECT_EQ(count_rows(), before);
        }
    }
}

// Both faults are present at once, an unusable file and a five-byte key; the database error has to
// win, which fixes the order of the checks in save_label.
TEST_F(LabelStore, SetUpFailureIsAnsweredBeforeABadKey) {
    std::filesystem::create_directories(file().parent_path());
    write_file(file(), std::string(4096, 'x'));
    auto id = save_label(app(), design("short"));
    ASSERT_FALSE(id.ok());
    EXPECT_THAT(id.error(), StartsWith("DB init error: "));
}

// A save never overwrites: the UNIQUE constraint turns the second one down, and the first row
// keeps its id and its name.
TEST_F(LabelStore, DuplicateKeyChangesNothing) {
    const auto first = save(design("KEY0000001", "First"));
    auto second = save_label(app(), design("KEY0000001", "Second"));
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "DB insert error: UNIQUE constraint failed: labels.key");
    EXPECT_EQ(count_rows(), 1);
    auto stored = get_label_by_key(app(), "KEY0000001");
    EXPECT_EQ(stored->id, first);
    EXPECT_EQ(stored->name, "First");
}

TEST_F(LabelStore, SavedRowReadsBackWhole) {
    // The explicit length carries the string past the NUL; built from the bare literal, it would
    // end after "Café " and the test would no longer show that text is bound and read by length.
    // The 14 below does the same for the JSON.
    auto args = design("KEY0000001", std::string("Caf\xC3\xA9 \0 nul", 10), "");
    args.json = std::string("{\"text\":\"a\0b\"}", 14);  // a JSON string may hold U+0000
    args.width = 101.6;
    const auto id = save(args);

    auto label = get_label_by_key(app(), "KEY0000001");
    ASSERT_TRUE(label.ok()) << label.error();
    // The creation time is taken from the row, as it cannot be known beforehand, and it also
    // stands in for the update time: a new row must carry the same text in both. The pattern below
    // checks its form.
    const StoredLabel expected{id,   args.name, "",        "KEY0000001",          101.6,
                               30,   "rounded", 1.5,       args.json,             args.thumbnail_base64,
                               label->created_at, label->created_at};
    EXPECT_EQ(*label, expected);
    EXPECT_TRUE(std::regex_match(label->created_at,
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
        << label->created_at;

    auto row = get_label(app(), id);
    ASSERT_TRUE(row.ok()) << row.error();
    EXPECT_EQ(row->name, args.name);
    EXPECT_EQ(row->key, "KEY0000001");
    EXPECT_EQ(row->width, 101.6);
    EXPECT_EQ(row->json, args.json);
}

TEST_F(LabelStore, IdsAreNeverReused) {
    save(design("KEY0000001"));
    const auto second = save(design("KEY0000002"));
    // The row deleted is the one with the highest id. Without AUTOINCREMENT, SQLite would give the
    // next row the largest id left plus one, here 2 again; with it the next id is 3.
    ASSERT_TRUE(delete_label(app(), second).ok());
    EXPECT_GT(save(design("KEY0000003")), second);
}

// ---- Update, delete, lookups

TEST_F(LabelStore, UpdateChangesContentAndUpdateTimeOnly) {
    const auto id = save(design("KEY0000001"));
    // Moves both times far into the past, so a changed update time shows even when the save and
    // the update fall within the same clock tick.
    exec("UPDATE labels SET created_at = '2020-01-01T00:00:00+00:00', updated_at = '2020-01-01T00:00:00+00:00'");

    UpdateLabelArgs change{id, "Renamed", "new text", 62, 29, "ellipse", 2, "{\"v\":2}", "data:image/png;base64,AA=="};
    ASSERT_TRUE(update_label(app(), change).ok());

    auto label = get_label_by_key(app(), "KEY0000001");
    ASSERT_TRUE(label.ok()) << label.error();
    // The update time is copied from the row itself, which leaves it out of the whole-row
    // comparison; the check after that makes sure it moved. The key must survive, as
    // UpdateLabelArgs is given none.
    const StoredLabel expected{id,        "Renamed", "new text", "KEY0000001", 62, 29, "ellipse", 2, "{\"v\":2}",
                               "data:image/png;base64,AA==", "2020-01-01T00:00:00+00:00", label->updated_at};
    EXPECT_EQ(*label, expected);
    EXPECT_NE(label->updated_at, "2020-01-01T00:00:00+00:00");
}

// An unknown id is no error for update and delete, which report success and leave the file byte
// for byte as it was. The two lookups do report it.
TEST_F(LabelStore, MissingIdsChangeNothing) {
    save(design("KEY0000001"));
    const auto before = read_file(file());
    UpdateLabelArgs change{999, "x", "x", 1, 1, "x", 0, "x", "x"};
    EXPECT_TRUE(update_label(app(), change).ok());
    EXPECT_TRUE(delete_label(app(), 999).ok());
    EXPECT_EQ(read_file(file()), before);

    auto by_id = get_label(app(), 999);
    ASSERT_FALSE(by_id.ok());
    EXPECT_EQ(by_id.error(), "Label not found");
    auto by_key = get_label_by_key(app(), "key0000001");  // keys compare exactly
    ASSERT_FALSE(by_key.ok());
    EXPECT_EQ(by_key.error(), "Label not found");
}

TEST_F(LabelStore, DeleteRemovesTheRow) {
    const auto id = save(design("KEY0000001"));
    ASSERT_TRUE(delete_label(app(), id).ok());
    EXPECT_EQ(count_rows(), 0);
    EXPECT_EQ(get_label(app(), id).error(), "Label not found");
}

// ---- Listing

TEST_F(LabelStore, SearchFiltersByNameOrDescription) {
    save(design("KEY0000001", "Shipping box", "warehouse"));
    save(design("KEY0000002", "Price tag", "shop shelf"));
    save(design("KEY0000003", "Caf\xC3\xA9 menu", "100% cotton"));
    save(design("KEY0000004", "Name_plate", "desk"));

    struct Case {
        std::optional<std::string> keyword;
        std::vector<std::string> names;  // sorted
    };
    const std::vector<std::string> all = {"Caf\xC3\xA9 menu", "Name_plate", "Price tag", "Shipping box"};
    // The keyword is trimmed and then matched anywhere in the name or description with LIKE, whose
    // wildcards stay active. "P%g" finds "Shipping box" through "pping", and "e_p" finds
    // "Name_plate" because _ also matches itself. Only ASCII letters are compared without case, so
    // "CAFÉ" does not find "Café".
    const Case cases[] = {
        {std::nullopt, all},
        {"", all},
        {" \t\n", all},
        {"\xE3\x80\x80\xC2\xA0", all},                // ideographic space, no-break space
        {"  tag ", {"Price tag"}},                    // trimmed first
        {"SHIPPING", {"Shipping box"}},               // ASCII case is ignored
        {"shelf", {"Price tag"}},                     // description alone
        {"CAF\xC3\x89", {}},                          // non-ASCII case counts
        {"e_p", {"Name_plate"}},                      // _ is any one character
        {"P%g", {"Price tag", "Shipping box"}},       // % is any run
        {"100%", {"Caf\xC3\xA9 menu"}},
        {"\xE2\x80\x8B", {}},                         // U+200B is not white space
        {"' OR 1=1 --", {}},                          // a keyword never becomes SQL
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword.value_or("(none)"));
        auto names = listed_names(c.keyword);
        // Rows saved in quick succession may share a creation time, so this test sorts the names
        // and leaves the order to the paging tests.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
        // With a limit of 1 the page holds one row at most, so a total of 4 can only come from
        // counting all the matches.
        auto page = list_labels(app(), {c.keyword, 0, 1});
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(page->total, static_cast<std::int64_t>(c.names.size()));
    }
}

TEST_F(LabelStore, PagesComeNewestFirstWithTheFullTotal) {
    // The table is new, so ids run from 1 to 5 with the names. The update below relies on this
    // when it builds the dates from the id: L4 gets 2024-01-04.
    for (int i = 1; i <= 5; ++i) save(design("KEY000000" + std::to_string(i), "L" + std::to_string(i)));
    // Creation times a day apart, L5 newest; datetime() orders them as times.
    exec("UPDATE labels SET created_at = '2024-01-0' || id || 'T12:00:00.5+00:00'");
    // 14:00 at +02:00 is 12:00 UTC on the same day, so L3 keeps its place between L2 and L4
    // although its time is written with another offset.
    exec("UPDATE labels SET created_at = '2024-01-03T14:00:00+02:00' WHERE name = 'L3'");

    struct Case {
        std::int64_t offset, limit;
        std::vector<std::string> names;
    };
    // Offsets count from the newest row: skipping 2 and taking 2 of L5 to L1 gives L3 and L2. An
    // offset past the end gives an empty page, not an error, and the total stays 5.
    const Case cases[] = {
        {0, 2, {"L5", "L4"}},
        {2, 2, {"L3", "L2"}},
        {4, 2, {"L1"}},
        {5, 2, {}},
        {50, 2, {}},
        {1, -1, {"L4", "L3", "L2", "L1"}},  // no limit
        {-3, 1, {"L5"}},                    // offset counts as 0
        {0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "," + std::to_string(c.limit));
        auto page = list_labels(app(), {std::nullopt, c.offset, c.limit});
        ASSERT_TRUE(page.ok()) << page.error();
        EXPECT_EQ(page->total, 5);
        std::vector<std::string> names;
        for (auto& item : page->items) names.push_back(item.name);
        EXPECT_EQ(names, c.names);
    }

    // An update keeps the row where it was.
    auto l4 = get_label_by_key(app(), "KEY0000004");
    // Name and times aside, everything here differs from the saved row; the position holds because
    // the order follows the creation time, which an update leaves alone.
    UpdateLabelArgs change{l4->id, "L4", "", 1, 1, "rectangle", 0, "{}", ""};
    ASSERT_TRUE(update_label(app(), change).ok());
    EXPECT_EQ(listed_names(std::nullopt, 0, 2), (std::vector<std::string>{"L5", "L4"}));
}

// An older file gains the sort index at set-up, built over the rows it already has; the order is
// still datetime()'s, with a time it cannot read after all others.
TEST_F(LabelStore, OlderFileGainsTheSortIndexOverItsRows) {
    exec("CREATE TABLE labels (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT, "
         "key TEXT NOT NULL UNIQUE, width REAL NOT NULL, height REAL NOT NULL, json TEXT NOT NULL, "
         "thumbnail_base64 TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)");
    exec("CREATE INDEX idx_labels_key ON labels(key)");
    // "Early" is written as 11:00 at +02:00, which is 09:00 UTC and so before "Late" at 10:00,
    // though plain text order would put it after. datetime() gives NULL for "yesterday", and
    // SQLite sorts NULL lowest, so newest first puts that row last.
    exec("INSERT INTO labels (name, description, key, width, height, json, thumbnail_base64, created_at, updated_at) "
         "VALUES ('Late', '', 'OLDKEY0001', 1, 1, '{}', '', '2023-05-02T10:00:00+00:00', ''), "
         "('Unreadable', '', 'OLDKEY0002', 1, 1, '{}', '', 'yesterday', ''), "
         "('Early', '', 'OLDKEY0003', 1, 1, '{}', '', '2023-05-02T11:00:00+02:00', ''), "
         "('Latest', '', 'OLDKEY0004', 1, 1, '{}', '', '2023-05-03T00:00:00.25+00:00', '')");
    EXPECT_EQ(listed_names(std::nullopt, 0, -1), (std::vector<std::string>{"Latest", "Late", "Early", "Unreadable"}));
    // All four names contain an "a", so the filter keeps every row, and skipping one then taking
    // two gives the middle pair in the same order.
    EXPECT_EQ(listed_names(std::string("a"), 1, 2), (std::vector<std::string>{"Late", "Early"}));
    auto db = raw();
    auto index = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_labels_created'");
    ASSERT_TRUE(index.ok() && *index->step());
    EXPECT_EQ(*index->read_int64(0), 1);
}

TEST_F(LabelStore, ListItemCarriesItsColumns) {
    const auto id = save(design("KEY0000001"));
    auto page = list_labels(app(), {std::nullopt, 0, 10});
    ASSERT_TRUE(page.ok());
    ASSERT_EQ(page->items.size(), 1u);
    const auto& item = page->items[0];
    EXPECT_EQ(item.id, id);
    EXPECT_EQ(item.name, "Shipping");
    EXPECT_EQ(item.description, "Parcel label");
    EXPECT_EQ(item.key, "KEY0000001");
    EXPECT_EQ(item.width, 50.0);
    EXPECT_EQ(item.height, 30.0);
    EXPECT_EQ(item.thumbnail_base64, "data:image/png;base64,iVBORw0KGgo=");
    // The time is compared with what the key lookup returns, so both readers must hand out the
    // stored text unchanged.
    EXPECT_EQ(item.created_at, get_label_by_key(app(), "KEY0000001")->created_at);
}

// ---- Columns written by other programs

TEST_F(LabelStore, NullDescriptionIsReportedByEveryReader) {
    const auto id = save(design("KEY0000001"));
    // The store's own table allows NULL in this column, so another program can leave one there. A
    // single such row fails the whole listing instead of being skipped.
    exec("UPDATE labels SET description = NULL");
    auto page = list_labels(app(), {std::nullopt, 0, 10});
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error(), "Invalid column type Null at index: 2, name: description");
    auto stored = get_label_by_key(app(), "KEY0000001");
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error(), "Invalid column type Null at index: 2, name: description");
    auto row = get_label(app(), id);
    ASSERT_FALSE(row.ok());
    // The index is the column's position in the reader's own SELECT, counted from 0: description
    // comes after id and name in the other two readers, but after one column here.
    EXPECT_EQ(row.error(), "Invalid column type Null at index: 1, name: description");
}

TEST_F(LabelStore, ColumnFaultsByStorageClass) {
    struct Case {
        std::string assignment;
        std::string error;  // empty: readable
    };
    // Each assignment puts a value of another storage class into one column, and the error must
    // name the class and the column. X'41FF42' is "A", an invalid byte and "B", so the decoding
    // error points at index 1. "id = id" changes nothing and shows that the untyped table itself
    // is readable.
    const Case cases[] = {
        {"name = 42", "Invalid column type Integer at index: 1, name: name"},
        {"name = X'41'", "Invalid column type Blob at index: 1, name: name"},
        {"key = 1.5", "Invalid column type Real at index: 3, name: key"},
        {"id = id", ""},
        {"name = CAST(X'41FF42' AS TEXT)",
         "Conversion error from type Text at index: 1, invalid utf-8 sequence of 1 bytes from index 1"},
        {"width = 'wide'", "Invalid column type Text at index: 4, name: width"},
        {"width = 50", ""},  // an INTEGER reads as a number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        // A new table for each case: the same key is saved every time, and the previous case's
        // damaged row would fail the listing.
        make_loose_table();
        save(design("KEY0000001"));
        exec("UPDATE labels SET " + c.assignment);
        auto page = list_labels(app(), {std::nullopt, 0, 10});
        if (c.error.empty()) {
            ASSERT_TRUE(page.ok()) << page.error();
            EXPECT_EQ(page->items.at(0).width, 50.0);
        } else {
            ASSERT_FALSE(page.ok());
            EXPECT_EQ(page.error(), c.error);
        }
    }
}

TEST_F(LabelStore, ShapeTypeAndMarginFallBackToDefaults) {
    struct Case {
        std::string assignment;
        std::string shape_type;
        double margin;
    };
    // Unlike the other columns, these two replace a value of the wrong type, NULL or broken UTF-8
    // with a default. A case that touches only one of them expects the saved "rounded" or 1.5 in
    // the other, so a fallback must not spread.
    const Case cases[] = {
        {"shape_type = 'ellipse', margin = 3", "ellipse", 3.0},
        {"shape_type = NULL", "rectangle", 1.5},
        {"shape_type = 7", "rectangle", 1.5},
        {"shape_type = CAST(X'FF' AS TEXT)", "rectangle", 1.5},
        {"margin = NULL", "rounded", 0.0},
        {"margin = 'wide'", "rounded", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        make_loose_table();
        save(design("KEY0000001"));
        exec("UPDATE labels SET " + c.assignment);
        auto label = get_label_by_key(app(), "KEY0000001");
        ASSERT_TRUE(label.ok()) << label.error();
        EXPECT_EQ(label->shape_type, c.shape_type);
        EXPECT_EQ(label->margin, c.margin);
        EXPECT_EQ(label->name, "Shipping");
        EXPECT_EQ(label->json, R"({"attrs":{},"children":[]})");
    }
}

TEST_F(LabelStore, StatementThatCannotCompileNamesItsOffset) {
    // A table from some other program that lacks a column the lookup selects.
    exec("CREATE TABLE labels (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT, "
         "key TEXT NOT NULL UNIQUE, width REAL NOT NULL, height REAL NOT NULL, json TEXT NOT NULL, "
         "created_at TEXT NOT NULL, updated_at TEXT NOT NULL)");
    // Must match the store's statement character for character, because the error quotes it.
    // Changing the columns the store selects means changing this text too.
    const std::string select =
        "SELECT id, name, description, key, width, height, shape_type, margin, json, thumbnail_base64, "
        "created_at, updated_at FROM labels WHERE key = ?1";
    auto label = get_label_by_key(app(), "KEY0000001");
    ASSERT_FALSE(label.ok());
    // The table also lacks shape_type and margin, but set-up adds those, so thumbnail_base64 is
    // the first name SQLite cannot resolve. The offset is where that name starts in the statement,
    // here 76.
    EXPECT_EQ(label.error(), "no such column: thumbnail_base64 in " + select + " at offset " +
                                 std::to_string(select.find("thumbnail_base64")));

    auto saved = save_label(app(), design("KEY0000001"));
    ASSERT_FALSE(saved.ok());
    EXPECT_THAT(saved.error(), StartsWith("DB insert error: table labels has no column named thumbnail_base64"));
}

// ---- Texts

TEST(LabelStoreTimestamp, FractionIsTheShortestExactWidth) {
    using namespace std::chrono;
    // The last second of a leap day: a formatter that rounded the fraction up would carry all the
    // way into 1 March.
    const auto base = sys_days{year{2024} / February / 29} + 23h + 59min + 59s;
    struct Case {
        nanoseconds fraction;
        std::string text;
    };
    // The fraction has 0, 3, 6 or 9 digits, the fewest that lose nothing. 100 ms keeps its zeros
    // as .100, and 123,450 µs needs six digits because three would drop the 450.
    const Case cases[] = {
        {0ns, "2024-02-29T23:59:59+00:00"},
        {123ms, "2024-02-29T23:59:59.123+00:00"},
        {100ms, "2024-02-29T23:59:59.100+00:00"},
        {1us, "2024-02-29T23:59:59.000001+00:00"},
        {123450us, "2024-02-29T23:59:59.123450+00:00"},
        {100ns, "2024-02-29T23:59:59.000000100+00:00"},
        {999999999ns, "2024-02-29T23:59:59.999999999+00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_timestamp(base + c.fraction), c.text);
    EXPECT_EQ(format_timestamp(sys_days{year{1970} / January / 1}), "1970-01-01T00:00:00+00:00");
}

}  // namespace
}  // namespace tiklon::database
