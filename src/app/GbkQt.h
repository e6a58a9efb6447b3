// The border between the program's texts (GB18030) and the window toolkit's
// strings: lossless both ways (only a lone surrogate, which no valid string
// holds, becomes "?").
#pragma once

#include "text/Text.h"

#include <QString>

QString ToQString(const Text& text);
Text FromQString(const QString& text);

// A UTF-8 literal of the source as the program's text (sources are written in UTF-8).
Text Gbk(const char* utf8);
