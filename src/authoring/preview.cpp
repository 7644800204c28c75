/*
 * Parses one source file into a database in memory, has the writer turn that into bytes and puts
 * them on disk under a name made from the source's own. Parser and writer add to one list of
 * diagnostics, printed whether or not the compile succeeds. The target file is touched last, so a
 * failed compile leaves an earlier preview in place.
 */
#include "authoring/preview.h"

#include <filesystem>

#include "authoring/command_line.h"
#include "authoring/database_writer.h"
#include "authoring/source_parser.h"

namespace mirvo::authoring {

bool isPreviewSource(std::string_view path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".mvs" || extension == ".md" || extension == ".markdown";
}

std::string compilePreview(const std::string& source, const std::string& directory,
                           std::ostream& err) {
  ParseOptions options;
  options.transliterate = true;
  Diagnostics diagnostics;
  Database db = parseSources({source}, diagnostics, options);
  std::string bytes;
  WriterOptions writer;
  writer.sourceName = source;
  writer.warnViewerLimits = false;  // the parser reported them with their places
  // The && keeps the writer from running on a database whose parsing gave errors.
  const bool written = !diagnostics.hasErrors() && writeDatabase(db, writer, bytes, diagnostics);
  for (const Diagnostic& d : diagnostics.all()) err << formatDiagnostic(d) << "\n";
  if (!written) {
    err << "mirvo: " << source << " has errors; nothing to show\n";
    return {};
  }
  std::string stem = std::filesystem::path(source).stem().string();
  if (stem.empty()) stem = "preview";
  // With the stem's blanks replaced, "my guide.mvs" becomes my_guide.qdb.
  for (char& c : stem)
    if (c == ' ') c = '_';
  const std::string path = (std::filesystem::path(directory) / (stem + ".qdb")).string();
  std::string problem;
  if (!replaceFile(path, bytes, problem)) {
    err << "mirvo: " << problem << "\n";
    return {};
  }
  return path;
}

}  // namespace mirvo::authoring
