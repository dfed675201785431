// The label store: saved designs in one SQLite file under the application-data folder. Every
// command sets the database up, opens a connection of its own and closes it before it answers;
// nothing is kept between commands.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "database/label_args.h"
#include "database/sqlite.h"
#include "framework/result.h"

namespace tiklon::database {

// One whole row, as get_label_by_key answers it.
struct StoredLabel {
    std::int64_t id = 0;
    std::string name;
    std::string description;
    std::string key;
    double width = 0;
    double height = 0;
    std::string shape_type;
    double margin = 0;
    std::string json;
    std::string thumbnail_base64;
    std::string created_at;
    std::string updated_at;

    bool operator==(const StoredLabel&) const = default;
};

// One row of a list page: no design document, shape, margin or update time.
struct LabelListItem {
    std::int64_t id = 0;
    std::string name;
    std::string description;
    std::string key;
    double width = 0;
    double height = 0;
    std::string thumbnail_base64;
    std::string created_at;
};

struct LabelPage {
    std::vector<LabelListItem> items;
    std::int64_t total = 0;  // rows matching the filter, whatever the offset and limit
};

// The answer of get_label.
struct LabelDesignRow {
    std::string name;
    std::string description;
    std::string key;
    double width = 0;
    double height = 0;
    std::string json;
};

// "{app_data_dir}/label-designer-desktop/data.db"
std::filesystem::path database_path(const std::filesystem::path& app_data_dir);

// Creates the folder, the file, the table and the index when missing and adds the columns older
// databases lack; answers the database file's path or a set-up message.
fw::Result<std::filesystem::path> init_database(const std::filesystem::path& app_data_dir);
fw::Result<Connection> open_database(const std::filesystem::path& file);

// The whole answer of a label command whose application-data folder could not be resolved.
fw::Error app_data_dir_failure(std::string_view resolver_error);

fw::Result<std::int64_t> save_label(const std::filesystem::path& app_data_dir, const SaveLabelArgs& args);
fw::Result<void> update_label(const std::filesystem::path& app_data_dir, const UpdateLabelArgs& args);
fw::Result<LabelPage> list_labels(const std::filesystem::path& app_data_dir, const ListLabelsArgs& args);
fw::Result<LabelDesignRow> get_label(const std::filesystem::path& app_data_dir, std::int64_t id);
fw::Result<StoredLabel> get_label_by_key(const std::filesystem::path& app_data_dir, std::string_view key);
fw::Result<void> delete_label(const std::filesystem::path& app_data_dir, std::int64_t id);

// The statement of one list page, with or without the search filter.
std::string_view list_page_statement(bool filtered);

// Exactly 10 bytes, each below 0x80.
bool is_valid_label_key(std::string_view key);

// "%{keyword trimmed of Unicode White_Space}%", or empty when nothing is left to search for.
std::string search_pattern(std::string_view keyword);

// RFC 3339 in UTC with "+00:00"; the fraction is left out, or 3, 6 or 9 digits, whichever is the
// shortest that holds the nanoseconds exactly.
std::string format_timestamp(std::chrono::sys_time<std::chrono::nanoseconds> instant);
std::string current_timestamp();

}  // namespace tiklon::database
