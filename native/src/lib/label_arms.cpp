/*
 * Runs the six label commands against the store and writes its records as JSON. Each arm reads its
 * argument, returns if it was refused, and leaves the rest to with_app_data_dir, so a bad argument
 * is answered before a folder failure. The write_json overloads sit in the records' own namespace,
 * where argument-dependent lookup finds them from the writer's templates.
 */
#include "lib/label_arms.h"

#include <filesystem>
#include <utility>

#include "framework/args.h"
#include "lib/answer.h"
#include "lib/label_args_reader.h"

namespace tiklon::lib {
namespace {

// The store's first step: where its folder lives. A failure is the whole answer.
template <class Body>
void with_app_data_dir(fw::CommandCall& call, Body&& body) {
    // A call without an app becomes an ordinary error here, so it takes the same route as a folder
    // that cannot be found.
    auto dir = call.app ? call.app->app_data_dir() : fw::Result<std::filesystem::path>(fw::make_error("unknown path"));
    if (!dir) {
        answer_error(call, database::app_data_dir_failure(dir.error()).message);
        return;
    }
    // The body runs before this function returns, which is why the arms' lambdas may capture their
    // locals by reference.
    answer(call, body(*dir));
}

}  // namespace

void invoke_save_label(fw::CommandCall& call) {
    auto args = fw::read_record_argument(call, "save_label", "args", read_save_label_args);
    // Has to come before *args is used: a refused result holds no record, and the call has already
    // been answered.
    if (refused(call, args)) return;
    with_app_data_dir(call, [&](const std::filesystem::path& dir) { return database::save_label(dir, *args); });
}

void invoke_update_label(fw::CommandCall& call) {
    auto args = fw::read_record_argument(call, "update_label", "args", read_update_label_args);
    if (refused(call, args)) return;
    with_app_data_dir(call, [&](const std::filesystem::path& dir) { return database::update_label(dir, *args); });
}

void invoke_list_labels(fw::CommandCall& call) {
    auto args = fw::read_record_argument(call, "list_labels", "args", read_list_labels_args);
    if (refused(call, args)) return;
    with_app_data_dir(call, [&](const std::filesystem::path& dir) { return database::list_labels(dir, *args); });
}

void invoke_get_label(fw::CommandCall& call) {
    // Read straight from the call's `id`, not from a record under `args`.
    auto id = fw::read_int64_argument(call, "get_label", "id");
    if (refused(call, id)) return;
    with_app_data_dir(call, [&](const std::filesystem::path& dir) { return database::get_label(dir, *id); });
}

void invoke_get_label_by_key(fw::CommandCall& call) {
    auto key = fw::read_text_argument(call, "get_label_by_key", "key");
    if (refused(call, key)) return;
    with_app_data_dir(call, [&](const std::filesystem::path& dir) { return database::get_label_by_key(dir, *key); });
}

void invoke_delete_label(fw::CommandCall& call) {
    auto id = fw::read_int64_argument(call, "delete_label", "id");
    if (refused(call, id)) return;
    with_app_data_dir(call, [&](const std::filesystem::path& dir) { return database::delete_label(dir, *id); });
}

}  // namespace tiklon::lib

namespace tiklon::database {

// field picks the write_json overload from the member's type, so changing that type can change the
// JSON without an edit here.
void write_json(fw::JsonWriter& w, const StoredLabel& label) {
    w.begin_object()
        .field("id", label.id)
        .field("name", label.name)
        .field("description", label.description)
        .field("key", label.key)
        .field("width", label.width)
        .field("height", label.height)
        .field("shape_type", label.shape_type)
        .field("margin", label.margin)
        .field("json", label.json)
        .field("thumbnail_base64", label.thumbnail_base64)
        .field("created_at", label.created_at)
        .field("updated_at", label.updated_at)
        .end_object();
}

// Written as an array, so a value is known by its place alone: thumbnail_base64 is at index 6 and
// created_at at 7. Inserting an element shifts those after it for the reader.
void write_json(fw::JsonWriter& w, const LabelListItem& item) {
    w.begin_array()
        .integer(item.id)
        .string(item.name)
        .string(item.description)
        .string(item.key)
        .number(item.width)
        .number(item.height)
        .string(item.thumbnail_base64)
        .string(item.created_at)
        .end_array();
}

void write_json(fw::JsonWriter& w, const LabelPage& page) {
    w.begin_array();
    // Qualified because this namespace's own write_json overloads hide the outer ones. The result
    // is a pair, the items and then the total: an empty page with a total of 0 gives [[],0].
    fw::write_json(w, page.items);
    w.integer(page.total).end_array();
}

// Also read by place, with json last at index 5; the row carries no id.
void write_json(fw::JsonWriter& w, const LabelDesignRow& row) {
    w.begin_array()
        .string(row.name)
        .string(row.description)
        .string(row.key)
        .number(row.width)
        .number(row.height)
        .string(row.json)
        .end_array();
}

}  // namespace tiklon::database
