#!/usr/bin/env bash
# Screenshots of mathdrill's name prompt in each terminal of the README's list, with each
# terminal's own default colours, under a virtual X display: the cursor is seen behind the
# typed "Ann". Needs xvfb, xdotool, imagemagick and the terminals (xterm, rxvt-unicode,
# screen, tmux, xfce4-terminal for VTE); none of them is needed to build or test.
# Usage: docs/cursor/shoot.sh BIN_DIR [DISPLAY_NUMBER]
set -euo pipefail
bin=$(realpath "$1")
display=:${2:-73}
out=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb "$display" -screen 0 1000x700x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display

# shoot NAME WIDTHxHEIGHT COMMAND...: the command's window, focused, after "Ann" is typed.
shoot() {
  local name=$1 size=$2
  shift 2
  (cd "$work" && exec "$@") >/dev/null 2>&1 &
  local pid=$!
  sleep 3
  local window
  window=$(xdotool search --onlyvisible --name . | tail -1)
  xdotool windowfocus --sync "$window"
  sleep 0.3
  xdotool type --delay 80 "Ann"
  sleep 1
  import -window root -crop "$size+0+0" "$out/$name.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

drill="$bin/mathdrill -q"
shoot xterm 490x330 xterm -geometry 80x25+0+0 -e $drill
shoot rxvt-unicode 500x330 urxvt -geometry 80x25+0+0 -e $drill
shoot screen-in-black-on-white-xterm 490x345 \
  xterm -bg white -fg black -geometry 80x26+0+0 -e screen -S cursor-shot $drill
shoot tmux-in-xterm 490x345 \
  xterm -geometry 80x26+0+0 -e tmux -L cursor-shot -f /dev/null new-session "$drill"
# The multiplexers outlive the windows they were shown in.
screen -S cursor-shot -X quit >/dev/null 2>&1 || true
tmux -L cursor-shot kill-server >/dev/null 2>&1 || true
shoot vte-xfce4-terminal 680x440 \
  xfce4-terminal --disable-server --hide-menubar --geometry 80x25+0+0 -x $drill
