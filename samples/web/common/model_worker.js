// Reads model files off the page's thread, for common/models.js: STL (binary or text), OBJ and glTF
// (and GLB) are parsed here, STL's and OBJ's normals computed and, for every mesh, a bounding volume
// hierarchy built for picking (three-mesh-bvh, indirect: the geometry stays as it is); the meshes
// the page read itself (three.js JSON, whose pictures need the page) get their hierarchies here too. What comes back is typed arrays, handed over
// to the page (transferred), never copied.
//
//   request   { id, kind: 'stl' | 'obj', data: ArrayBuffer | string, name }, or the bytes in parts:
//             { id, kind, name, total, offset, part: ArrayBuffer } (each part once, in any order)
//   answers   { id, progress }  the part done, 0 to 1, a few times a second while it reads
//             { id, parts: [{ type, name, attributes: { position: {array, itemSize}, ... },
//                             color, bvh }] }
//                 type: 'Mesh', 'LineSegments' or 'Points'; color: a line's or point's colour
//                 (hex); bvh: MeshBVH.serialize's, for meshes
//             { id, error: { key, values } }  the text (texts.js) that says what is wrong
//   request   { id, kind: 'gltf' | 'glb', data, name, baseUrl }  (the bytes in parts as above)
//   answer    { id, scene: { objects, geometries, materials, textures } }  see sceneOf
//   request   { id, kind: 'hierarchies', shapes: [{ position, index, groups, drawRange }] }
//   answer    { id, parts: [serialized MeshBVH, ...] }, one for each shape
import { BufferAttribute, BufferGeometry, Texture } from '../three/build/three.module.js';
import { GLTFLoader } from '../three/examples/jsm/loaders/GLTFLoader.js';
import { OBJLoader } from '../three/examples/jsm/loaders/OBJLoader.js';
import { MeshBVH } from '../three-mesh-bvh/build/index.module.js';

// How often a long read says how far it is.
const PROGRESS_MS = 100;

class Failure extends Error {
  constructor(key, values) {
    super(key);
    this.key = key;
    this.values = values || {};
  }
}

function progressReporter(id, from, to) {
  let last = performance.now();
  return (fraction) => {
    const now = performance.now();
    if (now - last < PROGRESS_MS) return;
    last = now;
    postMessage({ id, progress: from + (to - from) * Math.min(1, Math.max(0, fraction)) });
  };
}

function toBytes(data) {
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  return new TextEncoder().encode(String(data));
}

function toText(data) {
  return typeof data === 'string' ? data : new TextDecoder('utf-8').decode(toBytes(data));
}

// Reader messages start with "THREE.OBJLoader: " and the like; the user needs only the rest.
function readerMessage(error) {
  const message = error && error.message ? error.message : String(error);
  return message.replace(/^THREE\.\w+:\s*/, '');
}

// STL files are binary (80-byte header, triangle count, 50 bytes a triangle) or ASCII ("solid" ...
// "facet" ... "vertex x y z" ...). Binary files whose header starts with "solid" are common, so the
// size decides first. Gives the corners as a flat array of x, y, z, or null when it is no STL.
function stlCorners(bytes, report) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const count = bytes.byteLength >= 84 ? view.getUint32(80, true) : -1;
  if (count >= 0 && 84 + count * 50 === bytes.byteLength) return binaryStlCorners(view, count, report);
  const latin1 = new TextDecoder('latin1');
  const ascii = /^\s*solid\b/.test(latin1.decode(bytes.subarray(0, 256)))
    ? asciiStlCorners(latin1.decode(bytes), report) : null;
  if (ascii && ascii.length) return ascii;
  // Some writers pad a binary file after its last triangle.
  if (count > 0 && 84 + count * 50 < bytes.byteLength) return binaryStlCorners(view, count, report);
  return ascii;
}

function binaryStlCorners(view, count, report) {
  const corners = new Float32Array(count * 9);
  for (let t = 0; t < count; ++t) {
    const at = 84 + t * 50 + 12;  // after the facet normal
    for (let i = 0; i < 9; ++i) corners[t * 9 + i] = view.getFloat32(at + i * 4, true);
    if ((t & 0xffff) === 0) report(t / count);
  }
  return corners;
}

// The facets whose corners are all numbers: one that is NaN or infinite can be neither drawn nor
// framed, and is left out.
function finiteFacets(corners) {
  let kept = 0;
  for (let t = 0; t < corners.length; t += 9) {
    let sum = 0;
    for (let i = 0; i < 9; ++i) sum += corners[t + i];
    if (!Number.isFinite(sum)) continue;
    if (kept !== t) corners.copyWithin(kept, t, t + 9);
    kept += 9;
  }
  return kept === corners.length ? corners : corners.slice(0, kept);
}

function asciiStlCorners(text, report) {
  const number = '([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)';
  const vertex = new RegExp(`\\bvertex\\s+${number}\\s+${number}\\s+${number}`, 'g');
  let values = new Float32Array(1 << 12);
  let length = 0;
  for (let m; (m = vertex.exec(text));) {
    if (length + 3 > values.length) {
      const grown = new Float32Array(values.length * 2);
      grown.set(values);
      values = grown;
    }
    values[length++] = +m[1];
    values[length++] = +m[2];
    values[length++] = +m[3];
    if ((length & 0x3ffff) === 0) report(vertex.lastIndex / text.length);
  }
  // A facet has three corners; a torn last one is left out.
  return values.slice(0, length - (length % 9));
}

// The BVH of a mesh's geometry, serialized over the geometry's own arrays (nothing cloned).
function bvhOf(geometry, report) {
  const bvh = new MeshBVH(geometry, { indirect: true, onProgress: report });
  return MeshBVH.serialize(bvh, { cloneBuffers: false });
}

function partOf(type, name, geometry, color, report) {
  const attributes = {};
  for (const [key, attribute] of Object.entries(geometry.attributes)) {
    attributes[key] = { array: attribute.array, itemSize: attribute.itemSize, normalized: attribute.normalized };
  }
  const part = { type, name, attributes, color };
  if (type === 'Mesh') part.bvh = bvhOf(geometry, report);
  return part;
}

function readStl(id, data, name) {
  const read = stlCorners(toBytes(data), progressReporter(id, 0, 0.6));
  if (!read) throw new Failure('models.notStl');
  const corners = finiteFacets(read);
  if (corners.length === 0) throw new Failure('models.stlEmpty');
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(corners, 3));
  // The facet normals of many files are zero or wrong: shade from the triangles themselves.
  geometry.computeVertexNormals();
  return [partOf('Mesh', name, geometry, null, progressReporter(id, 0.7, 1))];
}

function readObj(id, data, name) {
  let group;
  try {
    group = new OBJLoader().parse(toText(data));
  } catch (e) {
    throw new Failure('models.notObj', { reason: readerMessage(e) });
  }
  const children = group.children.filter((o) => o.isMesh || o.isLineSegments || o.isPoints);
  // A face or line that names a vertex the file does not have comes out as corners that are no
  // numbers.
  for (const o of children) {
    if (o.geometry.attributes.position.array.some((v) => !Number.isFinite(v))) {
      throw new Failure('models.notObj', { reason: 'a face or line names a vertex the file does not have' });
    }
  }
  const triangles = children.reduce((sum, o) => sum + (o.isMesh ? o.geometry.attributes.position.count / 3 : 0), 0);
  if (triangles < 1) throw new Failure('models.objEmpty');
  const report = progressReporter(id, 0.5, 1);
  let done = 0;
  return children.map((o) => {
    const type = o.isMesh ? 'Mesh' : o.isLineSegments ? 'LineSegments' : 'Points';
    const material = Array.isArray(o.material) ? o.material[0] : o.material;
    const color = material && material.color ? material.color.getHex() : null;
    const count = o.isMesh ? o.geometry.attributes.position.count / 3 : 0;
    const part = partOf(type, o.name, o.geometry, color, (f) => report((done + f * count) / triangles));
    done += count;
    return part;
  });
}

// Binary glTF starts with "glTF"; such data named .gltf is read as what it is.
function isGlb(data) {
  if (typeof data === 'string') return false;
  const bytes = toBytes(data);
  return bytes.byteLength >= 12 && new TextDecoder('latin1').decode(bytes.subarray(0, 4)) === 'glTF';
}

// An attribute as arrays of its own where it was interleaved with others (the page gets plain ones).
function plainAttribute(attribute) {
  if (!attribute.isInterleavedBufferAttribute) {
    return { array: attribute.array, itemSize: attribute.itemSize, normalized: attribute.normalized };
  }
  const { count, itemSize } = attribute;
  const array = new attribute.array.constructor(count * itemSize);
  for (let i = 0; i < count; ++i) for (let k = 0; k < itemSize; ++k) array[i * itemSize + k] = attribute.getComponent(i, k);
  return { array, itemSize, normalized: attribute.normalized };
}

// A material's settings as plain values: numbers, strings, booleans, colours (r, g, b in the working
// colour space), vectors (arrays) and textures (their index in `textures`).
function materialOf(material, textures) {
  const params = {};
  for (const [own, value] of Object.entries(material)) {
    // (A setting behind an accessor, as MeshPhysicalMaterial's clearcoat, keeps its value in "_name".)
    const key = own.startsWith('_') && own.slice(1) in material ? own.slice(1) : own;
    if (key.startsWith('_') || key.startsWith('is') || ['uuid', 'id', 'type', 'version'].includes(key) || value == null) continue;
    if (typeof value === 'number' || typeof value === 'string' || typeof value === 'boolean') params[key] = value;
    else if (value.isColor) params[key] = { color: value.toArray() };
    else if (value.isVector2) params[key] = { vector: [value.x, value.y] };
    else if (value.isTexture) params[key] = { texture: textures(value) };
    else if (Array.isArray(value) && value.every((v) => typeof v === 'number')) params[key] = value.slice();
  }
  if (material.userData) params.userData = JSON.parse(JSON.stringify(material.userData));
  return { type: material.type, params };
}

function textureOf(texture) {
  return {
    image: texture.image, name: texture.name, flipY: texture.flipY, colorSpace: texture.colorSpace,
    wrapS: texture.wrapS, wrapT: texture.wrapT, magFilter: texture.magFilter, minFilter: texture.minFilter,
    anisotropy: texture.anisotropy, channel: texture.channel, repeat: texture.repeat.toArray(),
    offset: texture.offset.toArray(), center: texture.center.toArray(), rotation: texture.rotation,
  };
}

const OBJECT_TYPES = new Set(['Group', 'Object3D', 'Mesh', 'LineSegments', 'Line', 'LineLoop', 'Points']);

// A scene as plain data the page can rebuild: its objects (parents before children), their
// geometries (each once, with its hierarchy when a mesh draws it), materials and textures.
function sceneOf(root, report) {
  const scene = { objects: [], geometries: [], materials: [], textures: [] };
  const geometries = new Map(), materials = new Map(), textures = new Map();
  const textureIndex = (texture) => {
    if (!textures.has(texture)) {
      textures.set(texture, scene.textures.length);
      scene.textures.push(textureOf(texture));
    }
    return textures.get(texture);
  };
  const materialIndex = (material) => {
    if (!materials.has(material)) {
      materials.set(material, scene.materials.length);
      scene.materials.push(materialOf(material, textureIndex));
    }
    return materials.get(material);
  };
  const meshGeometries = new Set();
  root.traverse((o) => { if (o.isMesh && o.geometry) meshGeometries.add(o.geometry); });
  const total = [...meshGeometries].reduce((sum, g) => sum + (g.attributes.position ? g.attributes.position.count : 0), 0);
  let done = 0;
  const geometryIndex = (geometry) => {
    if (!geometries.has(geometry)) {
      geometries.set(geometry, scene.geometries.length);
      const attributes = {};
      for (const [name, attribute] of Object.entries(geometry.attributes)) attributes[name] = plainAttribute(attribute);
      const entry = {
        attributes, index: geometry.index ? geometry.index.array : null,
        groups: geometry.groups.map(({ start, count, materialIndex: m }) => ({ start, count, materialIndex: m })),
        drawRange: { start: geometry.drawRange.start, count: geometry.drawRange.count },
      };
      if (meshGeometries.has(geometry) && geometry.attributes.position) {
        const count = geometry.attributes.position.count;
        entry.bvh = bvhOf(geometry, (f) => report((done + f * count) / Math.max(1, total)));
        done += count;
      }
      scene.geometries.push(entry);
    }
    return geometries.get(geometry);
  };
  const visit = (object, parent) => {
    const type = object.isMesh ? 'Mesh' : OBJECT_TYPES.has(object.type) ? object.type : 'Object3D';
    object.updateMatrix();
    const entry = {
      type, parent, name: object.name, visible: object.visible, matrix: object.matrix.toArray(),
      userData: JSON.parse(JSON.stringify(object.userData || {})),
    };
    if (object.geometry && (object.isMesh || object.isLine || object.isPoints)) {
      entry.geometry = geometryIndex(object.geometry);
      entry.material = Array.isArray(object.material) ? object.material.map(materialIndex) : materialIndex(object.material);
    } else if (type !== 'Group' && type !== 'Object3D') {
      entry.type = 'Object3D';
    }
    const index = scene.objects.length;
    scene.objects.push(entry);
    for (const child of object.children) visit(child, index);
  };
  visit(root, -1);
  return scene;
}

function sceneBuffers(scene) {
  const buffers = new Set();
  for (const g of scene.geometries) {
    for (const a of Object.values(g.attributes)) buffers.add(a.array.buffer);
    if (g.index) buffers.add(g.index.buffer);
    if (g.bvh) {
      for (const root of g.bvh.roots) buffers.add(root);
      if (g.bvh.indirectBuffer) buffers.add(g.bvh.indirectBuffer.buffer);
    }
  }
  // (The pictures are Blobs, which go as they are.)
  return [...buffers];
}

// The engine cannot draw a picture decoded in a worker (WebGL calls it bad image data), so the glTF
// reader's pictures stay encoded here: each texture's image is the file's bytes (a Blob), which the
// page decodes (createImageBitmap, off its thread too).
const pictureLoader = {
  load(url, onLoad, onProgress, onError) {
    fetch(url)
      .then((response) => {
        if (!response.ok && response.status !== 0) throw new Error(`THREE.GLTFLoader: cannot read ${url} (${response.status})`);
        return response.blob();
      })
      .then((blob) => {
        const texture = new Texture();
        texture.image = blob;
        onLoad(texture);
      }, onError);
  },
};

function pictureBytes(parser) {
  parser.textureLoader = pictureLoader;
  return { name: 'morvia_picture_bytes' };
}

async function readGltf(id, data, binary, baseUrl) {
  const type = binary ? 'GLB' : 'glTF';
  let source = data;
  if (binary) {
    if (!isGlb(data)) throw new Failure('models.notGlb');
    source = data instanceof ArrayBuffer ? data : toBytes(data).slice().buffer;
  } else {
    source = toText(data);
    let json;
    try {
      json = JSON.parse(source);
    } catch (e) {
      throw new Failure('models.gltfJsonUnreadable');
    }
    if (!json || typeof json !== 'object' || !json.asset) throw new Failure('models.notGltf');
  }
  const gltf = await new GLTFLoader().register(pictureBytes).parseAsync(source, baseUrl).catch((e) => {
    throw new Failure('models.unreadable', { type, reason: readerMessage(e) });
  });
  const root = gltf.scene || (gltf.scenes && gltf.scenes[0]);
  if (!root) throw new Failure('models.noScene', { type });
  return sceneOf(root, progressReporter(id, 0.3, 1));
}

// Every buffer of the parts, to hand over.
function buffersOf(parts) {
  const buffers = new Set();
  for (const part of parts) {
    for (const attribute of Object.values(part.attributes)) buffers.add(attribute.array.buffer);
    if (part.bvh) {
      for (const root of part.bvh.roots) buffers.add(root);
      if (part.bvh.indirectBuffer) buffers.add(part.bvh.indirectBuffer.buffer);
      if (part.bvh.index) buffers.add(part.bvh.index.buffer);
    }
  }
  return [...buffers];
}

// The glTF reader fetches and decodes the parts of a file side by side; when more than one fails,
// the first failure rejects the read and the others end unhandled. The read has told its failure
// already: the rest need not reach the console.
self.addEventListener('unhandledrejection', (event) => {
  const reason = event.reason;
  if (reason instanceof Error && /^THREE\.\w*Loader:/.test(reason.message)) event.preventDefault();
});

// The bytes of reads that come in parts: id -> { bytes, received }.
const arriving = new Map();

// The whole of a read's data, or null while parts are still to come.
function dataOf(message) {
  if (!('part' in message)) return message.data;
  const { id, total, offset, part } = message;
  let read = arriving.get(id);
  if (!read) {
    read = { bytes: new Uint8Array(total), received: 0 };
    arriving.set(id, read);
  }
  read.bytes.set(new Uint8Array(part), offset);
  read.received += part.byteLength;
  if (read.received < total) return null;
  arriving.delete(id);
  return read.bytes.buffer;
}

// The hierarchies of geometries the page read itself: `shapes` are their positions and indices (the
// page's copies, handed over), groups and draw ranges; each comes back as MeshBVH.serialize's.
function hierarchiesOf(id, shapes) {
  const total = shapes.reduce((sum, shape) => sum + (shape.index ? shape.index.length : shape.position.length / 3), 0);
  const report = progressReporter(id, 0, 1);
  let done = 0;
  return shapes.map((shape) => {
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new BufferAttribute(shape.position, 3));
    if (shape.index) geometry.setIndex(new BufferAttribute(shape.index, 1));
    for (const group of shape.groups) geometry.addGroup(group.start, group.count);
    geometry.setDrawRange(shape.drawRange.start, shape.drawRange.count);
    const count = shape.index ? shape.index.length : shape.position.length / 3;
    const { roots, indirectBuffer } = bvhOf(geometry, (f) => report((done + f * count) / total));
    done += count;
    return { version: 1, roots, index: null, indirectBuffer };
  });
}

self.onmessage = (event) => {
  const { id, kind, name } = event.data;
  if (kind === 'hierarchies') {
    try {
      const hierarchies = hierarchiesOf(id, event.data.shapes);
      const buffers = hierarchies.flatMap((bvh) => [...bvh.roots, bvh.indirectBuffer.buffer]);
      postMessage({ id, parts: hierarchies }, buffers);
    } catch (error) {
      postMessage({ id, error: { key: 'models.unreadable', values: { type: 'glTF', reason: readerMessage(error) } } });
    }
    return;
  }
  const data = dataOf(event.data);
  if (data === null) return;
  if (kind === 'gltf' || kind === 'glb') {
    readGltf(id, data, kind === 'glb' || isGlb(data), event.data.baseUrl || '').then(
      (scene) => postMessage({ id, scene }, sceneBuffers(scene)),
      (error) => {
        const failure = error instanceof Failure ? error
          : new Failure('models.unreadable', { type: kind === 'glb' ? 'GLB' : 'glTF', reason: readerMessage(error) });
        postMessage({ id, error: { key: failure.key, values: failure.values } });
      });
    return;
  }
  try {
    const parts = kind === 'stl' ? readStl(id, data, name) : readObj(id, data, name);
    postMessage({ id, parts }, buffersOf(parts));
  } catch (error) {
    const failure = error instanceof Failure ? error
      : new Failure('models.unreadable', { type: kind.toUpperCase(), reason: readerMessage(error) });
    postMessage({ id, error: { key: failure.key, values: failure.values } });
  }
};
