// Reading the demo site's stored files: page templates with "{{NAME}}"
// placeholders, snippets without their final line end, text escaped for
// HTML, and the data lines of its tab-separated files. All strings UTF-8.
// Safe on any thread.
#pragma once

#include <string>
#include <vector>

namespace demo {

// Replaces every "{{name}}" in `text` with `value` (not rescanning `value`).
void Fill(std::string& text, const std::string& name, const std::string& value);

// A stored markup snippet (by its path under the site's root) without its
// final line end.
std::string Snippet(const std::string& file);

// `text` with &, <, > and " written as entities.
std::string Escaped(const std::string& text);

// The pieces of `text` between separators; an empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator);

// The lines of a stored data file without comments ("#"), blank lines and
// line ends.
std::vector<std::string> DataLines(const char* file);

}  // namespace demo
