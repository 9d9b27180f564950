#!/usr/bin/env bash
# The web host demo on the sample pages, with the release build in build/release: cad_host plays the
# CAD application and the user, the browser engine's web processes render the pages and run
# MorviaWebHost's render side. First the welcome dialog: the recent files and the previews are
# filled, and real clicks and keys come back as native events; pictures of it in English, in German
# and in the dark. Then the 3D viewer: a glTF scene, picks, the toolbar and the picture of the scene.
# Snapshots of both pages land in build/demo/pictures/ (PICTURES=DIR: another folder; PICTURES=docs
# makes the pictures the README shows).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/${BUILD_DIR:-build/release}/bin  # BUILD_DIR: another build folder
pages=$PWD/${BUILD_DIR:-build/release}/pages  # the page folder the build laid out
for f in "$pages/viewer/index.html" "$bin/cad_host" "$bin/MorviaWebHost" "$bin/MorviaWebHost.so" "$bin/cefLib/libcef.so"; do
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

docs=$(realpath -m "${PICTURES:-build/demo/pictures}")
mkdir -p "$docs"
# A drawing's preview as the application sends it: an image as a data URL.
plan="data:image/svg+xml;base64,$(base64 -w0 "$pages/welcome/house-plan.svg")"
# What the application fills the welcome dialog with.
welcome=(
  'send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg'
  'send TCefV8HandlerWelcomeDialog.showLoadingProgress'
  'send TCefV8HandlerWelcomeDialog.FillRecentFilesList "C:\Drawings\house.mvd;C:\Drawings\garage.mvd;D:\Projects\bridge.mvd" b:false'
  "send TCefV8HandlerWelcomeDialog.DoFilePreview $plan"
  'send TCefV8HandlerWelcomeDialog.DoFile3dPreview app://ui/viewer/scenes/house.glb'
  'send TCefV8HandlerWelcomeDialog.LoadNewsFrame https://morvia.example/news'
)

echo "== Welcome dialog: the recent files, the previews, then the user's clicks and keys"
cad_host --pages="$pages" welcome/index.html "${welcome[@]}" \
  'click #recent-files li:nth-child(1)' \
  'dblclick #recent-files li:nth-child(3)' \
  'key Up' \
  'key Enter' \
  'rightclick #recent-files li:nth-child(2)' \
  'sleep 1000' \
  "snapshot $docs/welcome.png" \
  'click #file-menu [data-action=reorg]' \
  'click #recent-files li:nth-child(1) .file-menu-button' \
  'click #file-menu [data-action=display]' \
  'click #btn-new' \
  'click #btn-quit' \
  'wait 8'

echo
echo "== Welcome dialog in German (--lang=de-DE), and in the dark (GTK_THEME=Adwaita:dark)"
# As in the picture above: the second file picked, its menu open.
welcome_picture() {  # FILE [OPTION...]
  local file=$1
  shift
  cad_host --pages="$pages" "$@" welcome/index.html "${welcome[@]}" \
    'click #recent-files li:nth-child(2)' \
    'rightclick #recent-files li:nth-child(2)' \
    'sleep 1000' \
    "snapshot $file"
}
welcome_picture "$docs/welcome-de.png" --lang=de-DE
GTK_THEME=Adwaita:dark welcome_picture "$docs/welcome-dark.png"

echo
echo "== 3D viewer: a glTF scene, the user's picks, the toolbar, and the picture of the scene"
cad_host --pages="$pages" viewer/index.html \
  'send TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm' \
  'send TCefV8HandlerThreeJsFrame.setDefaultConfiguration "{\"background\":\"#eef1f5\",\"grid\":true,\"axes\":true}"' \
  "send TCefV8HandlerThreeJsFrame.loadSceneFromBinaryData bin:@$pages/viewer/scenes/house.glb glb b:true" \
  'send TCefV8HandlerThreeJsFrame.highlightEntitiesByName list:roof' \
  'send TCefV8HandlerThreeJsFrame.requestSceneImage' \
  'wait 1' \
  'click canvas @0.408,0.73' \
  'ctrl+click canvas @0.307,0.62' \
  'wait 2' \
  'sleep 300' \
  "snapshot $docs/viewer.png" \
  'click #btn-refresh' \
  'click #btn-save' \
  'click #btn-options' \
  'click #opt-grid' \
  'key F12' \
  'wait 4' \
  'send TCefV8HandlerThreeJsFrame.updateCameraView d:1 d:0.6 d:0.8' \
  'send TCefV8HandlerThreeJsFrame.requestSceneImage' \
  'wait 1' \
  "save $docs/scene.png"
echo
echo "Pictures in $docs: welcome.png, welcome-de.png, welcome-dark.png and viewer.png (snapshots of"
echo "the views), scene.png (the picture the viewer sent with OnSceneImageReady, decoded)."
