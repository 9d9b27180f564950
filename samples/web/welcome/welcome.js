/// <reference path="../types/TCefV8HandlerWelcomeDialog.d.ts" />
// The welcome dialog, the first page Morvia shows. The CAD application binds `welcomeDlgEvents` to its
// native events ("InitEventListenersWelcomeDlg") and fills the page through the page functions below
// (FillRecentFilesList, DoFilePreview, DoFile3dPreview, LoadNewsFrame, showLoadingProgress).
'use strict';

// The native events this page raises: the host replaces each null with its event function.
/** @type {WelcomeDlgEvents} */
var welcomeDlgEvents = {
  OnBtnNewFileClick: null,
  OnBtnFileOpenClick: null,
  OnBtnQuickGuideClick: null,
  OnBtnInnovationsClick: null,
  OnBtnQuitProgramClick: null,
  OnListItemFileDblClick: null,
  OnListItemFileClick: null,
  OnMenuFileOpenClick: null,
  OnMenuFileReorgClick: null,
  OnMenuFileRemoveClick: null,
  OnMenuFileChangeDisplayClick: null,
};

// Until the host has bound its events a user's action has nowhere to go, and is dropped.
function raiseEvent(name, ...args) {
  if (welcomeDlgEvents[name] == null) return;
  welcomeDlgEvents[name](...args);
}

const byId = (id) => document.getElementById(id);
const text = (key, values) => MorviaTexts.text(key, values);

// ---------------------------------------------------------------------------------------------
// The recent-files list

const recent = { files: [], horizontal: false, selected: null };

// "C:\Drawings\house.mvd" -> { name: "house.mvd", folder: "C:\Drawings" }. Paths come from
// Windows and from elsewhere, so both separators count; a root keeps its separator ("C:\").
function splitPath(path) {
  const cut = Math.max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
  if (cut < 0 || cut === path.length - 1) return { name: path, folder: '' };
  let folder = path.slice(0, cut);
  if (folder === '' || /^[A-Za-z]:$/.test(folder)) folder = path.slice(0, cut + 1);
  return { name: path.slice(cut + 1), folder };
}

// A long folder shortened in its middle: its first part (the drive, the server and share of a
// network path, or the first folder) and the last `kept` folders, the ones between as "…"; a short
// one, or one of few parts, stays whole.
// "C:\Users\ann\Documents\Projects\Garage" -> "C:\…\Garage" (kept 1).
const SHORT_FOLDER = 40;  // characters

function shortFolder(folder, kept) {
  if (folder.length <= SHORT_FOLDER) return folder;
  const separator = folder.includes('\\') ? '\\' : '/';
  const unc = folder.startsWith('\\\\') || folder.startsWith('//');
  const parts = folder.split(/[\\/]/);
  // "\\server\share\a" splits into "", "", "server", "share", "a": the share is its first part;
  // "/home/ann/a" into "", "home", "ann", "a": the first folder is.
  const first = unc ? 4 : parts[0] === '' ? 2 : 1;
  if (parts.length <= first + kept + 1) return folder;
  return parts.slice(0, first).join(separator) + separator + '…' + separator + parts.slice(-kept).join(separator);
}

// How each file's folder is shown: shortened in its middle, with one more folder kept for files that
// would still look the same, until they differ or show whole.
function shownFolders(files) {
  const folders = files.map((file) => splitPath(file).folder);
  const kept = files.map(() => 1);
  for (let round = 0; round < 64; ++round) {
    const shown = folders.map((folder, i) => shortFolder(folder, kept[i]));
    const seen = new Map();
    files.forEach((file, i) => {
      const key = `${shown[i]}\u0000${splitPath(file).name}`;
      seen.set(key, (seen.get(key) || []).concat(i));
    });
    let more = false;
    for (const same of seen.values()) {
      if (same.length < 2) continue;
      for (const i of same) {
        if (shown[i] === folders[i]) continue;
        ++kept[i];
        more = true;
      }
    }
    if (!more) return shown;
  }
  return folders;
}

function extensionOf(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1, dot + 5).toUpperCase() : '';
}

function asBool(value) {
  return value === true || value === 1 || value === 'true';
}

function listItems() {
  return Array.from(byId('recent-files').querySelectorAll('li[data-file]'));
}

function itemOf(node) {
  return node instanceof Element ? node.closest('#recent-files li[data-file]') : null;
}

function newItem(file, shownFolder) {
  const item = byId('recent-item').content.firstElementChild.cloneNode(true);
  const { name } = splitPath(file);
  item.dataset.file = file;
  // The whole path on hover and for assistive technology; the list shows it shortened.
  item.title = file;
  item.setAttribute('aria-label', file);
  item.querySelector('.file-name').textContent = name;
  item.querySelector('.file-folder').textContent = shownFolder;
  item.querySelector('.file-ext').textContent = extensionOf(name);
  item.querySelector('.file-menu-button').setAttribute('aria-label', text('welcome.fileActions', { name }));
  return item;
}

// The one item Tab stops at; the arrows reach the others.
function makeCurrent(item) {
  for (const other of listItems()) other.tabIndex = other === item ? 0 : -1;
}

function selectItem(item) {
  recent.selected = item.dataset.file;
  for (const other of listItems()) other.setAttribute('aria-selected', String(other === item));
  makeCurrent(item);
}

function applyLayout() {
  const list = byId('recent-files');
  list.classList.toggle('horizontal', recent.horizontal);
  list.classList.toggle('vertical', !recent.horizontal);
  list.setAttribute('aria-orientation', recent.horizontal ? 'horizontal' : 'vertical');
}

function renderRecentFiles() {
  const list = byId('recent-files');
  // A list replaced under the keyboard keeps the focus on the same file, or at the same place.
  const focused = itemOf(document.activeElement);
  const focusedFile = focused ? focused.dataset.file : null;
  const focusedIndex = focused ? listItems().indexOf(focused) : -1;

  list.textContent = '';
  if (recent.files.length === 0) {
    list.appendChild(byId('recent-empty').content.firstElementChild.cloneNode(true));
  }
  const folders = shownFolders(recent.files);
  recent.files.forEach((file, i) => {
    const item = newItem(file, folders[i]);
    item.setAttribute('aria-selected', String(file === recent.selected));
    list.appendChild(item);
  });
  applyLayout();

  const count = recent.files.length;
  byId('recent-count').textContent = count === 0 ? '' : MorviaTexts.count('welcome.fileCount', count);

  const items = listItems();
  makeCurrent(items.find((item) => item.dataset.file === recent.selected) || items[0]);
  if (focused) {
    const target = items.find((item) => item.dataset.file === focusedFile) ||
                   items[Math.min(focusedIndex, items.length - 1)];
    if (target) target.focus();
  }
}

// The nearest tile in the next row up (direction -1) or down (+1), for arrows in the tile layout.
function tileInNextRow(item, direction) {
  const from = item.getBoundingClientRect();
  const x = from.left + from.width / 2;
  let best = null;
  let bestGap = Infinity;
  let bestShift = Infinity;
  for (const other of listItems()) {
    const box = other.getBoundingClientRect();
    const gap = direction > 0 ? box.top - from.bottom : from.top - box.bottom;
    if (gap < -1) continue;  // the same row, or the other way
    const shift = Math.abs(box.left + box.width / 2 - x);
    if (gap < bestGap - 1 || (Math.abs(gap - bestGap) <= 1 && shift < bestShift)) {
      best = other;
      bestGap = gap;
      bestShift = shift;
    }
  }
  return best;
}

function onListKey(event) {
  const item = itemOf(event.target);
  if (!item || event.altKey || event.ctrlKey || event.metaKey) return;
  const items = listItems();
  const at = items.indexOf(item);
  const file = item.dataset.file;
  let next = null;
  switch (event.key) {
    case 'ArrowDown':
      next = recent.horizontal ? tileInNextRow(item, 1) : items[at + 1];
      break;
    case 'ArrowUp':
      next = recent.horizontal ? tileInNextRow(item, -1) : items[at - 1];
      break;
    case 'ArrowRight':
      next = items[at + 1];
      break;
    case 'ArrowLeft':
      next = items[at - 1];
      break;
    case 'Home':
      next = items[0];
      break;
    case 'End':
      next = items[items.length - 1];
      break;
    case 'Enter':  // opens, as a double-click does
      event.preventDefault();
      selectItem(item);
      raiseEvent('OnListItemFileDblClick', file);
      return;
    case ' ':
      event.preventDefault();
      selectItem(item);
      raiseEvent('OnListItemFileClick', file);
      return;
    case 'ContextMenu':
      event.preventDefault();
      openFileMenu(item, anchorBelow(item.querySelector('.file-menu-button')));
      return;
    case 'F10':
      if (!event.shiftKey) return;
      event.preventDefault();
      openFileMenu(item, anchorBelow(item.querySelector('.file-menu-button')));
      return;
    default:
      return;
  }
  event.preventDefault();  // arrows would scroll the list as well
  if (next) next.focus();
}

function initRecentList() {
  const list = byId('recent-files');
  list.addEventListener('click', (event) => {
    const item = itemOf(event.target);
    if (!item) return;
    const button = event.target.closest('.file-menu-button');
    if (button) {
      if (fileMenu.item === item) closeFileMenu(true);
      else openFileMenu(item, anchorBelow(button));
      return;
    }
    item.focus();
    selectItem(item);
    // The second click of a double-click: the double-click itself follows.
    if (event.detail > 1) return;
    raiseEvent('OnListItemFileClick', item.dataset.file);
  });
  list.addEventListener('dblclick', (event) => {
    const item = itemOf(event.target);
    if (!item || event.target.closest('.file-menu-button')) return;
    raiseEvent('OnListItemFileDblClick', item.dataset.file);
  });
  list.addEventListener('contextmenu', (event) => {
    const item = itemOf(event.target);
    if (!item) return;
    event.preventDefault();
    item.focus({ preventScroll: true });
    openFileMenu(item, { x: event.clientX, y: event.clientY, above: event.clientY });
  });
  list.addEventListener('keydown', onListKey);
  list.addEventListener('focusin', (event) => {
    const item = itemOf(event.target);
    if (item) makeCurrent(item);
  });
}

// ---------------------------------------------------------------------------------------------
// The per-file menu

const fileMenu = { item: null };

const MENU_EVENTS = { open: 'OnMenuFileOpenClick', reorg: 'OnMenuFileReorgClick', remove: 'OnMenuFileRemoveClick' };

function menuItems() {
  return Array.from(byId('file-menu').querySelectorAll('[data-action]'));
}

// Where a menu opens for a button: under it, right-aligned; above it when there is no room below.
function anchorBelow(button) {
  const box = button.getBoundingClientRect();
  return { x: box.right, y: box.bottom + 4, above: box.top - 4, alignRight: true };
}

function placeMenu(menu, anchor) {
  const margin = 6;
  const width = menu.offsetWidth;
  const height = menu.offsetHeight;
  let left = anchor.alignRight ? anchor.x - width : anchor.x;
  let top = anchor.y;
  if (top + height > window.innerHeight - margin) top = anchor.above - height;
  left = Math.max(margin, Math.min(left, window.innerWidth - margin - width));
  top = Math.max(margin, Math.min(top, window.innerHeight - margin - height));
  menu.style.left = `${Math.round(left)}px`;
  menu.style.top = `${Math.round(top)}px`;
}

function openFileMenu(item, anchor) {
  const menu = byId('file-menu');
  if (fileMenu.item && fileMenu.item !== item) closeFileMenu(false);
  fileMenu.item = item;
  item.classList.add('menu-open');
  item.querySelector('.file-menu-button').setAttribute('aria-expanded', 'true');

  byId('file-menu-title').textContent = splitPath(item.dataset.file).name;
  // The display entry offers the layout the list is not in.
  menu.dataset.offers = recent.horizontal ? 'vertical' : 'horizontal';
  menu.querySelector('.menu-display-label').textContent =
    text(recent.horizontal ? 'welcome.menuVertical' : 'welcome.menuHorizontal');

  menu.hidden = false;
  placeMenu(menu, anchor);
  menuItems()[0].focus();
}

function closeFileMenu(restoreFocus) {
  const menu = byId('file-menu');
  const item = fileMenu.item;
  fileMenu.item = null;
  if (menu.hidden) return;
  menu.hidden = true;
  if (!item) return;
  item.classList.remove('menu-open');
  item.querySelector('.file-menu-button').setAttribute('aria-expanded', 'false');
  if (restoreFocus && item.isConnected) item.focus({ preventScroll: true });
}

function runMenuAction(action) {
  const item = fileMenu.item;
  if (!item) return;
  const file = item.dataset.file;
  closeFileMenu(true);
  if (action === 'display') {
    recent.horizontal = !recent.horizontal;
    applyLayout();
    if (item.isConnected) item.focus();
    raiseEvent('OnMenuFileChangeDisplayClick', recent.horizontal);
  } else if (MENU_EVENTS[action]) {
    raiseEvent(MENU_EVENTS[action], file);
  }
}

function onMenuKey(event) {
  const entries = menuItems();
  const at = entries.indexOf(document.activeElement);
  let next = null;
  // Shift+Tab comes as the key "Unidentified" from this engine; its code says Tab.
  switch (event.code === 'Tab' ? 'Tab' : event.key) {
    case 'ArrowDown':
      next = entries[(at + 1) % entries.length];
      break;
    case 'ArrowUp':
      next = entries[(at - 1 + entries.length) % entries.length];
      break;
    case 'Home':
      next = entries[0];
      break;
    case 'End':
      next = entries[entries.length - 1];
      break;
    case 'Enter':
    case ' ':
      if (at >= 0) runMenuAction(entries[at].dataset.action);
      break;
    case 'Escape':
    case 'Tab':
      closeFileMenu(true);
      break;
    default:
      return;
  }
  event.preventDefault();
  event.stopPropagation();
  if (next) next.focus();
}

function initFileMenu() {
  const menu = byId('file-menu');
  menu.addEventListener('click', (event) => {
    const entry = event.target.closest('[data-action]');
    if (entry) runMenuAction(entry.dataset.action);
  });
  menu.addEventListener('keydown', onMenuKey);
  // The pointer and the keyboard share one highlight, as in a native menu.
  menu.addEventListener('pointermove', (event) => {
    const entry = event.target.closest('[data-action]');
    if (entry && document.activeElement !== entry) entry.focus({ preventScroll: true });
  });

  // A press anywhere else closes the menu; the "⋯" of the open item toggles it on its click.
  document.addEventListener('pointerdown', (event) => {
    if (!fileMenu.item || menu.contains(event.target)) return;
    const button = event.target instanceof Element ? event.target.closest('.file-menu-button') : null;
    if (button && itemOf(button) === fileMenu.item) return;
    closeFileMenu(false);
  }, true);
  document.addEventListener('wheel', (event) => {
    if (fileMenu.item && !menu.contains(event.target)) closeFileMenu(false);
  }, { capture: true, passive: true });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && fileMenu.item) closeFileMenu(true);
  });
  window.addEventListener('resize', () => closeFileMenu(false));
  // Focus going into the news frame blurs this window without a press this document sees.
  window.addEventListener('blur', () => {
    if (document.activeElement === byId('news')) closeFileMenu(false);
  });
  // The dialog has its own menu; the browser's (reload, inspect) has no place in it.
  document.addEventListener('contextmenu', (event) => event.preventDefault());
}

// ---------------------------------------------------------------------------------------------
// The buttons

const BUTTON_EVENTS = {
  'btn-new': 'OnBtnNewFileClick',
  'btn-open': 'OnBtnFileOpenClick',
  'btn-guide': 'OnBtnQuickGuideClick',
  'btn-innovations': 'OnBtnInnovationsClick',
  'btn-quit': 'OnBtnQuitProgramClick',
};

// A drawing dragged over the dialog: a hint that letting go opens it. The application opens it; the
// page sees only that files (or links: the engine names both alike) pass, never the files.
function initDropHint() {
  const hint = byId('drop-hint');
  const carriesFiles = (event) => !!event.dataTransfer &&
      Array.from(event.dataTransfer.types).some((type) => type === 'Files' || type === 'text/uri-list');
  const hide = () => { hint.hidden = true; };
  for (const type of ['dragenter', 'dragover']) {
    document.addEventListener(type, (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      hint.hidden = false;
    });
  }
  // Out of the window (no element of the page next), or let go.
  document.addEventListener('dragleave', (event) => { if (event.relatedTarget === null) hide(); });
  document.addEventListener('drop', (event) => { event.preventDefault(); hide(); });
}

function initButtons() {
  for (const [id, name] of Object.entries(BUTTON_EVENTS)) {
    byId(id).addEventListener('click', () => raiseEvent(name));
  }
}

// ---------------------------------------------------------------------------------------------
// The previews

// A stage shows its picture when ready and a line of text otherwise (empty, loading, failed).
function setStage(stage, state, message) {
  stage.dataset.state = state;
  stage.querySelector('.preview-message').textContent = message || '';
}

let preview2dLoad = 0;

function show2dPreview(image) {
  const img = byId('preview-2d');
  const stage = img.closest('.preview-stage');
  const load = ++preview2dLoad;
  img.onload = null;
  img.onerror = null;
  if (!image) {
    img.hidden = true;
    img.removeAttribute('src');
    setStage(stage, 'empty', text('welcome.drawingEmpty'));
    return;
  }
  img.hidden = true;
  setStage(stage, 'loading', '');
  img.onload = () => {
    if (load !== preview2dLoad) return;
    img.hidden = false;
    setStage(stage, 'ready', '');
  };
  img.onerror = () => {
    if (load !== preview2dLoad) return;
    console.error(`2D preview: the picture cannot be shown (${image.length > 80 ? image.slice(0, 80) + '...' : image})`);
    setStage(stage, 'failed', text('welcome.drawingFailed'));
  };
  img.src = image;
}

// The 3D preview: one renderer, made on first use, that draws only when something changed.
const view3d = {
  renderer: null,
  scene: null,
  camera: null,
  controls: null,
  model: null,
  moved: false,  // the user turned the view: a resize no longer reframes
  load: 0,
};

function ensureRenderer() {
  if (view3d.renderer) return true;
  if (typeof THREE === 'undefined') return false;
  const canvas = byId('preview-3d');
  let renderer;
  try {
    renderer = new THREE.WebGLRenderer({ canvas, antialias: true, alpha: true, preserveDrawingBuffer: true });
  } catch (e) {
    return false;
  }
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setClearColor(0x000000, 0);

  const scene = new THREE.Scene();
  // (three.js's lights are physical: pi times the intensity of the old, unitless ones.)
  scene.add(new THREE.HemisphereLight(0xffffff, 0x555e6b, 0.7 * Math.PI));
  const camera = new THREE.PerspectiveCamera(35, 1, 0.01, 1000);
  // A key light from over the viewer's shoulder, so the faces toward the viewer are always lit.
  const key = new THREE.DirectionalLight(0xffffff, 0.6 * Math.PI);
  key.position.set(-1, 1.6, 2);
  camera.add(key);
  scene.add(camera);

  view3d.renderer = renderer;
  view3d.scene = scene;
  view3d.camera = camera;
  if (THREE.OrbitControls) {
    const controls = new THREE.OrbitControls(camera, canvas);
    // (It listens to no keys: the arrows belong to the list.)
    controls.enablePan = false;
    controls.addEventListener('change', render3d);
    controls.addEventListener('start', () => { view3d.moved = true; });
    view3d.controls = controls;
  }
  if (typeof ResizeObserver !== 'undefined') {
    new ResizeObserver(resize3d).observe(canvas.parentElement);
  } else {
    window.addEventListener('resize', resize3d);
  }
  resize3d();
  return true;
}

function render3d() {
  if (view3d.renderer) view3d.renderer.render(view3d.scene, view3d.camera);
}

function resize3d() {
  const stage = byId('preview-3d').parentElement;
  const width = Math.max(1, stage.clientWidth);
  const height = Math.max(1, stage.clientHeight);
  view3d.renderer.setSize(width, height, false);
  view3d.camera.aspect = width / height;
  view3d.camera.updateProjectionMatrix();
  if (view3d.model && !view3d.moved) frame3d(view3d.model);
  render3d();
}

// Looks at the whole object from above and in front, a little off its corner, with some room around.
function frame3d(object) {
  const camera = view3d.camera;
  const sphere = new THREE.Box3().setFromObject(object).getBoundingSphere(new THREE.Sphere());
  if (!(sphere.radius > 0)) sphere.radius = 1;
  const distance = MorviaView3d.frame(camera, view3d.controls, sphere, new THREE.Vector3(1, 0.8, 1.3), 1.3);
  camera.near = distance / 100;
  camera.far = distance * 100;
  camera.updateProjectionMatrix();
}

function clear3d() {
  if (view3d.model) {
    view3d.scene.remove(view3d.model);
    MorviaView3d.dispose(view3d.model);
    view3d.model = null;
  }
  render3d();
}

function show3dPreview(model) {
  const stage = byId('preview-3d').parentElement;
  const load = ++view3d.load;
  if (view3d.renderer) clear3d();
  if (!model) {
    setStage(stage, 'empty', text('welcome.modelEmpty'));
    return;
  }
  const failed = (reason) => {
    if (load !== view3d.load) return;
    console.error(`3D preview: ${reason || 'the model cannot be shown'} (${model})`);
    setStage(stage, 'failed', text('welcome.modelFailed'));
  };
  if (typeof MorviaModels === 'undefined' || !ensureRenderer()) {
    failed('three.js or the model reader is not available');
    return;
  }
  setStage(stage, 'loading', text('welcome.modelLoading'));
  let loading;
  try {
    loading = Promise.resolve(MorviaModels.load(model));
  } catch (e) {
    loading = Promise.reject(e);
  }
  loading.then((object) => {
    if (load !== view3d.load) {
      MorviaView3d.dispose(object);
      return;
    }
    if (new THREE.Box3().setFromObject(object).isEmpty()) {
      MorviaView3d.dispose(object);
      failed('the model is empty');
      return;
    }
    view3d.model = object;
    view3d.moved = false;
    view3d.scene.add(object);
    resize3d();  // the stage may have changed size while it showed text
    setStage(stage, 'ready', '');
  }).catch((error) => failed(error && error.message ? error.message : String(error)));
}

// ---------------------------------------------------------------------------------------------
// The news

// What the frame is meant to show: a page by its URL, or a message of our own (HTML, numbered).
const news = { load: 0, url: null, message: null, messageId: 0 };

function escapeHtml(text) {
  return text.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

// A page of our own in the frame, in the dialog's look: the frame never shows the engine's error page.
function showNewsMessage(title, detail, url) {
  const frame = byId('news');
  news.url = null;
  news.messageId += 1;
  const lang = escapeHtml(MorviaTexts.language);
  news.message = `<!DOCTYPE html><html lang="${lang}" data-message="${news.messageId}"><head><meta charset="utf-8"><style>
    :root { color-scheme: light dark; }
    html, body { height: 100%; margin: 0; }
    body { display: flex; align-items: center; justify-content: center; padding: 16px; box-sizing: border-box;
           font: 13px/1.45 system-ui, -apple-system, "Segoe UI", Cantarell, "Noto Sans", "DejaVu Sans", sans-serif;
           color: #5f6b7a; background: #fff; text-align: center; }
    .title { margin: 0 0 4px; font-size: 14px; font-weight: 600; color: #1f2937; }
    .detail { margin: 0; }
    .url { margin: 6px 0 0; font-size: 12px; color: #8a95a3; word-break: break-all; }
    @media (prefers-color-scheme: dark) {
      body { color: #9aa7b8; background: #19212c; } .title { color: #e6ebf2; } .url { color: #8794a6; }
    }
  </style></head><body><div>
    <p class="title">${escapeHtml(title)}</p>
    <p class="detail">${escapeHtml(detail)}</p>
    ${url ? `<p class="url">${escapeHtml(url)}</p>` : ''}
  </div></body></html>`;
  if (frame.hasAttribute('src')) frame.removeAttribute('src');
  frame.srcdoc = news.message;
}

function showNewsPage(url) {
  const frame = byId('news');
  news.url = url;
  news.message = null;
  frame.removeAttribute('srcdoc');
  frame.src = url;
}

// The message shown in the frame (its number), or null for another page. A page of another origin
// is told by its window's origin, which throws quietly: its document would be refused with an error
// on the console.
function shownNewsMessage() {
  try {
    const frame = byId('news');
    if (frame.contentWindow && frame.contentWindow.origin !== location.origin) return null;
    const doc = frame.contentDocument;
    return doc && doc.documentElement ? doc.documentElement.getAttribute('data-message') : null;
  } catch (e) {
    return null;
  }
}

// A new srcdoc set while the frame still loads the previous one can be dropped by the engine, and the
// older content stays: each load checks that the frame shows what it was last given.
function checkNewsFrame() {
  const frame = byId('news');
  const shown = shownNewsMessage();
  if (news.message !== null && shown !== String(news.messageId)) frame.srcdoc = news.message;
  else if (news.url !== null && shown !== null) frame.src = news.url;
}

// An unreachable address would leave the engine's error page in the frame: the page is fetched first,
// and only an answer is shown. A same-origin answer tells its status; another site's answer is opaque.
function loadNews(url) {
  const load = ++news.load;
  if (!url) {
    showNewsMessage(text('welcome.noNews'), text('welcome.noNewsHint'), '');
    return;
  }
  const failed = (why) => {
    if (load !== news.load) return;
    console.error(`News: ${url} could not be loaded: ${why}`);
    showNewsMessage(text('welcome.newsFailed'), text('welcome.newsFailedHint'), url);
  };
  const abort = typeof AbortController !== 'undefined' ? new AbortController() : null;
  const timer = setTimeout(() => abort && abort.abort(), 15000);
  fetch(url, { mode: 'no-cors', signal: abort ? abort.signal : undefined }).then((response) => {
    clearTimeout(timer);
    if (load !== news.load) return;
    if (response.type !== 'opaque' && !response.ok) failed(`status ${response.status}`);
    else showNewsPage(url);
  }, (error) => {
    clearTimeout(timer);
    failed(error && error.name === 'AbortError' ? 'no answer in time' : String(error && error.message || error));
  });
}

// ---------------------------------------------------------------------------------------------
// The loading indicator: shown by the host, hidden by whatever content comes next.

function hideLoading() {
  byId('loading').hidden = true;
}

// ---------------------------------------------------------------------------------------------
// Page functions the CAD application calls

// `files`: the recent files separated by ";"; `horizontal`: tiles side by side, else a list.
function FillRecentFilesList(files, horizontal) {
  record('FillRecentFilesList', arguments);
  hideLoading();
  closeFileMenu(false);
  recent.files = String(files == null ? '' : files).split(';').filter((part) => part.trim() !== '');
  recent.horizontal = asBool(horizontal);
  if (!recent.files.includes(recent.selected)) recent.selected = null;
  renderRecentFiles();
}

// `image`: an image URL, usually a data: URL of a PNG; empty clears the preview.
function DoFilePreview(image) {
  record('DoFilePreview', arguments);
  hideLoading();
  show2dPreview(image == null ? '' : String(image));
}

// `model`: the URL of a model file (STL, OBJ, glTF); empty clears the preview.
function DoFile3dPreview(model) {
  record('DoFile3dPreview', arguments);
  hideLoading();
  show3dPreview(model == null ? '' : String(model));
}

function LoadNewsFrame(url) {
  record('LoadNewsFrame', arguments);
  hideLoading();
  loadNews(url == null ? '' : String(url));
}

function showLoadingProgress() {
  record('showLoadingProgress', arguments);
  byId('loading').hidden = false;
}

// The page functions the host calls, as its declarations give them (an editor checks them here).
/** @type {TCefV8HandlerWelcomeDialogPage} */
const pageFunctions = { showLoadingProgress, FillRecentFilesList, DoFilePreview, DoFile3dPreview, LoadNewsFrame };

document.addEventListener('DOMContentLoaded', () => {
  initButtons();
  initRecentList();
  initFileMenu();
  initDropHint();
  renderRecentFiles();
  byId('news').addEventListener('load', checkNewsFrame);
  if (news.load === 0) loadNews('');
  console.log('welcome page ready');
});
