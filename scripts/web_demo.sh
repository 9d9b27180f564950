#!/usr/bin/env bash
# The web host demo on the sample pages, with the release build in build/release: cad_host plays the
# CAD application, the browser engine's web processes render the pages and run MorviaWebHost's
# render side. First the welcome dialog: the recent files list is
# filled and the user's clicks come back as native events. Then the 3D viewer: a binary scene (a
# cube as binary STL) and a camera, and the events the viewer raises.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/${BUILD_DIR:-build/release}/bin  # BUILD_DIR: another build folder
pages=$PWD/samples/web
for f in "$bin/cad_host" "$bin/MorviaWebHost" "$bin/MorviaWebHost.so" "$bin/cefLib/libcef.so"; do
  [ -e "$f" ] || { echo "web_demo: $f is missing; build the release preset first" >&2; exit 1; }
done
# The pages run in the browser engine, which needs a display: a virtual one when there is none.
cad_host() {
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$bin/cad_host" "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/cad_host" "$@"
  fi
}
# The loader's debugger lines go to a file, not to the screen.
export MORVIA_DEBUG_OUTPUT=${MORVIA_DEBUG_OUTPUT:-$PWD/build/web-demo-debug.txt}

echo "== Welcome dialog"
cad_host --pages="$pages" welcome/index.html \
  'send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg' \
  'send TCefV8HandlerWelcomeDialog.FillRecentFilesList "C:\Drawings\house.mvd;C:\Drawings\garage.mvd;D:\Projects\bridge.mvd" b:false' \
  'send TCefV8HandlerWelcomeDialog.LoadNewsFrame https://morvia.example/news' \
  'js user.clickFile(0)' \
  'js user.doubleClickFile(2)' \
  'js user.menu("remove", 1)' \
  'js user.toggleDisplay()' \
  'js user.clickButton("quit")' \
  'wait 5'

echo
echo "== 3D viewer"
cad_host --pages="$pages" viewer/index.html \
  'send TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm' \
  "send TCefV8HandlerThreeJsFrame.loadSceneFromBinaryData bin:@$pages/viewer/cube.stl stl b:true" \
  'send TCefV8HandlerThreeJsFrame.updateCamera d:4 d:3 d:5 d:0.5 d:0.5 d:0.5' \
  'send TCefV8HandlerThreeJsFrame.highlightEntitiesByName list:wall,roof' \
  'send TCefV8HandlerThreeJsFrame.requestSceneImage' \
  'wait 1' \
  'js user.select("3f2a-wall", 4711, false)' \
  'js user.setBackground("#202020")' \
  'send TCefV8HandlerThreeJsFrame.saveSceneAsImage b:true' \
  'wait 3'
