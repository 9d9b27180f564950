// Reading 3D model files into three.js objects, shared by the pages that show models (the 3D viewer,
// the welcome dialog's previews). Needs three.js (common/three.js) and texts.js; STL is read here,
// OBJ and glTF by the three.js readers.
//
//   MorviaModels.parse(data, extension[, name]) -> Promise<THREE.Object3D>
//       data: a string or an ArrayBuffer; extension: stl, obj, gltf, glb or json (any case);
//       name: what unnamed meshes are called (default "model").
//   MorviaModels.load(url[, extension]) -> Promise<THREE.Object3D>
//       fetches the file; its kind is `extension` when given, else extensionOf(url).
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

  function reader(className) {
    const reader = three()[className];
    if (!reader) throw new Error(textOf('models.readerMissing', { name: `${className}.js` }));
    return reader;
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

  function toText(data) {
    return typeof data === 'string' ? data : new TextDecoder('utf-8').decode(toBytes(data));
  }

  // Reader messages start with "THREE.GLTFLoader: " and the like; the user needs only the rest.
  function readerMessage(error) {
    const message = error && error.message ? error.message : String(error);
    return message.replace(/^THREE\.\w+:\s*/, '');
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

  // STL files are binary (80-byte header, triangle count, 50 bytes a triangle) or ASCII ("solid" ...
  // "facet" ... "vertex x y z" ...). Binary files whose header starts with "solid" are common, so the
  // size decides first. Gives the corners as a flat array of x, y, z, or null when it is no STL.
  function stlCorners(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const count = bytes.byteLength >= 84 ? view.getUint32(80, true) : -1;
    if (count >= 0 && 84 + count * 50 === bytes.byteLength) return binaryStlCorners(view, count);
    const latin1 = new TextDecoder('latin1');
    const ascii = /^\s*solid\b/.test(latin1.decode(bytes.subarray(0, 256))) ? asciiStlCorners(latin1.decode(bytes)) : null;
    if (ascii && ascii.length) return ascii;
    // Some writers pad a binary file after its last triangle.
    if (count > 0 && 84 + count * 50 < bytes.byteLength) return binaryStlCorners(view, count);
    return ascii;
  }

  function binaryStlCorners(view, count) {
    const corners = new Float32Array(count * 9);
    for (let t = 0; t < count; ++t) {
      const at = 84 + t * 50 + 12;  // after the facet normal
      for (let i = 0; i < 9; ++i) corners[t * 9 + i] = view.getFloat32(at + i * 4, true);
    }
    return corners;
  }

  function asciiStlCorners(text) {
    const number = '([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)';
    const vertex = new RegExp(`\\bvertex\\s+${number}\\s+${number}\\s+${number}`, 'g');
    const values = [];
    for (let m; (m = vertex.exec(text));) values.push(+m[1], +m[2], +m[3]);
    // A facet has three corners; a torn last one is left out.
    return new Float32Array(values.slice(0, values.length - (values.length % 9)));
  }

  async function parseStl(data, name) {
    const THREE = three();
    const corners = stlCorners(toBytes(data));
    if (!corners) throw new Error(textOf('models.notStl'));
    if (corners.length === 0) throw new Error(textOf('models.stlEmpty'));
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(corners, 3));
    // The facet normals of many files are zero or wrong: shade from the triangles themselves.
    geometry.computeVertexNormals();
    const mesh = new THREE.Mesh(geometry, neutralMaterial(THREE));
    mesh.name = name;
    return mesh;
  }

  async function parseObj(data, name) {
    const THREE = three();
    const OBJLoader = reader('OBJLoader');
    let group;
    try {
      group = new OBJLoader().parse(toText(data));
    } catch (e) {
      throw new Error(textOf('models.notObj', { reason: readerMessage(e) }));
    }
    if (triangleCount(group) === 0) throw new Error(textOf('models.objEmpty'));
    group.name = name;
    group.traverse((o) => {
      if (!o.isMesh) return;
      o.material = neutralMaterial(THREE);
      o.geometry.clearGroups();
    });
    return group;
  }

  // Binary glTF starts with "glTF"; such data named .gltf is read as what it is.
  function isGlb(data) {
    if (typeof data === 'string') return false;
    const bytes = toBytes(data);
    return bytes.byteLength >= 12 && new TextDecoder('latin1').decode(bytes.subarray(0, 4)) === 'glTF';
  }

  async function parseGltf(data, binary, baseUrl) {
    const GLTFLoader = reader('GLTFLoader');
    let source = data;
    if (binary) {
      if (!isGlb(data)) throw new Error(textOf('models.notGlb'));
      source = toBytes(data).slice().buffer;  // the reader wants an ArrayBuffer of its own
    } else {
      source = toText(data);
      let json;
      try {
        json = JSON.parse(source);
      } catch (e) {
        throw new Error(textOf('models.gltfJsonUnreadable'));
      }
      if (!json || typeof json !== 'object' || !json.asset) throw new Error(textOf('models.notGltf'));
    }
    const gltf = await new Promise((resolve, reject) => {
      try {
        new GLTFLoader().parse(source, baseUrl, resolve, reject);
      } catch (e) {
        reject(e);
      }
    }).catch((e) => {
      throw new Error(textOf('models.unreadable', { type: binary ? 'GLB' : 'glTF', reason: readerMessage(e) }));
    });
    const root = gltf.scene || (gltf.scenes && gltf.scenes[0]);
    if (!root) throw new Error(textOf('models.noScene', { type: binary ? 'GLB' : 'glTF' }));
    return root;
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
        ? data : JSON.parse(toText(data));
    } catch (e) {
      throw new Error(textOf('models.sceneJsonUnreadable'));
    }
    if (!json || typeof json !== 'object' || !json.object || typeof json.object.type !== 'string') {
      throw new Error(textOf('models.sceneWithoutObject'));
    }
    try {
      return new THREE.ObjectLoader().parse(json);
    } catch (e) {
      throw new Error(textOf('models.sceneUnreadable', { reason: readerMessage(e) }));
    }
  }

  async function parse(data, extension, name, baseUrl) {
    const kind = String(extension == null ? '' : extension).trim().replace(/^\./, '').toLowerCase();
    if (data == null) throw new Error(textOf('models.noData'));
    const meshName = name || 'model';
    let object;
    switch (kind) {
      case 'stl': object = await parseStl(data, meshName); break;
      case 'obj': object = await parseObj(data, meshName); break;
      case 'gltf': object = await parseGltf(data, isGlb(data), baseUrl || ''); break;
      case 'glb': object = await parseGltf(data, true, baseUrl || ''); break;
      case 'json': object = await parseJson(data); break;
      default: throw new Error(kind ? textOf('models.unknownType', { type: kind }) : textOf('models.noType'));
    }
    nameMeshes(object, meshName);
    return object;
  }

  async function load(url, extension) {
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
    const buffer = await response.arrayBuffer();
    const base = isData ? '' : new URL('.', new URL(url, location.href)).href;
    return parse(buffer, kind, baseNameOf(url), base);
  }

  // The glTF reader fetches and decodes the parts of a file side by side; when more than one fails,
  // the first failure rejects the load and the others end unhandled. The load has told its failure
  // already: the rest need not reach the console.
  window.addEventListener('unhandledrejection', (event) => {
    const reason = event.reason;
    if (reason instanceof Error && /^THREE\.\w*Loader:/.test(reason.message)) event.preventDefault();
  });

  window.MorviaModels = {
    parse: (data, extension, name) => parse(data, extension, name),
    load: (url, extension) => load(url, extension),
    extensionOf,
    triangleCount,
  };
})();
