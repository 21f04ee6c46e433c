#!/usr/bin/env bash
# Drives the real program on a virtual screen, as a user would, and looks at the screen's pixels.
#     display_test.sh PELMARINTH PHANTOM
# Nothing here counts on speed: each step waits until its result shows.
set -euo pipefail
program=$1 phantom=$2
patience=90 # seconds, for each step

home=$(mktemp -d)
server= viewer=
trap 'kill $viewer $server 2>/dev/null || true; wait; rm -rf "$home"' EXIT
export XDG_STATE_HOME=$home/state XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home
export QT_ENABLE_HIGHDPI_SCALING=0 DBUS_SESSION_BUS_ADDRESS=disabled:
export LSAN_OPTIONS=suppressions=$home/leaks
echo leak:libdbus >"$home/leaks" # Qt never closes its connection
unset APPDATA DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR

fail() {
    echo "FAILED: $*" >&2
    cat "$home/output" >&2
    exit 1
}

# await <what> <command...>
await() {
    local deadline=$((SECONDS + patience))
    until "${@:2}"; do
        ((SECONDS < deadline)) || fail "$1"
        sleep 0.03
    done
}

start() {
    "$program" "$@" >"$home/output" 2>&1 &
    viewer=$!
}

has_ended() { ! kill -0 "$viewer" 2>/dev/null; }

expect_exit() {
    await "the program ends" has_ended
    local code=0
    wait "$viewer" || code=$?
    viewer=
    ((code == $1)) || fail "exit code $code in place of $1"
}

# find_window <variable> <title>
is_found() { printf -v "$1" %s "$(xdotool search --onlyvisible --name "$2" 2>/dev/null)" && [[ ${!1} ]]; }
find_window() { await "a window \"$2\"" is_found "$@"; }

# There is no window manager to do this.
focus() { xdotool windowraise "$1" windowfocus --sync "$1"; }

# The server keeps its screen in a file: a header, a colour table, then the rows of blue, green, red and a spare byte.
screen=$home/Xvfb_screen0
header_field() { od -An -tu4 --endian=big -j "$1" -N4 "$screen"; }
offset_of() { echo $(($(header_field 0) + 12 * $(header_field 76) + $2 * $(header_field 48) + 4 * $1)); }

# shows_grey <window> <x> <y> <level>, with x and y in hundredths of the window
shows_grey() {
    local X Y WIDTH HEIGHT WINDOW SCREEN blue green red
    eval "$(xdotool getwindowgeometry --shell "$1")"
    read -r blue green red < <(od -An -tu1 -N3 -j "$(offset_of $((X + WIDTH * $2 / 100)) $((Y + HEIGHT * $3 / 100)))" "$screen")
    ((blue == red && green == red && red >= $4 - 5 && red <= $4 + 5))
}

shows_red() { grep -q ' ..ff7070' < <(od -An -v -tx4 -j "$(offset_of 0 500)" "$screen"); }

# ---- Without a screen ----

start -x
expect_exit 2
grep -q 'unknown argument (-x)' "$home/output" || fail "the usage"
start
expect_exit 1
grep -q 'cannot open a display' "$home/output" || fail "the message about the display"

# ---- The disclaimer is refused ----

Xvfb -displayfd 3 -screen 0 1280x800x24 -fbdir "$home" -nocursor -noreset -nolisten tcp 3>"$home/display" 2>/dev/null &
server=$!
await "the virtual screen" test -s "$home/display"
export DISPLAY=:$(<"$home/display")

start "$phantom"
find_window disclaimer Disclaimer
focus "$disclaimer"
xdotool key Escape
expect_exit 0

# ---- A session ----

# The user's rules hold for the files of the command line too. In this window the phantom's rod shows these greys.
mkdir -p "$XDG_CONFIG_HOME/Pelmarinth"
printf '%s\n' 'version = 1.0' 'if MODALITY == "CT" {' 'WINDOW_CENTER = 0' 'WINDOW_WIDTH = 1000' '}' \
    >"$XDG_CONFIG_HOME/Pelmarinth/Conversion_rules.txt"
rod=(89 115 153 178)
shows_slice() { shows_grey "$image" 50 48 "${rod[$1 - 1]}"; }

head -c 5000 "$phantom" >"$home/damaged.dcm"
repeat() { head -c "$2" /dev/zero | tr '\0' "$1"; }
{ repeat '\377' 100; repeat '\060' 400; repeat '\300' 400; } >"$home/unknown.bin"

start -t -2 "$phantom" "$home/damaged.dcm" "$home/unknown.bin"
find_window disclaimer Disclaimer
focus "$disclaimer"
xdotool key Return
find_window control 'Rev-'
find_window image phantom.dcm
find_window raw 'Raw image'
focus "$image"
await "the last slice" shows_slice 4
await "the damaged file's error in the console" shows_red
grep -q 'No image loaded.*damaged.dcm' "$XDG_STATE_HOME/Pelmarinth/Pelmarinth_trace.dat" || fail "the trace file"

xdotool key Left
await "the previous slice, by key" shows_slice 3
xdotool mousemove --window "$control" 228 49 click 1
await "the previous slice, by button" shows_slice 2
xdotool mousemove --window "$image" 100 300 click 4
await "the previous slice, by wheel" shows_slice 1
xdotool mousemove --window "$control" 200 80 click 5
await "the next slice, by wheel towards the user over the Frame slider" shows_slice 2
xdotool mousemove --window "$control" 200 80 click 4
await "the previous slice, by wheel over the Frame slider" shows_slice 1

xdotool mousemove --window "$control" 240 312 mousedown 1 mousemove --window "$control" 120 400 mouseup 1
await "white, under a lowered upper limit" shows_grey "$image" 50 48 255
xdotool key r
await "the first window again" shows_slice 1

xdotool mousemove --window "$control" 399 147 click 1
for slice in 3 2 4 1; do await "slice $slice in the cine" shows_slice $slice; done

focus "$raw"
xdotool mousemove --window "$raw" 28 98 click 1 key 4 0 Tab KP_2 0 Tab Tab 1 0 0 Return
find_window image unknown.bin
await "the raw image's upper half" shows_grey "$image" 50 35 48
await "the raw image's lower half" shows_grey "$image" 50 60 192

focus "$image"
xdotool key Escape
expect_exit 0
