// File names as UTF-8: checked, decoded from what an archive stores, and
// made safe the way downloaded names are. Pure; safe on any thread.
#pragma once

#include <string>

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& bytes);

// A name an archive stores in bytes of no stated encoding: itself when it is
// UTF-8, else read as GB18030 (what Chinese systems write), any byte that
// reads as nothing becoming U+FFFD.
std::string NameBytesToUtf8(const std::string& bytes);

// `name` (UTF-8) made a safe file name that ends in "." + `extension`, as
// SafeFileName makes a downloaded title one; empty when nothing is left.
std::string SafeUtf8FileName(const std::string& name, const std::string& extension);
