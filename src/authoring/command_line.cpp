#include "authoring/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "authoring/database_reader.h"
#include "authoring/database_writer.h"
#include "authoring/decompiler.h"
#include "authoring/dump.h"
#include "authoring/host_file.h"
#include "authoring/html_export.h"
#include "authoring/site_directory.h"
#include "authoring/source_parser.h"
#include "kernel/format.h"
#include "mirvo_version.h"

// Where the source-format guide is installed (the build names it).
#ifndef MIRVO_SOURCE_FORMAT_GUIDE
#define MIRVO_SOURCE_FORMAT_GUIDE "docs/source-format.md"
#endif

namespace mirvo::authoring {
namespace {

// The ranges given here for --max-words and --width are checked separately in mirvocMain, so
// change both together. The guide's path is joined in by the preprocessor and must be a string
// literal.
constexpr const char* kUsage =
    "Usage: mirvoc [OPTIONS] SOURCE... -o DATABASE\n"
    "       mirvoc --from markdown [OPTIONS] FILE.md... -o DATABASE\n"
    "       mirvoc --decompile DATABASE -o SOURCE\n"
    "       mirvoc --dump DATABASE\n"
    "       mirvoc --export html DATABASE -o DIRECTORY\n"
    "\n"
    "Compiles hypertext sources into a database for the mirvo viewer, and back.\n"
    "\n"
    "  -o, --output FILE   the file to write (a database, or with --decompile a source;\n"
    "                      with --export the directory)\n"
    "      --compress      compress the page records (the default)\n"
    "      --no-compress   store the page records plain\n"
    "      --max-words N   use at most N words (0 to 255, default 255) for word tokens\n"
    "  -q, --quiet         print no summary after compiling\n"
    "  -n, --check         check the sources and report, but write nothing\n"
    "      --from FORMAT   read the sources as 'markdown' or 'mvs' (the default: by\n"
    "                      name, *.md and *.markdown are Markdown)\n"
    "      --width N       lay Markdown out N columns wide (20 to 132, default 76)\n"
    "  -t, --transliterate write the nearest forms for typographic characters that\n"
    "                      code page 437 lacks (dashes, curly quotes, ...)\n"
    "      --decompile DB  write the source of a database (and its pictures beside it)\n"
    "      --dump DB       print a listing of a database's chunks, tables and pages\n"
    "      --export html   write the database as web pages into the directory -o\n"
    "                      names (one page each, index.html the home page)\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n"
    "\n"
    "Several sources are read in order, as if each included the next.\n"
    "Exit status: 0 success, 1 errors in the input, 2 a wrong command line.\n"
    "The source format is described in mirvoc(1) and " MIRVO_SOURCE_FORMAT_GUIDE ".\n";

// Puts the path into the message, so callers add only the program's name in front.
bool readWhole(const std::string& path, std::string& bytes, std::string& problem,
               std::string_view magic = {}) {
  if (!readRegularFile(path, magic, bytes, problem)) {
    problem = "cannot read '" + path + "': " + problem;
    return false;
  }
  return true;
}

// Returns the exit status so that a caller can report and return in one statement.
int usageError(std::ostream& err, const std::string& message) {
  err << "mirvoc: " << message << "\nTry 'mirvoc --help' for more information.\n";
  return kExitUsage;
}

// The database as web pages in the directory `output`, replaced as a whole.
int exportSite(const std::string& path, const Database& db, const std::string& output, bool quiet,
               std::ostream& out, std::ostream& err) {
  HtmlSite site;
  std::string problem;
  // The whole site is made in memory first; if that fails, the output directory has not been
  // touched.
  if (!exportHtml(db, site, problem)) {
    err << "mirvoc: " << path << ": " << problem << "\n";
    return kExitFailure;
  }
  // Warnings do not change the exit status, and --quiet does not silence them.
  for (const std::string& warning : site.warnings)
    err << "mirvoc: " << path << ": warning: " << warning << "\n";
  if (!replaceDirectory(output, site.files, problem)) {
    err << "mirvoc: " << problem << "\n";
    return kExitFailure;
  }
  if (!quiet)
    out << output << ": " << db.pages.size() << " pages, " << site.files.size() << " files\n";
  return kExitSuccess;
}

}  // namespace

// On failure the temporary file is removed and `problem` set; a file already at `path` is only
// ever replaced by the final rename.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& problem) {
  std::filesystem::path target(path);
  // The temporary file must be in the target's own directory, since a rename cannot cross file
  // systems. A bare file name has an empty parent, which stands for the current directory.
  std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();
  std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp writes the chosen name over the X's, so it needs a writable buffer ending in a null:
  // for "out/a.db" the pattern is "out/.a.db.XXXXXX".
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    problem = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  // A write may take only part of the bytes: if 60 of 100 go out, the next call starts at byte 60
  // with 40 left. A call interrupted by a signal is simply repeated.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The message is made before the cleanup, because close and remove may change errno.
      problem = "cannot write '" + path + "': " + std::strerror(errno);
      ::close(fd);
      std::remove(name.data());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file readable by its owner only. The mode is widened before the rename,
  // while the file still has its temporary name.
  fchmod(fd, 0644);
  // Some write errors appear only at close, so its result is checked first; if it fails, the
  // rename is skipped and the old file stays.
  if (::close(fd) != 0 || std::rename(name.data(), path.c_str()) != 0) {
    problem = "cannot write '" + path + "': " + std::strerror(errno);
    std::remove(name.data());
    return false;
  }
  return true;
}

// The arguments come without the program's name, as the loop starts at index 0. Options and
// sources may be mixed in any order up to "--".
int mirvocMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> sources;
  std::string output, decompile, dump, exportFormat;
  WriterOptions options;
  bool quiet = false;
  bool checkOnly = false;
  ParseOptions parseOptions;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as it is, even one starting with a dash, and moves `i` past it so
    // that the loop does not see it again. `a` still refers to the option itself.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    // "--name VALUE" or "--name=VALUE".
    auto isOption = [&](const std::string& name) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // The "=" keeps a longer name such as "--widths" from passing as "--width".
      return a == name || a.rfind(name + "=", 0) == 0;
    };
    // Call this only after isOption has matched: the part after the "=" is cut out without another
    // check. "--width=" gives an empty value and still succeeds, so callers must refuse an empty
    // string themselves.
    auto optionValue = [&](const std::string& name, std::string& into) {
      if (a == name) return value(into);
      into = a.substr(name.size() + 1);
      return true;
    };
    // Reports its own errors, so on false the caller only has to return kExitUsage.
    auto number = [&](const std::string& name, long low, long high, long& into) {
      std::string n;
      if (!optionValue(name, n)) {
        (void)usageError(err, "'" + name + "' needs a number");
        return false;
      }
      char* end = nullptr;
      into = std::strtol(n.c_str(), &end, 10);
      // strtol stops at the first character it cannot use, so "76x" leaves `end` at the x. An
      // empty string leaves it at the null and needs its own test. A number too large for a long
      // comes back as the largest long and fails the range check.
      if (n.empty() || *end != '\0' || into < low || into > high) {
        (void)usageError(err, "'" + name + "' takes a number from " + std::to_string(low) + " to " +
                                  std::to_string(high));
        return false;
      }
      return true;
    };
    // Help and version return at once: arguments after them are not looked at, but an error before
    // them has already ended the run.
    if (a == "-h" || a == "--help") {
      out << kUsage;
      return kExitSuccess;
    }
    if (a == "-V" || a == "--version") {
      out << "mirvoc " << kVersion << "\n";
      return kExitSuccess;
    }
    if (a == "-o" || a == "--output") {
      if (!value(output)) return usageError(err, "'" + a + "' needs a file name");
    } else if (a.rfind("--output=", 0) == 0) {
      // 9 is the length of "--output=". An empty name after it counts as no output given, which is
      // checked after the loop.
      output = a.substr(9);
    } else if (a == "--compress") {
      options.compress = true;
    } else if (a == "--no-compress") {
      options.compress = false;
    } else if (isOption("--max-words")) {
      long words = 0;
      if (!number("--max-words", 0, 255, words)) return kExitUsage;
      options.maxWords = static_cast<std::size_t>(words);
    } else if (a == "-q" || a == "--quiet") {
      quiet = true;
    } else if (a == "-n" || a == "--check") {
      checkOnly = true;
    } else if (a == "-t" || a == "--transliterate") {
      parseOptions.transliterate = true;
    } else if (isOption("--from")) {
      std::string format;
      if (!optionValue("--from", format))
        return usageError(err, "'--from' needs a format: markdown or mvs");
      if (format == "markdown" || format == "md")
        parseOptions.markdown = true;
      else if (format != "mvs")
        return usageError(err, "'--from' takes markdown or mvs, not '" + format + "'");
    } else if (isOption("--width")) {
      long width = 0;
      if (!number("--width", 20, 132, width)) return kExitUsage;
      parseOptions.markdownWidth = static_cast<int>(width);
    } else if (a == "--decompile") {
      if (!value(decompile)) return usageError(err, "'--decompile' needs a database");
    } else if (a == "--dump") {
      if (!value(dump)) return usageError(err, "'--dump' needs a database");
    } else if (isOption("--export")) {
      if (!optionValue("--export", exportFormat))
        return usageError(err, "'--export' needs a format: html");
      if (exportFormat != "html")
        return usageError(err, "'--export' takes html, not '" + exportFormat + "'");
    } else if (a == "--") {
      // After "--" the rest are sources even if they start with a dash. Moving `i` itself to the
      // end also finishes the outer loop.
      for (++i; i < args.size(); ++i) sources.push_back(args[i]);
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return usageError(err, "unknown option '" + a + "'");
    } else {
      sources.push_back(a);
    }
  }
  if (!exportFormat.empty()) {
    if (!decompile.empty() || !dump.empty() || sources.size() != 1)
      return usageError(err, "'--export html' takes one database");
    if (output.empty()) return usageError(err, "'--export' needs '-o DIRECTORY'");
  }
  // Each comparison adds 0 or 1. An export counts through its single source, so it passes as one
  // mode.
  int modes = (!decompile.empty()) + (!dump.empty()) + (!sources.empty());
  if (modes == 0) return usageError(err, "no source given");
  if (modes > 1)
    return usageError(err, "give sources to compile, --decompile or --dump, one at a time");

  // Export is tested for by its format, because its filled `sources` would otherwise look like a
  // compilation.
  if (!dump.empty() || !decompile.empty() || !exportFormat.empty()) {
    const std::string& path = !exportFormat.empty() ? sources.front()
                              : dump.empty()        ? decompile
                                                    : dump;
    std::string bytes, problem;
    // The magic is checked first, so that a file that is no database is
    // not read through.
    if (!readWhole(path, bytes, problem,
                   std::string_view(kernel::format::kMagic, kernel::format::kMagicSize))) {
      err << "mirvoc: " << problem << "\n";
      return kExitFailure;
    }
    Database db;
    DatabaseLayout layout;
    if (!readDatabase(bytes, db, layout, problem)) {
      err << "mirvoc: " << path << ": cannot be read: " << problem << "\n";
      return kExitFailure;
    }
    if (!exportFormat.empty()) return exportSite(path, db, output, quiet, out, err);
    if (!dump.empty()) {
      out << "database " << path << ", " << bytes.size() << " bytes\n" << dumpDatabase(db, layout);
      return kExitSuccess;
    }
    if (output.empty()) return usageError(err, "'--decompile' needs '-o SOURCE'");
    // For "out/help.mvs" the base name is "help", and the pictures go into "out" beside the
    // source.
    std::filesystem::path target(output);
    std::string base = target.stem().string();
    DecompiledSource result;
    if (!decompileDatabase(db, base, result, problem)) {
      err << "mirvoc: " << path << ": " << problem << "\n";
      return kExitFailure;
    }
    // The pictures go first: if one cannot be written, the source is not replaced, though pictures
    // already written stay.
    for (const DecompiledPicture& p : result.pictures) {
      if (!replaceFile((target.parent_path() / p.name).string(), p.png, problem)) {
        err << "mirvoc: " << problem << "\n";
        return kExitFailure;
      }
    }
    if (!replaceFile(output, result.source, problem)) {
      err << "mirvoc: " << problem << "\n";
      return kExitFailure;
    }
    return kExitSuccess;
  }

  if (output.empty() && !checkOnly)
    return usageError(err, "say where to write the database with '-o DATABASE'");
  Diagnostics diagnostics;
  Database db = parseSources(sources, diagnostics, parseOptions);
  std::string bytes;
  WriterReport report;
  options.sourceName = sources.front();
  options.warnViewerLimits = false;  // the parser reported them with their places
  // The writer runs only when parsing gave no errors. It also runs for --check, since it can add
  // errors of its own and fills the sizes reported below.
  bool written =
      !diagnostics.hasErrors() && writeDatabase(db, options, bytes, diagnostics, &report);
  // A file that is not a source at all could give thousands of messages.
  // Past the limit errors are chosen before warnings, so that warnings never
  // hide what stopped the compiler; the chosen ones keep their order.
  constexpr std::size_t kMessageLimit = 50;
  // Taken after the writer has run, so that its messages are included with the parser's.
  const std::vector<Diagnostic>& messages = diagnostics.all();
  std::vector<bool> shown(messages.size(), false);
  std::size_t room = kMessageLimit;
  // Errors use up the room before warnings get any: with 10 errors and 60 warnings, the 10 errors
  // and the first 40 warnings are marked, and 20 warnings are only counted.
  for (Severity pass : {Severity::kError, Severity::kWarning})
    for (std::size_t i = 0; i < messages.size() && room > 0; ++i)
      if (messages[i].severity == pass) shown[i] = true, --room;
  int errors = 0, hiddenErrors = 0, hiddenWarnings = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const bool error = messages[i].severity == Severity::kError;
    // Counts hidden errors too, so the closing line gives the full number.
    errors += error;
    if (shown[i])
      err << formatDiagnostic(messages[i]) << "\n";
    else
      ++(error ? hiddenErrors : hiddenWarnings);
  }
  if (hiddenErrors + hiddenWarnings > 0)
    err << "mirvoc: " << hiddenErrors + hiddenWarnings << " more messages not shown ("
        << hiddenErrors << (hiddenErrors == 1 ? " error, " : " errors, ") << hiddenWarnings
        << (hiddenWarnings == 1 ? " warning)" : " warnings)") << "\n";
  if (!written) {
    err << "mirvoc: " << errors << (errors == 1 ? " error" : " errors")
        << ", no database written\n";
    return kExitFailure;
  }
  // The check ends here, before anything is written to disk, which is why it needs no -o.
  if (checkOnly) {
    if (!quiet)
      out << sources.front() << ": no errors; the database would take " << report.fileSize
          << " bytes and " << report.memoryNeeded << " bytes of memory\n";
    return kExitSuccess;
  }
  std::string problem;
  if (!replaceFile(output, bytes, problem)) {
    err << "mirvoc: " << problem << "\n";
    return kExitFailure;
  }
  if (!quiet)
    out << output << ": " << db.pages.size() << " pages, " << report.fileSize << " bytes, "
        << report.wordCount << " words, needs " << report.memoryNeeded << " bytes of memory\n";
  return kExitSuccess;
}

}  // namespace mirvo::authoring
