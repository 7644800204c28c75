/*
 * Collects messages in the order they are reported, counting only errors, so warnings alone leave
 * hasErrors() false, and turns them into text lines.
 */
#include "authoring/diagnostics.h"

namespace mirvo::authoring {

void Diagnostics::error(const Location& where, std::string message) {
  all_.push_back({where, Severity::kError, std::move(message)});
  ++errorCount_;
}

void Diagnostics::warning(const Location& where, std::string message) {
  all_.push_back({where, Severity::kWarning, std::move(message)});
}

std::string formatDiagnostic(const Diagnostic& d) {
  std::string out = d.where.file.empty() ? std::string("mirvoc") : d.where.file;
  if (d.where.line > 0) {
    out += ':' + std::to_string(d.where.line);
    if (d.where.column > 0) out += ':' + std::to_string(d.where.column);
  }
  out += d.severity == Severity::kError ? ": error: " : ": warning: ";
  out += d.message;
  return out;
}

std::string Diagnostics::format() const {
  std::string out;
  for (const Diagnostic& d : all_) out += formatDiagnostic(d) + '\n';
  return out;
}

}  // namespace mirvo::authoring
