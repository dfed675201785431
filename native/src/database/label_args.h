// The label store's argument records, as the command layer reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tiklon::database {

struct SaveLabelArgs {
    std::string name;
    std::string description;
    std::string key;
    double width = 0;
    double height = 0;
    std::string shape_type;
    double margin = 0;
    std::string json;
    std::string thumbnail_base64;
};

// There is no key here, because an update leaves the stored key as it is; id alone picks the row.
struct UpdateLabelArgs {
    std::int64_t id = 0;
    std::string name;
    std::string description;
    double width = 0;
    double height = 0;
    std::string shape_type;
    double margin = 0;
    std::string json;
    std::string thumbnail_base64;
};

struct ListLabelsArgs {
    // Absent, or blank once trimmed, lists every label.
    std::optional<std::string> keyword;
    std::int64_t offset = 0;
    // Bound to LIMIT unchanged: 0 gives an empty page, a negative value no limit.
    std::int64_t limit = 0;
};

}  // namespace tiklon::database
