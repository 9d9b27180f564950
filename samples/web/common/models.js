// Reading 3D model files into three.js objects, shared by the pages that show models (the 3D viewer,
// the welcome dialog's previews). Needs three.js (common/three.js) and texts.js; STL and OBJ are read
// in a worker (model_worker.js), glTF and three.js JSON by the three.js readers on the page.
//
//   MorviaModels.parse(data, extension[, name[, options]]) -> Promise<THREE.Object3D>
//       data: a string or an ArrayBuffer (an STL's or OBJ's is handed to the reading worker: the
//       caller's buffer is empty afterwards); extension: stl, obj, gltf, glb or json (any case);
//       name: what unnamed meshes are called (default "model"); options.onProgress(fraction): told
//       how far the read is, from 0 to 1, a few times a second.
//   MorviaModels.load(url[, extension[, options]]) -> Promise<THREE.Object3D>
//       fetches the file; its kind is `extension` when given, else extensionOf(url).
//
// Every mesh read has a bounding volume hierarchy (geometry.boundsTree, three-mesh-bvh's MeshBVH),
// built in the worker, with which three.js's raycasts pick it.
//   MorviaModels.extensionOf(url) -> "stl", "glb", ... or "" when the URL does not tell.
//   MorviaModels.triangleCount(object) -> the triangles of the meshes under `object`.
//
// Both reject with an Error whose message reads as the end of a sentence ("not an STL file"), in the
// page's language, to be shown to the user; they never throw.
(function () {
  'use strict';

  const KINDS = ['stl', 'obj', 'gltf', 'glb', 'json'];

  const MIME_KINDS = {
    'model/stl': 'stl',
    'model/x.stl-binary': 'stl',
    'model/x.stl-ascii': 'stl',
    'application/sla': 'stl',
    'application/vnd.ms-pki.stl': 'stl',
    'model/obj': 'obj',
    'model/gltf+json': 'gltf',
    'model/gltf-binary': 'glb',
    'application/json': 'json',
  };

  // The grey of parts that bring no material of their own (STL, OBJ).
  const NEUTRAL_COLOR = 0xb9bec7;

  const textOf = (key, values) => MorviaTexts.text(key, values);

  // three.js and its readers come with the page (common/three.js, a module the page loads before
  // this script); a page whose copy could not load reads no model and says so.
  function three() {
    if (!window.THREE) throw new Error(textOf('models.readerMissing', { name: 'three.module.js' }));
    return window.THREE;
  }

  function extensionOf(url) {
    const text = String(url == null ? '' : url).trim();
    const data = /^data:([^;,]*)/i.exec(text);
    if (data) {
      const mime = data[1].trim().toLowerCase();
      return MIME_KINDS[mime] || mime;
    }
    // The last path segment, without query or fragment; Windows paths use backslashes.
    const path = text.replace(/[?#].*$/, '');
    const file = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
    const dot = file.lastIndexOf('.');
    return dot > 0 ? file.slice(dot + 1).toLowerCase() : '';
  }

  // The file's name without folder and extension, for naming the meshes of STL and OBJ files.
  function baseNameOf(url) {
    const text = String(url).replace(/[?#].*$/, '');
    if (/^data:/i.test(text)) return '';
    let file = text.slice(Math.max(text.lastIndexOf('/'), text.lastIndexOf('\\')) + 1);
    try {
      file = decodeURIComponent(file);
    } catch (e) {
      // keep the name as written
    }
    const dot = file.lastIndexOf('.');
    return dot > 0 ? file.slice(0, dot) : file;
  }

  function toBytes(data) {
    if (data instanceof ArrayBuffer) return new Uint8Array(data);
    if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    return new TextEncoder().encode(String(data));
  }

  function triangleCount(object) {
    let triangles = 0;
    object.traverse((o) => {
      if (!o.isMesh || !o.geometry || !o.geometry.isBufferGeometry) return;
      const g = o.geometry;
      triangles += Math.floor((g.index ? g.index.count : g.attributes.position ? g.attributes.position.count : 0) / 3);
    });
    return triangles;
  }

  function neutralMaterial(THREE) {
    return new THREE.MeshStandardMaterial({
      color: NEUTRAL_COLOR, metalness: 0.05, roughness: 0.6, side: THREE.DoubleSide,
    });
  }

  // Gives every mesh without a name the nearest named ancestor's name, or `fallback`.
  function nameMeshes(root, fallback) {
    const visit = (object, inherited) => {
      if (object.isMesh && !object.name) object.name = inherited;
      const name = object.name || inherited;
      for (const child of object.children) visit(child, name);
    };
    visit(root, fallback);
  }

  // STL and OBJ are read by a worker (model_worker.js, beside this script), off the page's thread;
  // what it hands back is the parts' arrays and each mesh's bounding volume hierarchy, which become
  // three.js objects here. One worker serves every read, in turn.
  const workerUrl = new URL('model_worker.js', (document.currentScript && document.currentScript.src) || location.href);
  let worker = null;
  let nextRead = 1;
  const reads = new Map();  // id -> { resolve, reject, onProgress }

  function modelWorker() {
    if (worker) return worker;
    worker = new Worker(workerUrl, { type: 'module' });
    worker.onmessage = (event) => {
      const { id, progress, parts, error } = event.data;  // (or a scene, for glTF)
      const read = reads.get(id);
      if (!read) return;
      if (progress !== undefined) {
        if (read.onProgress) read.onProgress(progress);
        return;
      }
      reads.delete(id);
      if (error) read.reject(new Error(textOf(error.key, error.values)));
      else read.resolve(parts !== undefined ? parts : event.data.scene);
    };
    // The worker could not start (its files are missing or broken): every read waiting fails, and
    // the next one tries a new worker.
    worker.onerror = (event) => {
      event.preventDefault();
      const failed = [...reads.values()];
      reads.clear();
      worker.terminate();
      worker = null;
      for (const read of failed) read.reject(new Error(textOf('models.readerMissing', { name: 'model_worker.js' })));
    };
    return worker;
  }

  // What the worker gets in one message, at most, when the bytes must be copied: a part's copy holds
  // the page's thread for a few milliseconds, and the page answers between the parts.
  const PART_BYTES = 16 << 20;

  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

  // The bytes go to the worker without a copy when they are an ArrayBuffer of the page's own (the
  // caller's buffer is then empty); the engine will not hand over one its C API made (the bridge's),
  // and a view may be part of a bigger buffer: those are copied, a part at a time, each part handed
  // over. A string is copied whole.
  async function sendToWorker(message, data) {
    const target = modelWorker();
    if (typeof data === 'string') {
      target.postMessage({ ...message, data });
      return;
    }
    if (data instanceof ArrayBuffer) {
      try {
        target.postMessage({ ...message, data }, [data]);
        return;
      } catch (e) {
        // copied below
      }
    }
    const bytes = toBytes(data);
    for (let offset = 0; ; offset += PART_BYTES) {
      const part = bytes.slice(offset, offset + PART_BYTES).buffer;
      target.postMessage({ ...message, total: bytes.byteLength, offset, part }, [part]);
      if (offset + PART_BYTES >= bytes.byteLength) return;
      await nextTask();
    }
  }

  function readInWorker(kind, data, name, onProgress, more) {
    return new Promise((resolve, reject) => {
      const id = nextRead++;
      reads.set(id, { resolve, reject, onProgress });
      sendToWorker({ id, kind, name, ...more }, data).catch((e) => {
        reads.delete(id);
        reject(e);
      });
    });
  }

  // The positions of a geometry as one flat array of its own (a copy: the geometry keeps its own).
  function positionsOf(attribute) {
    if (!attribute.isInterleavedBufferAttribute && attribute.array instanceof Float32Array && attribute.itemSize === 3) {
      return attribute.array.slice();
    }
    const flat = new Float32Array(attribute.count * 3);
    for (let i = 0; i < attribute.count; ++i) {
      flat[i * 3] = attribute.getX(i);
      flat[i * 3 + 1] = attribute.getY(i);
      flat[i * 3 + 2] = attribute.getZ(i);
    }
    return flat;
  }

  // What the page's own readers read (glTF, three.js JSON) gets its meshes' hierarchies from the
  // worker too: it is handed copies of their positions and indices (a geometry the meshes share,
  // once) and hands back each hierarchy's arrays.
  async function buildHierarchies(root, onProgress) {
    const THREE = three();
    const geometries = new Set();
    root.traverse((o) => {
      const g = o.isMesh && o.geometry;
      if (g && g.isBufferGeometry && !g.boundsTree && g.attributes.position && g.attributes.position.count) geometries.add(g);
    });
    if (!geometries.size) return;
    const list = [...geometries];
    const shapes = list.map((g) => ({
      position: positionsOf(g.attributes.position),
      index: g.index ? new Uint32Array(g.index.array) : null,
      groups: g.groups.map(({ start, count }) => ({ start, count })),
      drawRange: { start: g.drawRange.start, count: g.drawRange.count },
    }));
    const buffers = shapes.flatMap((shape) => (shape.index ? [shape.position.buffer, shape.index.buffer] : [shape.position.buffer]));
    const hierarchies = await new Promise((resolve, reject) => {
      const id = nextRead++;
      reads.set(id, { resolve, reject, onProgress });
      modelWorker().postMessage({ id, kind: 'hierarchies', shapes }, buffers);
    });
    hierarchies.forEach((bvh, i) => {
      list[i].boundsTree = THREE.MeshBVH.deserialize(bvh, list[i], { setIndex: false });
    });
  }

  function objectOf(THREE, part) {
    const geometry = new THREE.BufferGeometry();
    for (const [key, attribute] of Object.entries(part.attributes)) {
      geometry.setAttribute(key, new THREE.BufferAttribute(attribute.array, attribute.itemSize, attribute.normalized));
    }
    let object;
    if (part.type === 'Mesh') {
      geometry.boundsTree = THREE.MeshBVH.deserialize(part.bvh, geometry, { setIndex: false });
      object = new THREE.Mesh(geometry, neutralMaterial(THREE));
    } else if (part.type === 'LineSegments') {
      object = new THREE.LineSegments(geometry, new THREE.LineBasicMaterial({ color: part.color == null ? 0x000000 : part.color }));
    } else {
      object = new THREE.Points(geometry, new THREE.PointsMaterial({ color: part.color == null ? 0x000000 : part.color, size: 1, sizeAttenuation: false }));
    }
    object.name = part.name;
    return object;
  }

  async function parseStl(data, name, onProgress) {
    const THREE = three();
    const [part] = await readInWorker('stl', data, name, onProgress);
    return objectOf(THREE, part);
  }

  async function parseObj(data, name, onProgress) {
    const THREE = three();
    const parts = await readInWorker('obj', data, name, onProgress);
    const group = new THREE.Group();
    group.name = name;
    for (const part of parts) group.add(objectOf(THREE, part));
    return group;
  }

  // (A picture comes as its file's bytes, decoded here: the engine cannot draw one a worker decoded.)
  async function textureFrom(THREE, t) {
    let image = t.image;
    if (image instanceof Blob) {
      try {
        image = await createImageBitmap(image, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
      } catch (e) {
        image = null;  // a picture that cannot be decoded leaves its material without it
      }
    }
    const texture = new THREE.Texture(image);
    for (const key of ['name', 'flipY', 'colorSpace', 'wrapS', 'wrapT', 'magFilter', 'minFilter', 'anisotropy', 'channel', 'rotation']) {
      if (t[key] !== undefined) texture[key] = t[key];
    }
    texture.repeat.fromArray(t.repeat);
    texture.offset.fromArray(t.offset);
    texture.center.fromArray(t.center);
    if (image) texture.needsUpdate = true;
    return texture;
  }

  function materialFrom(THREE, m, textures) {
    const Type = THREE[m.type];
    const material = Type && Type.prototype && Type.prototype.isMaterial ? new Type() : new THREE.MeshStandardMaterial();
    for (const [key, value] of Object.entries(m.params)) {
      const current = material[key];
      if (key === 'userData') material.userData = value;
      else if (value && value.color !== undefined) { if (current && current.isColor) current.fromArray(value.color); }
      else if (value && value.vector !== undefined) { if (current && current.isVector2) current.fromArray(value.vector); }
      else if (value && value.texture !== undefined) material[key] = textures[value.texture] || null;
      else if (key in material && (current === null || typeof current !== 'object' || Array.isArray(current))) material[key] = value;
    }
    material.needsUpdate = true;
    return material;
  }

  const OBJECT_CLASSES = ['Group', 'Object3D', 'Mesh', 'LineSegments', 'Line', 'LineLoop', 'Points'];

  // The three.js objects of a scene the worker read (model_worker.js's sceneOf).
  // Runs `work` on each of `items` and gives the results, handing the page's thread back between
  // turns of about 30 ms.
  async function inTurns(items, work) {
    const results = new Array(items.length);
    let turn = performance.now();
    for (let i = 0; i < items.length; ++i) {
      results[i] = work(items[i]);
      if (performance.now() - turn > 30) {
        await nextTask();
        turn = performance.now();
      }
    }
    return results;
  }

  async function sceneFrom(THREE, scene) {
    const textures = await Promise.all(scene.textures.map((t) => textureFrom(THREE, t)));
    const materials = await inTurns(scene.materials, (m) => materialFrom(THREE, m, textures));
    const geometries = await inTurns(scene.geometries, (g) => {
      const geometry = new THREE.BufferGeometry();
      for (const [key, a] of Object.entries(g.attributes)) geometry.setAttribute(key, new THREE.BufferAttribute(a.array, a.itemSize, a.normalized));
      if (g.index) geometry.setIndex(new THREE.BufferAttribute(g.index, 1));
      for (const group of g.groups) geometry.addGroup(group.start, group.count, group.materialIndex);
      geometry.setDrawRange(g.drawRange.start, g.drawRange.count);
      if (g.bvh) geometry.boundsTree = THREE.MeshBVH.deserialize(g.bvh, geometry, { setIndex: false });
      return geometry;
    });
    const objects = [];
    await inTurns(scene.objects, (o) => {
      const Class = THREE[OBJECT_CLASSES.includes(o.type) ? o.type : 'Object3D'];
      const object = o.geometry !== undefined
        ? new Class(geometries[o.geometry], Array.isArray(o.material) ? o.material.map((i) => materials[i]) : materials[o.material])
        : new Class();
      object.name = o.name;
      object.visible = o.visible;
      object.userData = o.userData;
      object.matrix.fromArray(o.matrix);
      object.matrix.decompose(object.position, object.quaternion, object.scale);
      if (o.parent >= 0) objects[o.parent].add(object);
      objects.push(object);
    });
    return objects[0];
  }

  async function parseGltf(data, kind, name, baseUrl, onProgress) {
    const scene = await readInWorker(kind, data, name, onProgress, { baseUrl });
    return await sceneFrom(three(), scene);
  }

  // Scenes saved by three.js before r125 name their shapes' geometries "BoxBufferGeometry" and the
  // like; the same classes read them.
  let legacyNamesKnown = false;
  function knowLegacyGeometryNames(THREE) {
    if (legacyNamesKnown) return;
    legacyNamesKnown = true;
    for (const [name, type] of Object.entries(THREE)) {
      if (!/^\w+Geometry$/.test(name) || /BufferGeometry$/.test(name) || typeof type.fromJSON !== 'function') continue;
      THREE.ObjectLoader.registerGeometry(name.replace(/Geometry$/, 'BufferGeometry'), type);
    }
  }

  async function parseJson(data) {
    const THREE = three();
    knowLegacyGeometryNames(THREE);
    let json;
    try {
      json = typeof data === 'object' && !(data instanceof ArrayBuffer) && !ArrayBuffer.isView(data)
        ? data : JSON.parse(typeof data === 'string' ? data : new TextDecoder('utf-8').decode(toBytes(data)));
    } catch (e) {
      throw new Error(textOf('models.sceneJsonUnreadable'));
    }
    if (!json || typeof json !== 'object' || !json.object || typeof json.object.type !== 'string') {
      throw new Error(textOf('models.sceneWithoutObject'));
    }
    try {
      return new THREE.ObjectLoader().parse(json);
    } catch (e) {
      throw new Error(textOf('models.sceneUnreadable', { reason: e && e.message ? e.message : String(e) }));
    }
  }

  async function parse(data, extension, name, baseUrl, onProgress) {
    const kind = String(extension == null ? '' : extension).trim().replace(/^\./, '').toLowerCase();
    if (data == null) throw new Error(textOf('models.noData'));
    const meshName = name || 'model';
    let object;
    switch (kind) {
      case 'stl': object = await parseStl(data, meshName, onProgress); break;
      case 'obj': object = await parseObj(data, meshName, onProgress); break;
      case 'gltf':
      case 'glb': object = await parseGltf(data, kind, meshName, baseUrl || '', onProgress); break;
      case 'json': object = await parseJson(data); break;
      default: throw new Error(kind ? textOf('models.unknownType', { type: kind }) : textOf('models.noType'));
    }
    nameMeshes(object, meshName);
    await buildHierarchies(object, onProgress);
    return object;
  }

  // The body of `response` as one ArrayBuffer, saying how far it is (the part of its length, when the
  // server says the length) as it arrives.
  async function bodyOf(response, onProgress) {
    const total = Number(response.headers.get('Content-Length'));
    if (!response.body || !onProgress || !(total > 0)) return response.arrayBuffer();
    const reader = response.body.getReader();
    let bytes = new Uint8Array(total);
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (length + value.byteLength > bytes.byteLength) {
        // Longer than said: grow as needed.
        const grown = new Uint8Array(Math.max(bytes.byteLength * 2, length + value.byteLength));
        grown.set(bytes.subarray(0, length));
        bytes = grown;
      }
      bytes.set(value, length);
      length += value.byteLength;
      onProgress(Math.min(1, length / total));
    }
    return length === bytes.byteLength ? bytes.buffer : bytes.slice(0, length).buffer;
  }

  // Reports of the parts of a job (fetching, reading) as parts of the whole: from `from` to `to`.
  function scaled(onProgress, from, to) {
    return onProgress ? (fraction) => onProgress(from + (to - from) * fraction) : null;
  }

  async function load(url, extension, onProgress) {
    const kind = extension ? String(extension).trim().replace(/^\./, '').toLowerCase() : extensionOf(url);
    if (!KINDS.includes(kind)) {
      throw new Error(kind ? textOf('models.unknownType', { type: kind }) : textOf('models.typeNotKnown', { url }));
    }
    // A data: URL is no name to show.
    const isData = /^data:/i.test(url);
    let response;
    try {
      response = await fetch(url);
    } catch (e) {
      throw new Error(isData ? textOf('models.cannotReadData') : textOf('models.cannotRead', { url }));
    }
    // file:// answers carry status 0.
    if (!response.ok && response.status !== 0) {
      const status = `${response.status}${response.statusText ? ' ' + response.statusText : ''}`;
      throw new Error(isData ? textOf('models.cannotReadDataStatus', { status })
        : textOf('models.cannotReadStatus', { url, status }));
    }
    const buffer = await bodyOf(response, scaled(onProgress, 0, 0.5));
    const base = isData ? '' : new URL('.', new URL(url, location.href)).href;
    return parse(buffer, kind, baseNameOf(url), base, scaled(onProgress, 0.5, 1));
  }

  window.MorviaModels = {
    parse: (data, extension, name, options) => parse(data, extension, name, '', options && options.onProgress),
    load: (url, extension, options) => load(url, extension, options && options.onProgress),
    extensionOf,
    triangleCount,
  };
})();
