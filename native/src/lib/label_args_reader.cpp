/*
 * Maps the JSON under `args` to the label store's three argument records. Each record has a
 * constexpr table whose rows tie a JSON key to a member and its converter, and each public
 * function passes its table to read_record. Reading another field means adding a row, not code.
 */
#include "lib/label_args_reader.h"

#include "lib/record_reader.h"

namespace tiklon::lib {
namespace {

using database::ListLabelsArgs;
using database::SaveLabelArgs;
using database::UpdateLabelArgs;

// The keys are in snake_case, unlike the camelCase keys of the print commands. There is no id row:
// a label to be saved is described by its key and contents.
constexpr RecordField<SaveLabelArgs> kSaveLabelFields[] = {
    required_field<&SaveLabelArgs::name, &fw::convert_text>("name"),
    required_field<&SaveLabelArgs::description, &fw::convert_text>("description"),
    required_field<&SaveLabelArgs::key, &fw::convert_text>("key"),
    required_field<&SaveLabelArgs::width, &fw::convert_double>("width"),
    required_field<&SaveLabelArgs::height, &fw::convert_double>("height"),
    required_field<&SaveLabelArgs::shape_type, &fw::convert_text>("shape_type"),
    required_field<&SaveLabelArgs::margin, &fw::convert_double>("margin"),
    required_field<&SaveLabelArgs::json, &fw::convert_text>("json"),
    required_field<&SaveLabelArgs::thumbnail_base64, &fw::convert_text>("thumbnail_base64"),
};

// Has an id row where the save table has `key`, so an update says which label it means by number
// and cannot carry a new key.
constexpr RecordField<UpdateLabelArgs> kUpdateLabelFields[] = {
    required_field<&UpdateLabelArgs::id, &fw::convert_int64>("id"),
    required_field<&UpdateLabelArgs::name, &fw::convert_text>("name"),
    required_field<&UpdateLabelArgs::description, &fw::convert_text>("description"),
    required_field<&UpdateLabelArgs::width, &fw::convert_double>("width"),
    required_field<&UpdateLabelArgs::height, &fw::convert_double>("height"),
    required_field<&UpdateLabelArgs::shape_type, &fw::convert_text>("shape_type"),
    required_field<&UpdateLabelArgs::margin, &fw::convert_double>("margin"),
    required_field<&UpdateLabelArgs::json, &fw::convert_text>("json"),
    required_field<&UpdateLabelArgs::thumbnail_base64, &fw::convert_text>("thumbnail_base64"),
};

// `keyword` is the one optional field in the three tables; offset and limit must be sent with
// every listing.
constexpr RecordField<ListLabelsArgs> kListLabelsFields[] = {
    optional_field<&ListLabelsArgs::keyword, &fw::convert_optional_text>("keyword"),
    required_field<&ListLabelsArgs::offset, &fw::convert_int64>("offset"),
    required_field<&ListLabelsArgs::limit, &fw::convert_int64>("limit"),
};

}  // namespace

fw::Result<SaveLabelArgs> read_save_label_args(const fw::Json& value) {
    // The record's name is passed as plain text, so renaming the type does not change it.
    return read_record<SaveLabelArgs>(value, "SaveLabelArgs", kSaveLabelFields);
}

fw::Result<UpdateLabelArgs> read_update_label_args(const fw::Json& value) {
    return read_record<UpdateLabelArgs>(value, "UpdateLabelArgs", kUpdateLabelFields);
}

fw::Result<ListLabelsArgs> read_list_labels_args(const fw::Json& value) {
    return read_record<ListLabelsArgs>(value, "ListLabelsArgs", kListLabelsFields);
}

}  // namespace tiklon::lib
