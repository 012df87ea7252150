#!/bin/sh
# Starts the Standalone app on the X display it is given (run under xvfb-run), waits until its
# window is mapped and its picture has settled (two equal screenshots that are not black), writes
# that screenshot to OUT.png and ends the app. Exit status 1 when the window never appeared.
app="$1"
out="$2"
"$app" > "$out.log" 2>&1 &
pid=$!
mapped=0
i=0
while [ $i -lt 60 ]; do
  sleep 0.5
  i=$((i + 1))
  if xwininfo -root -tree 2>/dev/null | grep -q '"Skrimble"'; then
    mapped=1
    break
  fi
done
if [ $mapped -eq 1 ]; then
  previous=""
  i=0
  while [ $i -lt 40 ]; do
    sleep 0.5
    i=$((i + 1))
    import -window root "$out.$i.png" 2>/dev/null || continue
    mean=$(convert "$out.$i.png" -format '%[fx:mean]' info: 2>/dev/null)
    if [ -n "$previous" ] && awk "BEGIN { exit !($mean > 0.02) }" \
       && [ "$(compare -metric AE "$previous" "$out.$i.png" null: 2>&1)" = "0" ]; then
      cp "$out.$i.png" "$out"
      break
    fi
    previous="$out.$i.png"
  done
fi
kill $pid 2>/dev/null
wait $pid 2>/dev/null
rm -f "$out".*.png
[ $mapped -eq 1 ]
