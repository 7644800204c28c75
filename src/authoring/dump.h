// The dump: a readable listing of a database for authors and bug reports.
// The header chunks in file order, the tables, then every page with its flags,
// settings, pictures and lines. Each decoded line stands whole on one output
// line after a fixed prefix, in UTF-8, so the listing can be searched and
// compared; each span is marked on a line of its own below it.
#pragma once

#include <string>

#include "authoring/database_model.h"
#include "authoring/database_reader.h"

namespace mirvo::authoring {

[[nodiscard]] std::string dumpDatabase(const Database& database, const DatabaseLayout& layout);

}  // namespace mirvo::authoring
