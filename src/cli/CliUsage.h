// velmora-cli's usage texts: the full help with examples, the one-line usage
// that follows a mistake, and the "did you mean" guess for a mistyped command
// or option. Texts in the user's language (CliText).
#pragma once

#include <QString>
#include <QStringList>

// The commands, in the order the help lists them.
const QStringList& CliCommandNames();

// The long options the tool takes, with their dashes ("--json").
const QStringList& CliOptionNames();

// The full help: usage, commands, options, examples, output, exit status;
// `settingsFile` (the lines about the settings file in use) at its end.
QString CliHelpText(const QString& settingsFile);

// "velmora-cli: MESSAGE", a "did you mean" line when `suggestion` is not
// empty, the one-line usage and where the full help is.
QString CliUsageError(const QString& message, const QString& suggestion = {});

// The candidate closest to `word` when it is close enough to be what the user
// meant (a letter or two wrong, missing, extra or swapped, or a unique
// beginning); empty otherwise.
QString ClosestName(const QString& word, const QStringList& candidates);
