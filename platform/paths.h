#pragma once
// File names as settings give them: "\" is accepted as a folder separator, names without a
// folder live in the settings folder, and a name that does not exist exactly is looked up
// again without regard to ASCII case.

#include <string>
#include <string_view>

namespace platform {

// The folder of settings files named without a folder: $CORVEX_SETTINGS_DIR, else
// $XDG_CONFIG_HOME/corvex, else $HOME/.config/corvex.
std::string settingsFolder();

// Turns every "\" into "/".
std::string toSlashes(std::string_view path);

// True when the name carries a folder (a separator of either kind).
bool hasFolder(std::string_view path);

// folder + "/" + name; an empty folder gives the name alone (never the filesystem root).
std::string joinPath(std::string_view folder, std::string_view name);

// The path as it exists on disk: the exact name when it exists, else each missing component
// matched without regard to ASCII case; components that match nothing are kept as given.
std::string resolveExisting(std::string_view path);

// A settings file name: separators turned to "/", a bare name placed in the settings folder,
// then resolved as resolveExisting does.
std::string resolveSettingsFile(std::string_view name);

}  // namespace platform
