#!/usr/bin/env bash
# `make run`: the operator shell on the data home, set up with the demo menu.
#
# With a display the shell starts as the operator sees it, with the window of the simulated
# measuring host visible beside it. Without one, `zephra-shell --demo` walks the operator's road
# through the real windows offscreen: it presses the first part entry, confirms the start,
# follows the run in the live and report monitors, leaves through Exit, and prints the report,
# the history line of the run and the screenshots it saved of every step.
set -euo pipefail
build=${1:-build}
bin="$build/bin"

# The data home set up as the manager does at its first start; a menu folder without a menu of
# its own gets the demo menu with its three sample parts (their programs, shows, pictures and history folders).
"$bin/zephra" setup

# The monitors open where they were last closed; on a fresh data home they get a readable size
# beside the menu instead of their small default corner (twips: left|top|width|height).
place() {
  if [ -z "$("$bin/zephra" reg get "USER_ZEP\\Layout\\$1" Position 2>/dev/null)" ]; then
    "$bin/zephra" reg set "USER_ZEP\\Layout\\$1" Position "$2" >/dev/null
  fi
}
place ZEPMonitor "6000|1300|12900|11200"
place ZEPReport "150|1300|5700|11200"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  # The host stand-in shows its window: its commands, the one executing and its prompts, whose
  # Continue button the operator presses.
  "$bin/zephra" reg set USER_ZEP AppVisible true
  exec "$bin/zephra-shell"
fi

echo "No display: walking one part run through the shell offscreen (zephra-shell --demo)."
exec "$bin/zephra-shell" --demo
