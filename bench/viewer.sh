#!/usr/bin/env bash
# The sample 3D viewer with big models, through cad_host on the release build: for each triangle
# count (default 1000000 5000000; give 10000000 and more as arguments), a binary STL made by
# gen_stl is shown by the viewer, read from the page folder (loadSceneFromDisk) and sent as bytes
# (loadSceneFromBinaryData), and by the floor, bench/viewer/floor.html: three.js's own STL reader
# on a bare page of the same engine, reading the same file. Then an assembly of PARTS parts (default
# 10000; 0: none), a GLB made by gen_glb, each part its own mesh, in ten materials. For each: the time from the start (the
# host's send) to the scene drawn, the page thread's longest block meanwhile, nine picks (the
# viewer's to OnEntitySelected, the floor's plain raycasts), the draw calls of a frame, and the peak
# memory of the web process and of cad_host above their idle peaks. RUNS runs each (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cmake --preset release >/dev/null
cmake --build --preset release --target cad_host MorviaWebHost cef pages gen_stl gen_glb >/dev/null
display=()
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1280x1024x24")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r build/release/pages "$work/pages"
cp bench/viewer/floor.html "$work/pages/floor.html"
probe=$(cat bench/viewer/probe.js)
export MORVIA_DEBUG_OUTPUT=$work/debug.txt XDG_CACHE_HOME=$work/cache

# peak_kb PID: the process's peak resident memory so far (VmHWM), in kB.
peak_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# run LABEL PAGE COMMANDS...: cad_host on PAGE; prints its "bench:" lines, and the peaks above idle
# (sampled when the page says "bench: idle" and "bench: done").
run() {
  local label=$1 page=$2
  shift 2
  local log=$work/log.txt
  : >"$log"
  "${display[@]}" build/release/bin/cad_host --pages="$work/pages" --timeout=600000 "$page" \
    "js $probe" "js bench.start()" "js console.log('bench: idle')" "sleep 1500" "$@" \
    "js console.log('bench: done')" "sleep 1500" >"$log" 2>&1 &
  local pid=$! host="" web="" idle_host=0 idle_web=0 state=idle
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$state" = idle ] && grep -q "console log: bench: idle" "$log"; then
      host=$(pgrep -n -x cad_host || true)
      web=$(pgrep -n -f WebKitWebProcess || true)
      idle_host=$(peak_kb "$host")
      idle_web=$(peak_kb "$web")
      state=busy
    elif [ "$state" = busy ] && grep -q "console log: bench: done" "$log"; then
      printf '%s: peak above idle: web process %d MB, cad_host %d MB\n' "$label" \
        $(( ($(peak_kb "$web") - idle_web) / 1024 )) $(( ($(peak_kb "$host") - idle_host) / 1024 ))
      state=done
    fi
    sleep 0.1
  done
  wait "$pid" || { echo "$label: cad_host failed" >&2; grep -v "^resource" "$log" | tail -20 >&2; }
  grep "console log: bench: [dp]" "$log" | sed "s/^console log: bench:/$label:/"
}

viewer=TCefV8HandlerThreeJsFrame
for triangles in "${@:-1000000 5000000}"; do
  for triangles_ in $triangles; do
    model=$work/pages/model.stl
    made=$(build/release/bench/gen_stl "$triangles_" "$model")
    bytes=$(stat -c %s "$model")
    echo "== $made triangles ($(( bytes / 1000000 )) MB)"
    for _ in $(seq "${RUNS:-1}"); do
      run "viewer, from the disk" viewer/index.html "send $viewer.InitEventListenersThreeJsFrm" "js bench.start()" \
        "send $viewer.loadSceneFromDisk ../model.stl b:true" "expect console log: scene:" "js bench.report()" "js bench.picks()"
      run "viewer, bytes sent" viewer/index.html "send $viewer.InitEventListenersThreeJsFrm" "js bench.start()" \
        "send $viewer.loadSceneFromBinaryData bin:@$model stl b:true" "expect console log: scene:" "js bench.report()" \
        "js bench.picks()"
      run "floor" floor.html "js floor('model.stl')" "expect console log: bench: pick"
    done
  done
done
parts=${PARTS:-10000}
if [ "$parts" -gt 0 ]; then
  model=$work/pages/model.glb
  build/release/bench/gen_glb "$parts" "$model" >/dev/null
  echo "== an assembly of $parts parts ($(( $(stat -c %s "$model") / 1000000 )) MB GLB)"
  for _ in $(seq "${RUNS:-1}"); do
    run "viewer, from the disk" viewer/index.html "send $viewer.InitEventListenersThreeJsFrm" "js bench.start()" \
      "send $viewer.loadSceneFromDisk ../model.glb b:true" "expect console log: scene:" "js bench.report()" "js bench.picks()"
    run "floor" floor.html "js floor('model.glb')" "expect console log: bench: pick"
  done
fi
