#!/bin/sh
# Starts the Standalone app once for each home folder given, all at once on the X display it is
# given (run under xvfb-run), each with HOME (and the XDG folders below it) set to its folder and its
# output in <folder>/app.log.
# Waits until every app has mapped its window or ended (at most 30 s), lets them run one more
# second, then writes into each folder the file "window" when that app's window was mapped and the
# file "running" when its process was still alive at the end, and ends the apps.
app="$1"
shift
for home in "$@"; do
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" "$app" >"$home/app.log" 2>&1 &
  echo $! >"$home/pid"
done

# The process ids of the apps whose window named "Skrimble" is mapped.
mapped_pids() {
  xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Skrimble".*/\1/p' | while read -r id; do
    if xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
      xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p'
    fi
  done
}

deadline=$(($(date +%s) + 30))
while [ "$(date +%s)" -lt $deadline ]; do
  waiting=0
  mapped="$(mapped_pids)"
  for home in "$@"; do
    [ -e "$home/window" ] && continue
    pid="$(cat "$home/pid")"
    if echo "$mapped" | grep -qx "$pid"; then
      : >"$home/window"
    elif kill -0 "$pid" 2>/dev/null; then
      waiting=1
    fi
  done
  [ $waiting -eq 0 ] && break
  sleep 0.1
done

sleep 1
for home in "$@"; do
  pid="$(cat "$home/pid")"
  if kill -0 "$pid" 2>/dev/null; then
    : >"$home/running"
    kill "$pid"
  fi
  wait "$pid" 2>/dev/null
done
exit 0
