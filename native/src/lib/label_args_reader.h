// The label store's argument records as read from the value under `args`.
#pragma once

#include "database/label_args.h"
#include "framework/json.h"
#include "framework/result.h"

namespace tiklon::lib {

fw::Result<database::SaveLabelArgs> read_save_label_args(const fw::Json& value);
fw::Result<database::UpdateLabelArgs> read_update_label_args(const fw::Json& value);
fw::Result<database::ListLabelsArgs> read_list_labels_args(const fw::Json& value);

}  // namespace tiklon::lib
