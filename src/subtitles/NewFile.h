// Writing one file whole into a folder, without replacing a file the user did
// not agree to replace. Any thread; blocks on the disk.
#pragma once

#include <string>

enum class NewFileResult {
    Written,  // the file is there, complete
    Exists,   // a file (or anything else) of that name is there and was left as it was
    Failed,   // nothing was written; `whyNot` says why
};

// Writes `bytes` as `folder`/`name` (`name` a bare file name, no separator):
// into a hidden temporary file beside it first, then renamed into place, so
// the name holds either nothing new or the whole file. Without `mayReplace`
// an existing entry of that name, even one that appears meanwhile, is never
// replaced (Exists); with it, the entry itself is replaced (a symbolic link
// by the file, not the file it names). `whyNot` receives the system's reason
// on Failed.
NewFileResult WriteNewFile(const std::string& folder, const std::string& name, const std::string& bytes,
                           bool mayReplace, std::string& whyNot);
