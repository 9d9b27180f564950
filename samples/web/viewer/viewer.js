/// <reference path="../types/TCefV8HandlerThreeJsFrame.d.ts" />
// The 3D viewer frame: three.js draws the scene the CAD application sends. The application calls
// the page functions below (each records its call first) and hears about what the user does
// through `ThreeJsViewerDlgEvents`, whose members it binds on "InitEventListenersThreeJsFrm".
//
// Scene work is queued: a load may take a while (fetching, glTF decoding), and what the application
// sends after it (highlights, camera, image requests) must apply to the scene it loaded.

/** @type {ThreeJsViewerDlgEvents} */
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

// Until the application binds its events the keys are null, and a user action simply goes unheard.
function raise(name, ...args) {
  const handler = ThreeJsViewerDlgEvents[name];
  if (typeof handler === 'function') handler.apply(ThreeJsViewerDlgEvents, args);
}

// `up`: the model's own up, "y" (as three.js has it) or "z" (as CAD systems and their STL files have it).
const BUILT_IN_OPTIONS = { background: '#eef1f5', grid: true, axes: true, up: 'y' };
const SELECTED_TINT = new THREE.Color(0xff8a1c);
const HIGHLIGHT_TINT = new THREE.Color(0x2f7fe6);
// How far a tinted part's colour goes toward the tint, and how much the tint glows on dark sides.
const TINT_MIX = 0.6;
const TINT_GLOW = 0.2;
// The default view: from the front right, a little above.
const HOME_DIRECTION = new THREE.Vector3(1, 0.8, 1.35);
// A press and release further apart than this (in CSS pixels) is a drag, not a click.
const CLICK_SLOP = 4;
const MESSAGE_SECONDS = 8;

const text = (key, values) => MorviaTexts.text(key, values);

const viewer = {
  canvas: document.getElementById('view'),
  renderer: null,
  scene: null,
  camera: null,
  orbit: null,
  gizmo: null,
  grid: null,
  axes: null,
  world: null,         // the model's own axes in the view's: turned for a Z-up model
  content: null,       // the loaded model: what the Save button writes
  batches: null,       // what draws a big assembly's parts (MorviaBatches), or null
  moves: [],           // the parts' moves, last last: [mesh, matrix before], for Ctrl+Z
  sceneLabel: '',
  selected: [],        // meshes, the last one carries the gizmo
  cursor: null,        // the part the keyboard is on (arrows), boxed while the view has the focus
  cursorBox: null,
  highlighted: new Set(),
  baseLook: new WeakMap(),  // material -> its own {color, emissive}, restored when a tint goes
  options: Object.assign({}, BUILT_IN_OPTIONS),
  defaults: Object.assign({}, BUILT_IN_OPTIONS),
  configured: false,   // whether the application or the user has set options yet
  sphere: null,        // see contentSphere()
  pending: Promise.resolve(),
  reads: 0,            // the scenes asked for and not yet shown (or refused)
  frameRequested: false,
};

// ---------------------------------------------------------------------------------------------
// Messages, loading indicator, status line

let messageTimer = 0;

// A failure: shown to the user for a while, and said on the console as an error, for the
// application's log.
function showMessage(message) {
  console.error(message);
  const box = document.getElementById('message');
  box.textContent = message;
  box.hidden = false;
  clearTimeout(messageTimer);
  messageTimer = setTimeout(() => { box.hidden = true; }, MESSAGE_SECONDS * 1000);
}

function errorText(error) {
  return error && error.message ? error.message : String(error);
}

function setLoading(shown) {
  document.getElementById('loading').hidden = !shown;
  if (!shown) document.getElementById('loading-progress').textContent = '';
}

// How far the read of a scene is (0 to 1): shown with the loading indicator.
function showProgress(fraction) {
  setLoading(true);
  document.getElementById('loading-progress').textContent =
    new Intl.NumberFormat(MorviaTexts.language, { style: 'percent' }).format(Math.floor(fraction * 100) / 100);
}

function updateStatus() {
  const parts = [];
  if (viewer.sceneLabel) parts.push(viewer.sceneLabel);
  const current = viewer.selected[viewer.selected.length - 1];
  if (current) {
    const shown = { name: current.name || text('viewer.unnamed'), address: current.userData.Addr };
    const more = viewer.selected.length - 1;
    parts.push(more > 0 ? text('viewer.selectedMore', { ...shown, more }) : text('viewer.selected', shown));
  }
  const cursor = viewer.cursor;
  if (cursor && document.activeElement === viewer.canvas) {
    const parts_ = shownParts();
    parts.push(text('viewer.cursor', {
      index: parts_.indexOf(cursor) + 1, count: parts_.length, name: cursor.name || text('viewer.unnamed'),
    }));
  }
  document.getElementById('status').textContent = parts.join('  ·  ');
}

// Runs `task` after the scene work queued before it; what it throws becomes a message.
function queue(task) {
  viewer.pending = viewer.pending
    .then(() => {
      if (!viewer.renderer) throw new Error(text('viewer.noView'));
      return task();
    })
    .catch((error) => showMessage(errorText(error)));
  return viewer.pending;
}

// ---------------------------------------------------------------------------------------------
// Rendering

function requestRender() {
  if (viewer.frameRequested || !viewer.renderer) return;
  viewer.frameRequested = true;
  requestAnimationFrame(() => {
    viewer.frameRequested = false;
    renderNow();
  });
}

function renderNow() {
  const { camera } = viewer;
  // Near and far follow the distance to the scene so that both tiny parts and whole plants keep
  // their depth precision.
  const sphere = contentSphere();
  const reach = camera.position.distanceTo(sphere.center) + sphere.radius * 4;
  camera.far = Math.max(reach * 2, 1e-3);
  camera.near = camera.far * 1e-4;
  camera.updateProjectionMatrix();
  if (viewer.batches) {
    viewer.scene.updateMatrixWorld();
    viewer.batches.sync();
  }
  viewer.renderer.render(viewer.scene, camera);
}

function resize() {
  const { renderer, camera, canvas } = viewer;
  const width = Math.max(1, canvas.clientWidth);
  const height = Math.max(1, canvas.clientHeight);
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setSize(width, height, false);
  camera.aspect = width / height;
  camera.updateProjectionMatrix();
  renderNow();
}

// ---------------------------------------------------------------------------------------------
// Scene bounds and framing

function isShown(object) {
  for (let o = object; o; o = o.parent) if (!o.visible) return false;
  return true;
}

function meshesUnder(objects) {
  const meshes = [];
  for (const object of objects) object.traverse((o) => { if (o.isMesh) meshes.push(o); });
  return meshes;
}

// The box of the meshes under `objects` that are shown, or of all of them when none is.
function boundsOf(objects) {
  const meshes = meshesUnder(objects);
  const shown = meshes.filter(isShown);
  const box = new THREE.Box3();
  for (const mesh of shown.length ? shown : meshes) {
    mesh.updateWorldMatrix(true, false);
    if (!mesh.geometry.boundingBox) mesh.geometry.computeBoundingBox();
    box.union(mesh.geometry.boundingBox.clone().applyMatrix4(mesh.matrixWorld));
  }
  return box;
}

// The scene's bounding sphere, kept until the scene changes: renders during a drag need it often.
function contentSphere() {
  if (!viewer.sphere) {
    viewer.sphere = sceneBox().getBoundingSphere(new THREE.Sphere());
    viewer.sphere.radius = Math.max(viewer.sphere.radius, 1e-3);
  }
  return viewer.sphere;
}

function boundsChanged() {
  viewer.sphere = null;
}

// Looks at `box` from `direction`, near enough that it fills the view.
function frameBox(box, direction) {
  const { camera, orbit } = viewer;
  const sphere = new THREE.Sphere(new THREE.Vector3(), 1);
  if (!box.isEmpty()) box.getBoundingSphere(sphere);
  const dir = direction.clone();
  if (dir.lengthSq() < 1e-12) dir.copy(HOME_DIRECTION);
  dir.normalize();
  // Straight up or down the orbit has no azimuth: tilt it a hair so the view keeps its bearings.
  if (Math.abs(dir.y) > 0.9999) {
    dir.z += 1e-3;
    dir.normalize();
  }
  MorviaView3d.frame(camera, orbit, sphere, dir);
  requestRender();
}

function viewDirection() {
  return viewer.camera.position.clone().sub(viewer.orbit.target);
}

// The room an empty view shows: the grid a few metres around the origin.
function emptyBox() {
  return new THREE.Box3(new THREE.Vector3(-5, 0, -5), new THREE.Vector3(5, 2, 5));
}

function sceneBox() {
  const box = viewer.content ? boundsOf([viewer.content]) : new THREE.Box3();
  return box.isEmpty() ? emptyBox() : box;
}

function fitAll() {
  frameBox(sceneBox(), HOME_DIRECTION);
}

// ---------------------------------------------------------------------------------------------
// Grid and axes

function niceStep(length) {
  const power = Math.pow(10, Math.floor(Math.log10(length)));
  const unit = length / power;
  return (unit < 2 ? 1 : unit < 5 ? 2 : 5) * power;
}

function isDark(hex) {
  const c = new THREE.Color(hex);
  return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b < 0.5;
}

// The grid lies under the scene, a few times its size, in round cells.
function rebuildHelpers() {
  const { scene } = viewer;
  for (const helper of [viewer.grid, viewer.axes]) {
    if (!helper) continue;
    helper.parent.remove(helper);
    helper.geometry.dispose();
    helper.material.dispose();
  }
  const box = sceneBox();
  const size = box.getSize(new THREE.Vector3());
  const extent = Math.max(size.x, size.z, size.y * 0.5, 1e-3);
  const cell = niceStep(extent / 6);
  const divisions = 2 * Math.ceil((extent * 1.5) / cell);
  const dark = isDark(viewer.options.background);
  const grid = new THREE.GridHelper(divisions * cell, divisions, dark ? 0x8a939e : 0x9aa5b3, dark ? 0x4a525c : 0xc9d1db);
  const center = box.getCenter(new THREE.Vector3());
  grid.position.set(Math.round(center.x / cell) * cell, box.min.y, Math.round(center.z / cell) * cell);
  grid.material.transparent = true;
  grid.material.opacity = 0.85;
  grid.visible = !!viewer.options.grid;
  grid.name = 'grid';
  const axes = new THREE.AxesHelper(Math.max(size.x, size.y, size.z, 1e-3) * 0.6);
  axes.visible = !!viewer.options.axes;
  axes.name = 'axes';
  // Helpers are no part of the model: they take no clicks. The axes are the model's own.
  grid.raycast = axes.raycast = () => {};
  scene.add(grid);
  viewer.world.add(axes);
  viewer.grid = grid;
  viewer.axes = axes;
}

// ---------------------------------------------------------------------------------------------
// Loading scenes

function integerAddr(value) {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return Number.isInteger(n) ? n : null;
}

// Every mesh gets its own materials (colours are set a mesh at a time) and an integer Addr: its
// own from the file, else its nearest ancestor's, else 1, 2, 3... in load order.
function prepareContent(root) {
  const seen = new Set();
  const own = (material) => {
    const m = seen.has(material) ? material.clone() : material;
    seen.add(m);
    lookOf(m);
    return m;
  };
  let next = 1;
  const visit = (object, inherited) => {
    const addr = integerAddr(object.userData.Addr);
    const current = addr !== null ? addr : inherited;
    if (object.isMesh) {
      if (current !== null) object.userData.Addr = current;
      else object.userData.Addr = next++;
      object.material = Array.isArray(object.material) ? object.material.map(own) : own(object.material);
    }
    for (const child of object.children) visit(child, current);
  };
  visit(root, null);
}

function countOf(root) {
  let meshes = 0;
  root.traverse((o) => { if (o.isMesh) meshes++; });
  return { meshes, triangles: MorviaModels.triangleCount(root) };
}

// Sets a scene up in turns of the page's thread of their own (its parts' materials, its batches),
// then puts it in place of the one shown.
async function replaceContent(object, resetCamera) {
  let root = object;
  if (root.isScene) {
    // A saved scene comes back as a THREE.Scene; the view has its own, so keep its children only.
    root = new THREE.Group();
    root.name = object.name;
    root.userData = object.userData;
    for (const child of [...object.children]) root.add(child);
  }
  prepareContent(root);
  await nextTask();
  // A big assembly is drawn in batches, its parts kept as they are for the rest.
  const batches = MorviaBatches.build(root);
  await nextTask();
  clearSelection();
  viewer.highlighted.clear();
  viewer.cursor = null;
  if (viewer.content) {
    viewer.world.remove(viewer.content);
    MorviaView3d.dispose(viewer.content);
  }
  if (viewer.batches) viewer.batches.dispose();
  viewer.content = root;
  viewer.world.add(root);
  viewer.batches = batches;
  if (batches) viewer.scene.add(batches.object);
  viewer.moves = [];
  boundsChanged();
  rebuildHelpers();
  if (resetCamera) fitAll();
  document.getElementById('message').hidden = true;  // an earlier failure is no news any more
}

// The status says a scene is there once it is drawn (its buffers on the graphics card).
function sceneShown(root, label) {
  const { meshes, triangles } = countOf(root);
  const counts = {
    meshes: MorviaTexts.count('viewer.meshes', meshes),
    triangles: MorviaTexts.count('viewer.triangles', triangles),
  };
  viewer.sceneLabel = label ? text('viewer.namedScene', { name: label, ...counts }) : text('viewer.scene', counts);
  updateStatus();
  console.log(`scene: ${meshes} meshes, ${triangles} triangles`);
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// The next frame, drawn; a page that is not shown draws none, and half a second on it is drawn all
// the same.
function frameDrawn() {
  return new Promise((resolve) => {
    let timer = 0;
    const draw = () => {
      if (!timer) return;
      clearTimeout(timer);
      timer = 0;
      renderNow();
      resolve();
    };
    timer = setTimeout(draw, 500);
    requestAnimationFrame(draw);
  });
}

// Reads a scene through `read` (a function giving a promise of an Object3D) after the work queued
// before; a scene that cannot be read leaves the current one and says why.
function loadScene(read, resetCamera, label) {
  // Shown at once (the application's message is answered before the reads queued before it are
  // done), until the last read asked for is done, shown or not.
  ++viewer.reads;
  setLoading(true);
  const done = queue(async () => {
    try {
      const object = await read();
      // Reading, setting the scene up and drawing it are turns of their own: the page answers between.
      await nextTask();
      await replaceContent(object, resetCamera === true);
      await frameDrawn();
      sceneShown(viewer.content, label);
    } catch (error) {
      const reason = errorText(error);
      showMessage(label ? text('viewer.cannotShowNamedScene', { name: label, reason })
        : text('viewer.cannotShowScene', { reason }));
    }
  });
  done.then(() => {
    if (--viewer.reads === 0) setLoading(false);
  });
  return done;
}

// The URL of a scene file the application names. A file on the disk (an absolute path) is read at
// app://disk/, where the application grants the one file it sends, and nothing else; a relative
// path is one of the page's own files.
function fileUrlOf(path) {
  const escape = (p) => encodeURI(p).replace(/#/g, '%23').replace(/\?/g, '%3F');
  if (/^[a-zA-Z]:[\\/]/.test(path) || /^\\\\/.test(path)) return 'app://disk/' + escape(path.replace(/\\/g, '/'));
  if (path.startsWith('/')) return 'app://disk' + escape(path);
  return new URL(path, location.href).href;
}

function fileNameOf(path) {
  return String(path).slice(Math.max(String(path).lastIndexOf('/'), String(path).lastIndexOf('\\')) + 1);
}

// ---------------------------------------------------------------------------------------------
// Selection, highlight, gizmo

// The colours a material has of its own, before any tint.
function lookOf(material) {
  let look = viewer.baseLook.get(material);
  if (!look) {
    look = {
      color: material.color ? material.color.clone() : null,
      emissive: material.emissive ? material.emissive.clone() : null,
    };
    viewer.baseLook.set(material, look);
  }
  return look;
}

// Selected parts turn orange, highlighted ones blue; the shading stays readable.
function applyTint(mesh) {
  const tint = viewer.selected.includes(mesh) ? SELECTED_TINT
    : viewer.highlighted.has(mesh) ? HIGHLIGHT_TINT : null;
  for (const material of [].concat(mesh.material)) {
    if (!material) continue;
    const look = lookOf(material);
    if (look.color) {
      material.color.copy(look.color);
      if (tint) material.color.lerp(tint, TINT_MIX);
    }
    if (look.emissive) {
      if (tint) material.emissive.copy(tint).multiplyScalar(TINT_GLOW);
      else material.emissive.copy(look.emissive);
    }
  }
}

function updateGizmo() {
  const { gizmo } = viewer;
  const current = viewer.selected[viewer.selected.length - 1];
  if (current && isShown(current)) {
    if (gizmo.object !== current) {
      gizmo.attach(current);
      // Placed at once, not at the next frame: a quick hand may grab it before that.
      gizmo.getHelper().updateMatrixWorld();
    }
  } else if (gizmo.object) {
    gizmo.detach();
  }
}

function setSelection(meshes) {
  const before = viewer.selected;
  viewer.selected = meshes;
  for (const mesh of new Set([...before, ...meshes])) applyTint(mesh);
  updateGizmo();
  updateStatus();
  requestRender();
}

function clearSelection() {
  if (viewer.selected.length || viewer.gizmo.object) setSelection([]);
}

function pickAt(clientX, clientY) {
  if (!viewer.content) return null;
  const rect = viewer.canvas.getBoundingClientRect();
  const pointer = new THREE.Vector2(
    ((clientX - rect.left) / rect.width) * 2 - 1,
    -((clientY - rect.top) / rect.height) * 2 + 1);
  const raycaster = new THREE.Raycaster();
  // Each mesh's nearest hit is enough (through its bounding volume hierarchy); the parts a batch
  // draws are on a layer of their own.
  raycaster.firstHitOnly = true;
  raycaster.layers.enableAll();
  raycaster.setFromCamera(pointer, viewer.camera);
  const hit = raycaster.intersectObject(viewer.content, true).find((h) => h.object.isMesh && isShown(h.object));
  return hit ? hit.object : null;
}

function clickAt(clientX, clientY, add) {
  const mesh = pickAt(clientX, clientY);
  if (!mesh) {
    clearSelection();
    return;
  }
  const others = add ? viewer.selected.filter((m) => m !== mesh) : [];
  setSelection([...others, mesh]);
  raise('OnEntitySelected', mesh.uuid, mesh.userData.Addr, !!add);
}

// ---------------------------------------------------------------------------------------------
// The keyboard's way to the parts: with the view focused the arrows step through the parts shown
// (in the model's order, around at the ends; Home and End go to the first and last), a box marks
// the one the keyboard is on, and Enter or Space selects it as a click would (with Ctrl, adds it).
// Shift with the arrows moves the part selected last, as its gizmo does: left and right along x,
// up and down along y, Page Up and Page Down along z, a twentieth of the scene's size a step.

function shownParts() {
  const parts = [];
  if (viewer.content) viewer.content.traverse((o) => { if (o.isMesh && isShown(o)) parts.push(o); });
  return parts;
}

function showCursor() {
  const { cursor } = viewer;
  const shown = !!cursor && isShown(cursor) && document.activeElement === viewer.canvas;
  if (shown) {
    if (!viewer.cursorBox) {
      viewer.cursorBox = new THREE.BoxHelper(cursor, HIGHLIGHT_TINT);
      // Drawn over everything: a box's edges lie on a box part's own faces, and behind others.
      viewer.cursorBox.material.depthTest = false;
      viewer.cursorBox.renderOrder = 1;
      viewer.scene.add(viewer.cursorBox);
    }
    viewer.cursorBox.setFromObject(cursor);
  }
  if (viewer.cursorBox) viewer.cursorBox.visible = shown;
  updateStatus();
  requestRender();
}

function stepCursor(key) {
  const parts = shownParts();
  if (!parts.length) return;
  const at = parts.indexOf(viewer.cursor);
  const forward = key === 'ArrowRight' || key === 'ArrowDown';
  const index = key === 'Home' ? 0
    : key === 'End' ? parts.length - 1
    : at < 0 ? (forward ? 0 : parts.length - 1)
    : (at + (forward ? 1 : -1) + parts.length) % parts.length;
  viewer.cursor = parts[index];
  showCursor();
}

function selectCursor(add) {
  const mesh = viewer.cursor;
  if (!mesh || !isShown(mesh)) return;
  const others = add ? viewer.selected.filter((m) => m !== mesh) : [];
  setSelection([...others, mesh]);
  raise('OnEntitySelected', mesh.uuid, mesh.userData.Addr, !!add);
}

const MOVE_KEYS = {
  ArrowRight: [1, 0, 0], ArrowLeft: [-1, 0, 0], ArrowUp: [0, 1, 0], ArrowDown: [0, -1, 0],
  PageUp: [0, 0, -1], PageDown: [0, 0, 1],
};

function moveSelected(key) {
  const object = viewer.gizmo.object;
  if (!object) return;
  const step = contentSphere().radius / 20;
  const [x, y, z] = MOVE_KEYS[key];
  object.updateMatrix();
  noteMove(object, object.matrix.clone());
  // The step is the world's; the part's parent may be turned or scaled.
  const world = object.getWorldPosition(new THREE.Vector3()).add(new THREE.Vector3(x, y, z).multiplyScalar(step));
  object.position.copy(object.parent ? object.parent.worldToLocal(world) : world);
  // A turned parent (a Z-up model's) leaves a rounding error where nothing moved.
  for (const axis of ['x', 'y', 'z']) if (Math.abs(object.position[axis]) < step * 1e-9) object.position[axis] = 0;
  object.updateMatrix();
  object.updateMatrixWorld(true);
  boundsChanged();
  showCursor();
  raise('OnEntityTransformed', object.uuid, object.userData.Addr, JSON.stringify(object.matrix.elements));
}

// Whether the gizmo's handle `axis` ("X", "XY", ...) of `object`, in the object's own axes, can
// hardly be moved along from where the camera is: an arrow within 15° of the line of sight, a plane
// within 15° of edge-on.
function headOn(axis, object) {
  const eye = viewer.camera.position.clone().sub(object.getWorldPosition(new THREE.Vector3())).normalize();
  const turn = object.getWorldQuaternion(new THREE.Quaternion());
  const along = (name) => new THREE.Vector3(name === 'X' ? 1 : 0, name === 'Y' ? 1 : 0, name === 'Z' ? 1 : 0)
    .applyQuaternion(turn);
  const limit = Math.cos((15 * Math.PI) / 180);
  if (axis === 'X' || axis === 'Y' || axis === 'Z') return Math.abs(along(axis).dot(eye)) > limit;
  if (axis.length === 2) {
    const normal = ['X', 'Y', 'Z'].find((a) => !axis.includes(a));
    return Math.abs(along(normal).dot(eye)) < Math.sin((15 * Math.PI) / 180);
  }
  return false;
}

// Ctrl+Z takes back the last move of a part, the gizmo's or the keyboard's, and says so as a move
// does (OnEntityTransformed, with the transform it is back at).
const MOST_MOVES = 100;

function noteMove(object, before) {
  viewer.moves.push([object, before]);
  if (viewer.moves.length > MOST_MOVES) viewer.moves.shift();
}

function undoMove() {
  const last = viewer.moves.pop();
  if (!last) return;
  const [object, before] = last;
  before.decompose(object.position, object.quaternion, object.scale);
  object.updateMatrix();
  object.updateMatrixWorld(true);
  boundsChanged();
  showCursor();
  raise('OnEntityTransformed', object.uuid, object.userData.Addr, JSON.stringify(object.matrix.elements));
}

function onViewKey(event) {
  if (event.shiftKey && MOVE_KEYS[event.key]) {
    event.preventDefault();
    moveSelected(event.key);
  } else if (['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp', 'Home', 'End'].includes(event.key)) {
    event.preventDefault();
    stepCursor(event.key);
  } else if (event.key === 'Enter' || event.key === ' ') {
    event.preventDefault();
    selectCursor(event.ctrlKey || event.metaKey);
  }
}

// ---------------------------------------------------------------------------------------------
// Objects by name

function namesOf(value) {
  if (Array.isArray(value)) return value.map(String);
  if (value == null || value === '') return [];
  return [String(value)];
}

function objectsNamed(names) {
  const wanted = new Set(names);
  const found = [];
  if (viewer.content && wanted.size) viewer.content.traverse((o) => { if (wanted.has(o.name)) found.push(o); });
  return found;
}

function vectorOf(value, what) {
  if (!Array.isArray(value) || value.length !== 3 || !value.every(Number.isFinite)) {
    throw new Error(text('viewer.notThreeNumbers', { name: what }));
  }
  return value;
}

function colorOf(value) {
  if (Number.isInteger(value) && value >= 0 && value <= 0xffffff) return new THREE.Color(value);
  if (typeof value === 'string' && /^#[0-9a-f]{6}$/i.test(value)) return new THREE.Color(value);
  throw new Error(text('viewer.notAColour', { value: JSON.stringify(value) }));
}

function setMeshColor(mesh, color) {
  for (const material of [].concat(mesh.material)) {
    const look = material ? lookOf(material) : null;
    if (look && look.color) look.color.copy(color);
  }
  applyTint(mesh);
}

// ---------------------------------------------------------------------------------------------
// Options

function parseOptions(json) {
  let value;
  try {
    value = typeof json === 'string' ? JSON.parse(json) : json;
  } catch (e) {
    throw new Error(text('viewer.optionsNotJson'));
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) {
    throw new Error(text('viewer.optionsNotObject'));
  }
  if ('background' in value) {
    if (typeof value.background !== 'string' || !/^#[0-9a-f]{6}$/i.test(value.background)) {
      throw new Error(text('viewer.backgroundNotColour'));
    }
    value.background = value.background.toLowerCase();
  }
  for (const key of ['grid', 'axes']) {
    if (key in value && typeof value[key] !== 'boolean') {
      throw new Error(text('viewer.optionNotBoolean', { name: key }));
    }
  }
  if ('up' in value) {
    if (value.up !== 'y' && value.up !== 'z' && value.up !== 'Y' && value.up !== 'Z') {
      throw new Error(text('viewer.upNotAxis'));
    }
    value.up = value.up.toLowerCase();
  }
  return value;
}

function applyOptions(options) {
  const backgroundChanged = options.background !== viewer.options.background;
  const upChanged = options.up !== viewer.world.userData.up;
  viewer.options = options;
  if (upChanged) {
    // A Z-up model stands on the view's floor: its z is the view's y.
    viewer.world.userData.up = options.up;
    viewer.world.rotation.set(options.up === 'z' ? -Math.PI / 2 : 0, 0, 0);
    viewer.world.updateMatrixWorld(true);
    boundsChanged();
  }
  viewer.scene.background = new THREE.Color(options.background);
  document.body.style.background = options.background;
  if (backgroundChanged || upChanged) rebuildHelpers();  // the grid's shades follow the background
  if (upChanged && viewer.content && viewer.content.children.length) fitAll();
  viewer.grid.visible = !!options.grid;
  viewer.axes.visible = !!options.axes;
  document.getElementById('opt-background').value = options.background;
  document.getElementById('opt-grid').checked = !!options.grid;
  document.getElementById('opt-axes').checked = !!options.axes;
  requestRender();
}

// The user changed a control: apply it and tell the application, once a real change.
function optionsEditedByUser() {
  const next = Object.assign({}, viewer.options, {
    background: document.getElementById('opt-background').value.toLowerCase(),
    grid: document.getElementById('opt-grid').checked,
    axes: document.getElementById('opt-axes').checked,
  });
  if (JSON.stringify(next) === JSON.stringify(viewer.options)) return;
  viewer.configured = true;
  applyOptions(next);
  raise('OnOptionsChanged', JSON.stringify(viewer.options));
}

function resetOptionsByUser() {
  viewer.configured = true;
  applyOptions(Object.assign({}, viewer.defaults));
  raise('OnOptionsChanged', JSON.stringify(viewer.options));
}

function toggleOptionsPanel(open) {
  const panel = document.getElementById('options');
  const shown = open === undefined ? panel.hidden : open;
  panel.hidden = !shown;
  document.getElementById('btn-options').setAttribute('aria-expanded', String(shown));
}

// ---------------------------------------------------------------------------------------------
// Images of the view

// A PNG data URL of the view as it is, at its full size or 256 pixels wide.
function viewImage(asThumb) {
  const { gizmo, canvas } = viewer;
  // The gizmo is a tool, not part of the picture.
  const helper = gizmo.getHelper();
  const gizmoShown = helper.visible;
  helper.visible = false;
  renderNow();
  helper.visible = gizmoShown;
  let url;
  if (asThumb) {
    const thumb = document.createElement('canvas');
    thumb.width = 256;
    thumb.height = Math.max(1, Math.round((256 * canvas.height) / canvas.width));
    const context = thumb.getContext('2d');
    context.imageSmoothingQuality = 'high';
    context.drawImage(canvas, 0, 0, thumb.width, thumb.height);
    url = thumb.toDataURL('image/png');
  } else {
    url = canvas.toDataURL('image/png');
  }
  renderNow();
  return url;
}

// ---------------------------------------------------------------------------------------------
// Page functions the CAD application calls

function loadSceneFromJson(json, resetCamera) {
  record('loadSceneFromJson', arguments);
  loadScene(() => MorviaModels.parse(json, 'json'), resetCamera, '');
}

function loadSceneFromFileString(text, extension, resetCamera) {
  record('loadSceneFromFileString', arguments);
  loadScene(() => MorviaModels.parse(text, extension, undefined, { onProgress: showProgress }), resetCamera, '');
}

function loadSceneFromBinaryData(buffer, extension, resetCamera) {
  record('loadSceneFromBinaryData', arguments);
  // (The reader takes the bytes, without a copy where the engine lets them be handed over.)
  loadScene(() => MorviaModels.parse(buffer, extension, undefined, { onProgress: showProgress }), resetCamera, '');
}

function loadSceneFromDisk(path, extension, resetCamera) {
  record('loadSceneFromDisk', arguments);
  const name = fileNameOf(path);
  loadScene(() => MorviaModels.load(fileUrlOf(String(path)), extension, { onProgress: showProgress }), resetCamera, name);
}

function showLoadingProgress() {
  record('showLoadingProgress', arguments);
  setLoading(true);
}

function saveSceneAsImage(asThumb) {
  record('saveSceneAsImage', arguments);
  queue(() => raise('OnViewSavedAsDataUrl', viewImage(asThumb === true), asThumb === true));
}

function requestSceneImage() {
  record('requestSceneImage', arguments);
  queue(() => raise('OnSceneImageReady', viewImage(false)));
}

function setConfiguration(json) {
  record('setConfiguration', arguments);
  queue(() => {
    let options;
    try {
      options = parseOptions(json);
    } catch (error) {
      showMessage(text('viewer.cannotApplyOptions', { reason: errorText(error) }));
      return;
    }
    viewer.configured = true;
    applyOptions(Object.assign({}, viewer.options, options));
  });
}

function setDefaultConfiguration(json) {
  record('setDefaultConfiguration', arguments);
  queue(() => {
    let options;
    try {
      options = parseOptions(json);
    } catch (error) {
      showMessage(text('viewer.cannotUseDefaultOptions', { reason: errorText(error) }));
      return;
    }
    viewer.defaults = Object.assign({}, BUILT_IN_OPTIONS, options);
    if (!viewer.configured) applyOptions(Object.assign({}, viewer.defaults));
  });
}

function updateSceneObject(json) {
  record('updateSceneObject', arguments);
  queue(() => {
    let change;
    try {
      change = typeof json === 'string' ? JSON.parse(json) : json;
    } catch (e) {
      showMessage(text('viewer.cannotUpdateObject', { reason: text('viewer.changeNotJson') }));
      return;
    }
    try {
      if (!change || typeof change !== 'object') throw new Error(text('viewer.changeNotObject'));
      if (change.uuid === undefined && change.name === undefined) throw new Error(text('viewer.changeNamesNothing'));
      const position = change.position !== undefined ? vectorOf(change.position, 'position') : null;
      const rotation = change.rotation !== undefined ? vectorOf(change.rotation, 'rotation') : null;
      const scale = change.scale !== undefined ? vectorOf(change.scale, 'scale') : null;
      const color = change.color !== undefined ? colorOf(change.color) : null;
      if (change.visible !== undefined && typeof change.visible !== 'boolean') {
        throw new Error(text('viewer.visibleNotBoolean'));
      }
      const targets = [];
      if (viewer.content) {
        viewer.content.traverse((o) => {
          if (change.uuid !== undefined ? o.uuid === change.uuid : o.name === change.name) targets.push(o);
        });
      }
      for (const object of targets) {
        if (position) object.position.fromArray(position);
        if (rotation) object.rotation.set(rotation[0], rotation[1], rotation[2]);
        if (scale) object.scale.fromArray(scale);
        if (change.visible !== undefined) object.visible = change.visible;
        if (color) for (const mesh of meshesUnder([object])) setMeshColor(mesh, color);
      }
      boundsChanged();
      updateGizmo();
      requestRender();
    } catch (error) {
      showMessage(text('viewer.cannotUpdateObject', { reason: errorText(error) }));
    }
  });
}

function updateObjectMaterial(addr, color) {
  record('updateObjectMaterial', arguments);
  queue(() => {
    let value;
    try {
      value = colorOf(color);
    } catch (error) {
      showMessage(text('viewer.cannotColourObject', { reason: errorText(error) }));
      return;
    }
    for (const mesh of viewer.content ? meshesUnder([viewer.content]) : []) {
      if (mesh.userData.Addr === Number(addr)) setMeshColor(mesh, value);
    }
    requestRender();
  });
}

function updateCameraView(dir) {
  record('updateCameraView', arguments);
  queue(() => {
    let d = dir;
    try {
      if (typeof d === 'string') d = JSON.parse(d);
    } catch (e) {
      d = null;
    }
    if (!d || ![d.x, d.y, d.z].every(Number.isFinite) || d.x * d.x + d.y * d.y + d.z * d.z === 0) {
      showMessage(text('viewer.cannotTurnView'));
      return;
    }
    // In the model's axes, as the application has them.
    frameBox(sceneBox(), new THREE.Vector3(d.x, d.y, d.z).applyQuaternion(viewer.world.quaternion));
  });
}

function updateCamera(px, py, pz, tx, ty, tz) {
  record('updateCamera', arguments);
  queue(() => {
    const values = [px, py, pz, tx, ty, tz];
    if (!values.every(Number.isFinite)) {
      showMessage(text('viewer.cannotMoveCamera'));
      return;
    }
    const { camera, orbit, world } = viewer;
    // In the model's axes, as the application has them.
    camera.position.copy(world.localToWorld(new THREE.Vector3(px, py, pz)));
    orbit.target.copy(world.localToWorld(new THREE.Vector3(tx, ty, tz)));
    camera.lookAt(orbit.target);
    orbit.update();
    requestRender();
  });
}

function highlightEntitiesByName(names) {
  record('highlightEntitiesByName', arguments);
  queue(() => {
    const before = [...viewer.highlighted];
    viewer.highlighted = new Set(meshesUnder(objectsNamed(namesOf(names))));
    for (const mesh of new Set([...before, ...viewer.highlighted])) applyTint(mesh);
    requestRender();
  });
}

function zoomToEntitiesByName(names) {
  record('zoomToEntitiesByName', arguments);
  queue(() => {
    const objects = objectsNamed(namesOf(names));
    if (objects.length) frameBox(boundsOf(objects), viewDirection());
  });
}

function setVisibilityByName(names, visible, othersOpposite) {
  record('setVisibilityByName', arguments);
  queue(() => {
    const shown = visible !== false;
    const named = objectsNamed(namesOf(names));
    const affected = new Set(meshesUnder(named));
    for (const object of named) object.visible = shown;
    for (const mesh of affected) mesh.visible = shown;
    if (othersOpposite === true && viewer.content) {
      for (const mesh of meshesUnder([viewer.content])) if (!affected.has(mesh)) mesh.visible = !shown;
    }
    boundsChanged();
    updateGizmo();
    requestRender();
  });
}

// The page functions the host calls, as its declarations give them (an editor checks them here).
/** @type {TCefV8HandlerThreeJsFramePage} */
const pageFunctions = {
  loadSceneFromJson, loadSceneFromFileString, loadSceneFromBinaryData, loadSceneFromDisk, showLoadingProgress,
  saveSceneAsImage, requestSceneImage, setConfiguration, setDefaultConfiguration, updateSceneObject,
  updateObjectMaterial, updateCameraView, updateCamera, highlightEntitiesByName, zoomToEntitiesByName,
  setVisibilityByName,
};

// ---------------------------------------------------------------------------------------------
// Setting up the view and the user's inputs

function createView() {
  const canvas = viewer.canvas;
  const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(40, 1, 0.01, 1000);
  camera.position.copy(HOME_DIRECTION).multiplyScalar(8);
  scene.add(camera);

  // Soft light from all around, and a lamp over the viewer's shoulder that turns with the camera.
  // (three.js's lights are physical: pi times the intensity of the old, unitless ones.)
  scene.add(new THREE.HemisphereLight(0xffffff, 0x868c96, 0.55 * Math.PI));
  const lamp = new THREE.DirectionalLight(0xffffff, 0.6 * Math.PI);
  lamp.position.set(-0.35, 0.45, 1);
  lamp.target.position.set(0, 0, -1);
  camera.add(lamp, lamp.target);

  // The gizmo first: its press handler runs before the orbit's and switches the orbit off in time.
  const gizmo = new THREE.TransformControls(camera, canvas);
  gizmo.setMode('translate');
  // Along the part's own axes: a Z-up model's z handle points up.
  gizmo.setSpace('local');
  scene.add(gizmo.getHelper());
  const orbit = new THREE.OrbitControls(camera, canvas);
  orbit.screenSpacePanning = true;

  Object.assign(viewer, { renderer, scene, camera, orbit, gizmo });
  viewer.world = new THREE.Group();
  viewer.world.name = 'world';
  viewer.world.userData.up = 'y';
  scene.add(viewer.world);
  viewer.content = new THREE.Group();
  viewer.world.add(viewer.content);
  rebuildHelpers();
  applyOptions(Object.assign({}, viewer.options));
  fitAll();

  orbit.addEventListener('change', requestRender);
  gizmo.addEventListener('change', requestRender);
  gizmo.addEventListener('objectChange', boundsChanged);

  let matrixAtStart = null;
  gizmo.addEventListener('dragging-changed', (event) => {
    orbit.enabled = !event.value;
    const object = gizmo.object;
    if (!object) return;
    object.updateMatrix();
    if (event.value) {
      matrixAtStart = object.matrix.clone();
    } else if (matrixAtStart && !matrixAtStart.equals(object.matrix)) {
      noteMove(object, matrixAtStart);
      matrixAtStart = null;
      raise('OnEntityTransformed', object.uuid, object.userData.Addr, JSON.stringify(object.matrix.elements));
    }
  });

  // The gizmo takes a press only on a handle it can be moved along from here: an arrow that points
  // (nearly) at the eye, or a plane seen edge-on, would fling the part along the line of sight, and
  // a press there is the user's orbit. (Before the gizmo's own listener: the window's capture.)
  window.addEventListener('pointerdown', (event) => {
    if (event.target !== canvas || !gizmo.object || !gizmo.axis) return;
    gizmo.enabled = !headOn(gizmo.axis, gizmo.object);
  }, true);
  window.addEventListener('pointerup', () => { gizmo.enabled = true; }, true);

  // A click is a press and release close together; a press that grabs the gizmo is no click.
  let press = null;
  canvas.addEventListener('pointerdown', (event) => {
    toggleOptionsPanel(false);
    press = event.button === 0 ? { x: event.clientX, y: event.clientY, onGizmo: false } : null;
  });
  gizmo.addEventListener('mouseDown', () => { if (press) press.onGizmo = true; });
  canvas.addEventListener('pointerup', (event) => {
    const p = press;
    press = null;
    if (!p || event.button !== 0 || p.onGizmo || gizmo.dragging) return;
    if (Math.hypot(event.clientX - p.x, event.clientY - p.y) > CLICK_SLOP) return;
    clickAt(event.clientX, event.clientY, event.ctrlKey || event.metaKey);
  });

  canvas.addEventListener('keydown', onViewKey);
  canvas.addEventListener('focus', showCursor);
  canvas.addEventListener('blur', showCursor);

  window.addEventListener('resize', resize);
  if (window.ResizeObserver) new ResizeObserver(resize).observe(canvas);
  resize();
}

function bindControls() {
  // Handlers that need the view do nothing when it could not start.
  const on = (id, type, handler) => document.getElementById(id).addEventListener(type, (event) => {
    if (viewer.renderer) handler(event);
  });
  document.getElementById('btn-refresh').addEventListener('click', () => raise('OnRefreshSceneClick'));
  on('btn-save', 'click', () => {
    // The tints of selection and highlight are the view's, not the model's colours.
    const tinted = [...new Set([...viewer.selected, ...viewer.highlighted])];
    const selected = viewer.selected;
    const highlighted = viewer.highlighted;
    viewer.selected = [];
    viewer.highlighted = new Set();
    tinted.forEach(applyTint);
    const write = () => JSON.stringify(viewer.content.toJSON());
    const json = viewer.batches ? viewer.batches.asParts(write) : write();
    viewer.selected = selected;
    viewer.highlighted = highlighted;
    tinted.forEach(applyTint);
    raise('OnSaveSceneClick', json);
  });
  on('btn-fit', 'click', fitAll);
  on('btn-options', 'click', () => toggleOptionsPanel());
  for (const id of ['opt-background', 'opt-grid', 'opt-axes']) {
    on(id, 'input', optionsEditedByUser);
    on(id, 'change', optionsEditedByUser);
  }
  on('opt-reset', 'click', resetOptionsByUser);
  // The engine leaves a colour field out of the Tab order: the panel keeps it in its place, after
  // the Options button and before the grid's box.
  const colour = document.getElementById('opt-background');
  // (Shift+Tab comes as the key "Unidentified" from this engine; its code says Tab.)
  const tabTo = (id, backward) => (event) => {
    if (event.code !== 'Tab' || event.shiftKey !== backward || document.getElementById('options').hidden) return;
    event.preventDefault();
    (id === colour.id ? colour : document.getElementById(id)).focus();
  };
  document.getElementById('btn-options').addEventListener('keydown', tabTo(colour.id, false));
  colour.addEventListener('keydown', tabTo('opt-grid', false));
  colour.addEventListener('keydown', tabTo('btn-options', true));
  document.getElementById('opt-grid').addEventListener('keydown', tabTo(colour.id, true));
  document.getElementById('message').addEventListener('click', (event) => { event.currentTarget.hidden = true; });

  window.addEventListener('keydown', (event) => {
    const typing = event.target instanceof HTMLInputElement;
    if ((event.ctrlKey || event.metaKey) && event.code === 'KeyZ' && !event.shiftKey && !typing) {
      event.preventDefault();
      if (viewer.renderer) undoMove();
    } else if (event.key === 'F12') {
      event.preventDefault();
      raise('OnToggleDevTools');
    } else if (event.key === 'Escape') {
      if (!document.getElementById('options').hidden) toggleOptionsPanel(false);
      else if (viewer.renderer) clearSelection();
    }
  });
}

try {
  createView();
} catch (error) {
  // Without WebGL there is nothing to draw on; the page still answers the application.
  viewer.renderer = null;
  showMessage(text('viewer.cannotStart', { reason: errorText(error) }));
}
bindControls();
