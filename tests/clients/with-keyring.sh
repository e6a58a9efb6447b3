#!/bin/sh
# Runs a command on a private session bus with gnome-keyring's secret service,
# its login keyring made and unlocked in a scratch home (the user's own
# keyring is never touched). Where the keyring cannot start headless, says so
# and runs the command without it.
set -u
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  echo "dbus-run-session or gnome-keyring-daemon is not installed: run scripts/setup" >&2
  exit 1
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-keyring-XXXXXX")
export HOME="$scratch" XDG_DATA_HOME="$scratch/share" XDG_RUNTIME_DIR="$scratch" XDG_CONFIG_HOME="$scratch/config"
dbus-run-session -- sh -c '
  if printf %s velmora-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
    export VELMORA_TEST_KEYRING=1
  else
    echo "gnome-keyring-daemon does not start headless here: testing without a secret service" >&2
  fi
  exec "$@"' sh "$@"
status=$?
rm -rf "$scratch"
exit $status
