// Messages the compiler gives about a source: each carries the place
// (file:line:column, 1-based), what is wrong and how to mend it. The parser
// collects them all and goes on, so one run reports every error it can find.
#pragma once

#include <string>
#include <vector>

namespace mirvo::authoring {

struct Location {
  std::string file;
  int line = 0;    // 1-based; 0 when the message concerns the whole input
  int column = 0;  // 1-based, counted in characters; 0 for the whole line
};

enum class Severity { kWarning, kError };

struct Diagnostic {
  Location where;
  Severity severity = Severity::kError;
  std::string message;
};

class Diagnostics {
 public:
  void error(const Location& where, std::string message);
  void warning(const Location& where, std::string message);
  [[nodiscard]] bool hasErrors() const { return errorCount_ > 0; }
  [[nodiscard]] const std::vector<Diagnostic>& all() const { return all_; }
  // "file:line:column: error: message", one per line.
  [[nodiscard]] std::string format() const;

 private:
  std::vector<Diagnostic> all_;
  int errorCount_ = 0;
};

[[nodiscard]] std::string formatDiagnostic(const Diagnostic& d);

}  // namespace mirvo::authoring
