// The author's preview: `mirvo /M=guide.mvs` (or a Markdown file) compiles
// the source into a private database that the viewer then opens, so an
// author looks at a change without a separate compile step. The viewer's
// program does this before the viewer starts; the database lives in the
// process's private runtime directory and goes with it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace mirvo::authoring {

// Whether the viewer's argument names a source rather than a database: a
// name ending in .mvs, .md or .markdown (in any case).
[[nodiscard]] bool isPreviewSource(std::string_view path);

// Compiles `source` (typographic characters transliterated) into
// `directory`/NAME.qdb and returns that path; "" when it cannot, after the
// messages (and every warning) have gone to `err`.
[[nodiscard]] std::string compilePreview(const std::string& source, const std::string& directory,
                                         std::ostream& err);

}  // namespace mirvo::authoring
