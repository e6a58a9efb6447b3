// A site's text made fit for a window's caption: one line of plain text, at
// most 80 characters ("…" marking a cut). Window thread only.
#pragma once

#include <QString>

QString CaptionText(const QString& siteText);
