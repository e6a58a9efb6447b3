// Where "config.ini" lives: the file that holds the site hosts ([sites]) and
// the setting "下载并打开" for both programs.
//
// First that applies:
//  1. the file named with --config FILE (a relative name counts from the
//     folder the program was started in);
//  2. "config.ini" beside the program, when the program's folder is writable
//     and the program is not an installed copy (one whose folder has the
//     desktop entry at ../share/applications/, as an install puts it);
//  3. "velmora/config.ini" in the desktop's config folder
//     ($XDG_CONFIG_HOME, ~/.config when unset).
// The file and its folder are made on the first write; a missing file reads
// as empty.
#pragma once

#include <QString>

enum class ConfigSource { Option, BesideProgram, DesktopConfigFolder };

struct ConfigFile {
    QString path;  // absolute
    ConfigSource source = ConfigSource::BesideProgram;
};

// What the choice depends on, as found on this machine.
struct ConfigPlaces {
    QString option;         // --config, empty when not given
    QString programFolder;  // the run directory
    bool programFolderWritable = false;
    bool installed = false;       // the folder belongs to an install
    QString desktopConfigFolder;  // $XDG_CONFIG_HOME; empty when unknown
};

// The rules above over `places`. Pure; any thread. Without a desktop config
// folder an installed program keeps its file beside itself.
ConfigFile ChooseConfigFile(const ConfigPlaces& places);

// Any thread. The places as they are now: the option set with
// SetConfigFileOption, the run directory and the desktop's config folder.
ConfigPlaces CurrentConfigPlaces();

// Any thread. ChooseConfigFile(CurrentConfigPlaces()).
ConfigFile CurrentConfigFile();

// Start-up (and tests): the file given with --config, empty for none. The
// name is made absolute against the current folder at once.
void SetConfigFileOption(const QString& file);

// For --help: the path and why it is the one, e.g.
// "/home/u/.config/velmora/config.ini (the desktop's config folder)".
QString DescribeConfigFile(const ConfigFile& file);
