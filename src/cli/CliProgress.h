// The progress of a long command: one line on the error stream that rewrites
// itself (a carriage return, the line erased, the new text), only when that
// stream is a terminal. It is taken away before anything else is written, so
// that a row or a message never shares its line, and when the command ends.
#pragma once

#include <QString>

#include <ostream>

class CliProgress {
public:
    // `enabled`: the error stream is a terminal `columns` wide (0: unknown).
    CliProgress(std::ostream& out, std::ostream& err, bool enabled, int columns = 0);
    ~CliProgress();
    CliProgress(const CliProgress&) = delete;
    CliProgress& operator=(const CliProgress&) = delete;

    // Shows `text` in place of the line shown before; what was written to the
    // output stream is flushed first, so it stands above the line.
    void show(const QString& text);
    // Takes the line away; nothing when none is shown.
    void clear();

private:
    std::ostream& out_;
    std::ostream& err_;
    bool enabled_;
    int columns_;
    bool shown_ = false;
};
