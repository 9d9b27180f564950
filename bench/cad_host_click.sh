#!/usr/bin/env bash
# A real click on the house model in the 3D viewer (samples/web/viewer) through cad_host: the time
# from the click command to the page's native event (OnEntitySelected), and to the end of the
# command (the page's word that it has seen the click), on the release build. It is the first click
# of its run, on a page left idle for half a second after the scene was shown, and, in runs of
# their own, on a page still busy with it (the click straight after the scene's picture). For
# scale, the idle runs time a script's native event (`js` raising OnRefreshSceneClick) from its
# command. Best and median of RUNS runs each (default 9). BUILD names the build folder (default
# build/release); CAD_HOST another cad_host to time (one built from an earlier version, in the same
# bin/ folder).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build/release}
cmake --preset release -B "$build" >/dev/null
cmake --build "$build" --target cad_host MorviaWebHost cef pages >/dev/null
# The browser engine needs a display: a virtual one when there is none.
display=()
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1280x1024x24")
host=${CAD_HOST:-$build/bin/cad_host}
pages=$PWD/$build/pages
viewer=TCefV8HandlerThreeJsFrame
shown=(viewer/index.html "send $viewer.InitEventListenersThreeJsFrm"
  "send $viewer.loadSceneFromBinaryData bin:@$pages/viewer/scenes/house.glb glb b:true"
  "send $viewer.requestSceneImage" "wait 1")
idle=("sleep 500" "js ThreeJsViewerDlgEvents.OnRefreshSceneClick()" "wait 1" "sleep 500")
click=("click canvas" "js 'clicked'" "wait 1")

# One run of cad_host with these commands after the scene is shown, each line of its output with
# the time it came (microseconds); the run's figures in milliseconds: js to its event (0 without
# one), click to its event, click to the end of the command.
one_run() {
  "${display[@]}" "$host" --pages="$pages" "${shown[@]}" "$@" "${click[@]}" 2>&1 |
    while IFS= read -r line; do echo "${EPOCHREALTIME/./} $line"; done |
    awk '/> js ThreeJsViewerDlgEvents/ { js = $1 } $2 == "event" && /OnRefreshSceneClick\(\)/ && js && !jsEvent { jsEvent = $1 }
         /> click canvas/ { click = $1 } $2 == "event" && /OnEntitySelected\(/ && click && !clickEvent { clickEvent = $1 }
         /> js .clicked./ { done = $1 }
         END { if (!clickEvent || !done) exit 1
               printf "%.1f %.1f %.1f\n", (jsEvent - js) / 1000, (clickEvent - click) / 1000, (done - click) / 1000 }'
}

# runs <file> <commands before the click...>: RUNS runs into the file.
runs() {
  local file=$1
  shift
  for _ in $(seq "${RUNS:-9}"); do
    one_run "$@" >>"$file" || { echo "cad_host_click: a run did not click the model" >&2; exit 1; }
  done
}

# report <label> <file> <column>: best and median of a column.
report() {
  sort -n -k"$3" "$2" | awk -v k="$3" -v l="$1" '{ v[NR] = $k }
    END { printf "%-46s best %6.1f ms   median %6.1f ms\n", l, v[1], v[int((NR + 1) / 2)] }'
}

idle_runs=$(mktemp)
busy_runs=$(mktemp)
trap 'rm -f "$idle_runs" "$busy_runs"' EXIT
runs "$idle_runs" "${idle[@]}"
runs "$busy_runs"
echo "cad_host ($host), ${RUNS:-9} runs each, the first click on the house model"
report "idle page, script (js) to its native event:" "$idle_runs" 1
report "idle page, click to OnEntitySelected:" "$idle_runs" 2
report "idle page, click to the command's end:" "$idle_runs" 3
report "busy page, click to OnEntitySelected:" "$busy_runs" 2
report "busy page, click to the command's end:" "$busy_runs" 3
echo "target: idle page, click to its event < 100 ms"
