// The 3D viewer frame page. The CAD application binds `ThreeJsViewerDlgEvents` to its native events
// ("InitEventListenersThreeJsFrm") and drives the scene through the page functions below. There is
// no WebGL here: the page keeps a description of the scene instead of drawing it.

var ThreeJsViewerDlgEvents = {
  OnEntitySelected: null,
  OnEntityTransformed: null,
  OnViewSavedAsDataUrl: null,
  OnSceneImageReady: null,
  OnToggleDevTools: null,
  OnRefreshSceneClick: null,
  OnSaveSceneClick: null,
  OnOptionsChanged: null,
};

var scene = { source: 'none', entities: [], bytes: 0, triangles: 0, checksum: 0 };
var camera = { position: { x: 0, y: 0, z: 10 }, target: { x: 0, y: 0, z: 0 } };
var options = { background: '#ffffff' };
var keptBuffer = null;

// A binary STL: 80 header bytes, a triangle count, 50 bytes per triangle.
function describeBinary(buffer) {
  const bytes = new Uint8Array(buffer);
  let checksum = 0;
  for (let i = 0; i < bytes.length; i += 4096) checksum = (checksum * 31 + bytes[i]) >>> 0;
  const triangles = buffer.byteLength >= 84 ? new DataView(buffer).getUint32(80, true) : 0;
  return { bytes: buffer.byteLength, triangles: 84 + triangles * 50 === buffer.byteLength ? triangles : 0, checksum };
}

function sceneImage() {
  return `data:text/plain,scene ${scene.source} ${scene.bytes} bytes ${scene.triangles} triangles ` +
         `checksum ${scene.checksum} camera ${camera.position.x},${camera.position.y},${camera.position.z}`;
}

// Page functions the CAD application calls.
function loadSceneFromJson(json, resetCamera) {
  record('loadSceneFromJson', arguments);
  const parsed = JSON.parse(json);
  scene = { source: 'json', entities: parsed.entities || [], bytes: json.length, triangles: 0, checksum: 0 };
}
function loadSceneFromFileString(text, extension, resetCamera) {
  record('loadSceneFromFileString', arguments);
  scene = { source: extension, entities: [], bytes: text.length, triangles: 0, checksum: 0 };
}
function loadSceneFromBinaryData(buffer, extension, resetCamera) {
  record('loadSceneFromBinaryData', arguments);
  keptBuffer = buffer;  // a viewer keeps its scene data after the call
  scene = Object.assign({ source: extension, entities: [] }, describeBinary(buffer));
  console.log(`scene: ${scene.bytes} bytes, ${scene.triangles} triangles`);
}
function loadSceneFromDisk(path, extension, resetCamera) { record('loadSceneFromDisk', arguments); }
function showLoadingProgress() { record('showLoadingProgress', arguments); }
function saveSceneAsImage(asThumb) {
  record('saveSceneAsImage', arguments);
  ThreeJsViewerDlgEvents.OnViewSavedAsDataUrl(sceneImage(), asThumb);
}
function requestSceneImage() { ThreeJsViewerDlgEvents.OnSceneImageReady(sceneImage()); }
function setConfiguration(json) { record('setConfiguration', arguments); Object.assign(options, JSON.parse(json)); }
function setDefaultConfiguration(json) { record('setDefaultConfiguration', arguments); }
function updateSceneObject(json) { record('updateSceneObject', arguments); }
function updateObjectMaterial(objectId, materialId) { record('updateObjectMaterial', arguments); }
function updateCameraView(target) { record('updateCameraView', arguments); camera.target = target; }
function updateCamera(px, py, pz, tx, ty, tz) {
  record('updateCamera', arguments);
  camera = { position: { x: px, y: py, z: pz }, target: { x: tx, y: ty, z: tz } };
}
function highlightEntitiesByName(names) { record('highlightEntitiesByName', arguments); }
function zoomToEntitiesByName(names) { record('zoomToEntitiesByName', arguments); }
function setVisibilityByName(names, visible, others) { record('setVisibilityByName', arguments); }

// What the user does in the view: the host plays the user by calling these.
var user = {
  select(uuid, addr, add) { ThreeJsViewerDlgEvents.OnEntitySelected(uuid, addr, add); },
  transform(uuid, addr, matrix) { ThreeJsViewerDlgEvents.OnEntityTransformed(uuid, addr, JSON.stringify(matrix)); },
  toggleDevTools() { ThreeJsViewerDlgEvents.OnToggleDevTools(); },
  refresh() { ThreeJsViewerDlgEvents.OnRefreshSceneClick(); },
  save() { ThreeJsViewerDlgEvents.OnSaveSceneClick(JSON.stringify({ entities: scene.entities })); },
  setBackground(color) {
    options.background = color;
    ThreeJsViewerDlgEvents.OnOptionsChanged(JSON.stringify(options));
  },
};
