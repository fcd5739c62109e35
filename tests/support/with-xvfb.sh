#!/usr/bin/env bash
# Runs a command on an X server of its own, inside a private D-Bus session,
# and stops both afterwards.
#
# Xvfb chooses a free display itself (-displayfd) and names it once it
# accepts connections, so servers started side by side never take the same
# one, as they can when each caller guesses a free number (xvfb-run -a): a
# client then meets the other server's cookie and cannot connect. The session
# bus keeps the X11 platform from autolaunching a bus of its own for every
# display, whose launcher outlives the command.
set -u
if [[ -z "${TAVORN_IN_SESSION_BUS:-}" ]]; then
  TAVORN_IN_SESSION_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
unset TAVORN_IN_SESSION_BUS

dir=$(mktemp -d)
xvfb=
stop() {
  if [[ -n "$xvfb" ]]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap stop EXIT

export XAUTHORITY=$dir/Xauthority
cookie=$(mcookie)
# The server takes every cookie in its file, whatever display the entry
# names; the client looks for its own display's entry, added below.
touch "$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
mkfifo "$dir/display"
Xvfb -displayfd 3 -nolisten tcp -auth "$XAUTHORITY" -screen 0 1280x1024x24 \
  3>"$dir/display" >"$dir/log" 2>&1 &
xvfb=$!
number=
read -r number <"$dir/display"
if [[ -z "$number" ]]; then
  cat "$dir/log" >&2
  echo "Xvfb no ha arrancado." >&2
  exit 1
fi
xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie"
export DISPLAY=:$number

"$@"
status=$?
exit $status
