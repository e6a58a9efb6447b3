// Rewrites a pattern written in VBScript regular-expression syntax into PCRE2
// syntax with the same meaning, for a PCRE2 compile with PCRE2_UTF,
// PCRE2_NEVER_UCP, PCRE2_DOLLAR_ENDONLY, PCRE2_MATCH_UNSET_BACKREF and newline LF
// (PCRE2_MULTILINE off: multi-line anchors are written out as lookarounds).
//
// What the rewrite settles:
// - "\1".."\99" are back references only when the pattern has that many
//   groups; otherwise octal escapes ("\11" is a tab), and "\8"/"\9" the digit;
// - "\v" is U+000B, "\xHH" and "\uHHHH" need exactly 2 and 4 hex digits, an
//   unknown letter escape ("\e", "\q", "\A", ...) is the letter itself;
// - a "{" that does not start a quantifier is literal;
// - "[]" matches nothing, "[^]" any character;
// - with `multiline`, "^" and "$" also match after and before a CR or LF.
//
// Syntax VBScript rejects but PCRE2 would accept gives no result: any "(?"
// other than "(?:", "(?=" and "(?!" (lookbehind, named and atomic groups,
// inline flags, comments...), "(*", possessive or doubled quantifiers, a
// quantifier with nothing to repeat (also after "^", "$", "\b", "\B"), POSIX
// classes, a trailing backslash, an unbalanced parenthesis or bracket, a range
// out of order. The filter looks at the input only; the output itself uses
// lookarounds freely.
//
// Pure function, safe on any thread.
#pragma once

#include <optional>
#include <string>

std::optional<std::u16string> TranslateVbPattern(const std::u16string& pattern, bool multiline);
