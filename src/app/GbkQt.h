// The border between the program's GBK texts and the window toolkit's strings.
#pragma once

#include "text/Text.h"

#include <QString>

QString ToQString(const Text& text);
Text FromQString(const QString& text);  // characters GBK lacks become "?"

// A UTF-8 literal of the source as GBK text (sources are written in UTF-8).
Text Gbk(const char* utf8);
