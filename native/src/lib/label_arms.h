// The six label commands' arms, and the JSON forms of the label store's records.
#pragma once

#include "database/label_store.h"
#include "framework/command.h"
#include "framework/json_writer.h"

namespace tiklon::lib {

// Each reads its arguments in order (`args`, `id` or `key`), runs the label store in the
// application-data folder and answers its value or error text.
void invoke_save_label(fw::CommandCall& call);
void invoke_update_label(fw::CommandCall& call);
void invoke_list_labels(fw::CommandCall& call);
void invoke_get_label(fw::CommandCall& call);
void invoke_get_label_by_key(fw::CommandCall& call);
void invoke_delete_label(fw::CommandCall& call);

}  // namespace tiklon::lib

namespace tiklon::database {

// StoredLabel is an object with every key in field order; the others are positional arrays, the
// page being [items, total].
void write_json(fw::JsonWriter& w, const StoredLabel& label);
void write_json(fw::JsonWriter& w, const LabelListItem& item);
void write_json(fw::JsonWriter& w, const LabelPage& page);
void write_json(fw::JsonWriter& w, const LabelDesignRow& row);

}  // namespace tiklon::database
