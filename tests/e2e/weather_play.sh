#!/usr/bin/env bash
# Rain, snow and falling leaves over a flat scene on the headless host: particles after a second,
# none after "OFF", and the same story again with a weather mask over the right half, which may
# only hide particles there and must leave the left half untouched.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/fx_common.bash"

bg=0,0,64 bg2=0,0,96
# name | command that starts it | command that stops it
weathers=(
  "rain|Rain ON|Rain OFF"
  "snow|Snow ON|Snow OFF"
  "leaf|Leaf ON,-100,0|Leaf OFF"
)

story() {  # story MASK-PICTURE
  printf '<BgSetColor %s>\r\n<UpDate Normal>\r\n<WeatherMask %s>\r\n' "$bg" "$1"
  # From the default place the camera sees only the lowest part of the box, where flakes and
  # leaves arrive after many seconds; from further back and above it sees the whole box.
  printf '<CameraPosition 0,5,-15>\r\n'
  for entry in "${weathers[@]}"; do
    IFS='|' read -r name start stop <<< "$entry"
    printf '<%s>\r\n<KW>\r\n' "$start"
    # A scene change under the rain: no drops while the cross-fade runs, drops again after it.
    if [ "$name" = rain ]; then printf '<BgSetColor %s>\r\n<UpDate Cross,1000>\r\n<KW>\r\n' "$bg2"; fi
    printf '<%s>\r\n<KW>\r\n' "$stop"
    if [ "$name" = rain ]; then printf '<BgSetColor %s>\r\n<UpDate Normal>\r\n' "$bg"; fi
  done
  printf '<Mov fx_done,1>\r\n#\r\n'
}
story fx_wnone.bmp > "$WORK/plain.txt"
story fx_wmask.bmp > "$WORK/masked.txt"
{
  echo "wait 10"
  for entry in "${weathers[@]}"; do
    IFS='|' read -r name _ <<< "$entry"
    echo "wait-ms 1000"
    echo "shot $name.png"
    echo "click 400 300"
    if [ "$name" = rain ]; then
      echo "wait-ms 300"
      echo "shot rain_update.png"
      echo "wait-ms 1000"
      echo "shot rain_after.png"
      echo "click 400 300"
    fi
    echo "wait 8"
    echo "shot ${name}_off.png"
    echo "click 400 300"
  done
  echo "wait 10"
  echo "vars end.txt"
  echo "quit"
} > "$WORK/weather.in"

game="$WORK/game"
fx_game "$game" "$WORK/plain.txt" "$WORK/masked.txt"
fx_play "$game" plain plain.txt "$WORK/weather.in"
fx_play "$game" masked masked.txt "$WORK/weather.in"
for run in plain masked; do
  check "$run: exits 0" fx_is 0 "$(cat "$WORK/$run.status")"
  check "$run: no error boxes" lacks "$WORK/$run.out" "MSGBOX ERROR"
  check "$run: the story reached its end" fx_is 1 "$(grep '^fx_done=' "$WORK/$run/end.txt" | cut -d= -f2)"
done

all=0,0,800,600 left=0,0,400,600 right=400,0,400,600
verify() {
  local name plain masked after
  for entry in "${weathers[@]}"; do
    IFS='|' read -r name _ <<< "$entry"
    plain="$WORK/plain/$name.png" masked="$WORK/masked/$name.png"
    check "$name: particles after a second" test "$(fx_get "$plain" "other:$bg:$all")" -gt 200
    check "$name: particles on both halves" test "$(fx_get "$plain" "other:$bg:$left")" -gt 50 -a \
      "$(fx_get "$plain" "other:$bg:$right")" -gt 50
    after=$bg
    if [ "$name" = rain ]; then after=$bg2; fi
    check "$name: none after OFF" fx_is "$after" "$(fx_flat "$WORK/plain/${name}_off.png" $all)"
    check "$name: none after OFF (masked run)" fx_is "$after" "$(fx_flat "$WORK/masked/${name}_off.png" $all)"
    check "$name: the mask leaves the left half alone" fx_is 0 "$(fx_get "$masked" "diff:$plain:$left")"
    check "$name: the mask adds nothing on the right" fx_is 0 "$(fx_get "$masked" "extra:$plain:$bg:$right")"
    check "$name: the mask hides particles on the right" test "$(fx_get "$masked" "other:$bg:$right")" -lt \
      "$(fx_get "$plain" "other:$bg:$right")"
  done
  # (a flat colour between the two backgrounds: the fade is running and no drop is drawn over it)
  check "rain: no drops during the scene change" fx_in_range \
    "$(fx_get "$WORK/plain/rain_update.png" "blend:$bg:$bg2:$all")" 1 254
  check "rain: drops again after it" test "$(fx_get "$WORK/plain/rain_after.png" "other:$bg2:$all")" -gt 200
  # A raindrop is white mixed in at 64/256.
  check "rain: streak pixels are the background lightened" test "$(fx_sum "$(fx_get "$WORK/plain/rain.png" "count:63,63,111:$all")" \
    "$(fx_get "$WORK/plain/rain.png" "count:64,64,112:$all")")" -gt 100
  # Flakes are added with saturation: white over any background.
  check "snow: flakes are white" test "$(fx_get "$WORK/plain/snow.png" "count:255,255,255:$all")" -gt 50
  check "leaf: the sheets' colour is drawn" test "$(fx_get "$WORK/plain/leaf.png" "count:250,150,200:$all")" -gt 50
  # Leaves deeper than the threshold -100 (all of them) are masked.
  check "leaf: all hidden on the right behind the mask" fx_is "$bg" "$(fx_flat "$WORK/masked/leaf.png" $right)"
}
fx_checks verify

# The same story through the real window (Qt, offscreen platform), on the real clock.
if [ -x "$WINDOWED" ]; then
  mkdir -p "$WORK/qt"
  status=0
  QT_QPA_PLATFORM=offscreen "$WINDOWED" --dir "$game" --start plain.txt --input "$WORK/weather.in" \
    --dump "$WORK/qt" > "$WORK/qt.out" 2> "$WORK/qt.err" || status=$?
  check "qt: exits 0" fx_is 0 "$status"
  check "qt: no error boxes" lacks "$WORK/qt.out" "MSGBOX ERROR"
  check "qt: the story reached its end" fx_is 1 "$(grep '^fx_done=' "$WORK/qt/end.txt" | cut -d= -f2)"
  verify_qt() {
    local name after
    for entry in "${weathers[@]}"; do
      IFS='|' read -r name _ <<< "$entry"
      check "qt $name: particles" test "$(fx_get "$WORK/qt/$name.png" "other:$bg:$all")" -gt 100
      after=$bg
      if [ "$name" = rain ]; then after=$bg2; fi
      check "qt $name: none after OFF" fx_is "$after" "$(fx_flat "$WORK/qt/${name}_off.png" $all)"
    done
  }
  fx_checks verify_qt
fi

finish
