#!/usr/bin/env bash
# Runs a test inside the current (private) D-Bus session with an unlocked
# gnome-keyring, and stops the daemon afterwards.
set -u
# The keyring's files go to a folder of this run: the daemon keeps them under
# the data folder, which runs side by side would otherwise share and see each
# other's items in.
data=$(mktemp -d)
printf 'test' | XDG_DATA_HOME=$data gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
daemon=$!
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.05
done
"$@"
status=$?
kill "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
rm -rf "$data"
exit $status
