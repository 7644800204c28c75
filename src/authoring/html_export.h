// A database as a small web site, for reading a manual in a browser: one
// HTML page per database page (its lines as pre-formatted text in the
// database's colours, links as links, web addresses in the text as links
// to them, highlights as spans, pictures as PNG files beside it), the
// database's own menu on a bar above and its buttons (or the viewer's
// built-in bar) below, one shared style sheet, no script.
//
// File names are stable and safe: the home page is "index.html", page N
// "page-0000N.html", its pictures "page-0000N-1.png" and so on. A database
// without an index page gets "topics.html", a list of its named pages; a
// link to the about page gets "about.html". What only the viewer can do
// (going back, printing, searching, running commands) is shown as text.
//
// The export only reads the Database; writing the files is the caller's
// (replaceDirectory).
#pragma once

#include <string>
#include <vector>

#include "authoring/database_model.h"
#include "authoring/site_directory.h"

namespace mirvo::authoring {

struct HtmlSite {
  std::vector<SiteFile> files;
  std::vector<std::string> warnings;  // what the reader of the site misses
};

// False with `problem` set when the database has no page to show.
[[nodiscard]] bool exportHtml(const Database& database, HtmlSite& site, std::string& problem);

// The file a page is written to ("index.html" for the home page).
[[nodiscard]] std::string htmlPageFileName(int page, int homePage);

}  // namespace mirvo::authoring
