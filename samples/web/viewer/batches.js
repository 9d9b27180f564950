// Draws a big assembly in a few draw calls. The parts (meshes) of a scene that share a look (the
// same kind of material, alike but for its colour, and the same attributes) are drawn by one
// three.js BatchedMesh, each part an instance of it with its own matrix, colour and visibility. The
// parts stay in the scene as they are, for everything else the viewer does with them (picking them
// through their hierarchies, selection, tints, the gizmo, moves, saving); they are only not drawn
// themselves: they are on a layer of their own, which the camera does not see. Before each frame,
// sync() copies what changed in them (their world matrix, their colour as tinted, whether they are
// shown) into their instances.
//
//   MorviaBatches.PART_LAYER     the layer of the parts a batch draws (pick with it enabled)
//   MorviaBatches.build(root)    -> the batches of the scene under `root`, or null when it has too
//                                   few parts to need them
//   batches.object               the BatchedMeshes, a Group to add to the scene (at its origin)
//   batches.parts                how many parts they draw
//   batches.sync()               after the scene's world matrices are up to date
//   batches.asParts(work)        runs `work` with the parts back on the default layer (saving)
//   batches.dispose()
(function () {
  'use strict';

  // Fewer parts than this are drawn one by one, as they come.
  const FEW_PARTS = 100;
  const PART_LAYER = 1;

  const BATCHED_MATERIALS = new Set([
    'MeshStandardMaterial', 'MeshPhysicalMaterial', 'MeshLambertMaterial', 'MeshPhongMaterial', 'MeshBasicMaterial',
    'MeshToonMaterial', 'MeshMatcapMaterial',
  ]);

  // What a batch's parts must have in common: the material but for its colour, and the geometry's
  // attributes (a batch copies them into arrays of one kind).
  function lookKey(mesh) {
    const m = mesh.material;
    const g = mesh.geometry;
    const textures = ['map', 'normalMap', 'roughnessMap', 'metalnessMap', 'emissiveMap', 'aoMap', 'alphaMap', 'bumpMap']
      .map((name) => (m[name] ? m[name].uuid : ''));
    const attributes = Object.keys(g.attributes).sort().map((name) => {
      const a = g.attributes[name];
      return `${name}:${a.itemSize}:${a.normalized}:${a.array.constructor.name}:${a.isInterleavedBufferAttribute ? 'i' : ''}`;
    });
    return JSON.stringify([
      m.type, m.side, m.transparent, m.opacity, m.alphaTest, m.depthWrite, m.depthTest, m.wireframe, m.flatShading,
      m.vertexColors, m.metalness, m.roughness, m.emissive ? m.emissive.getHex() : null, m.emissiveIntensity,
      m.shininess, m.specular ? m.specular.getHex() : null, m.clearcoat, m.transmission, m.envMapIntensity,
      textures, attributes, !!g.index,
    ]);
  }

  function batchable(mesh) {
    const g = mesh.geometry;
    return mesh.isMesh && !mesh.isSkinnedMesh && !mesh.isInstancedMesh && !mesh.isBatchedMesh &&
      !Array.isArray(mesh.material) && mesh.material && BATCHED_MATERIALS.has(mesh.material.type) &&
      g && g.isBufferGeometry && g.attributes.position && g.attributes.position.count > 0 &&
      Object.keys(g.morphAttributes).length === 0 &&
      !Object.values(g.attributes).some((a) => a.isInterleavedBufferAttribute) &&
      // A mirrored part turns its faces inside out, which an instance cannot.
      mesh.matrixWorld.determinant() > 0;
  }

  function isShown(object) {
    for (let o = object; o; o = o.parent) if (!o.visible) return false;
    return true;
  }

  class Batches {
    constructor(groups) {
      this.object = new THREE.Group();
      this.object.name = 'batches';
      this.entries = [];
      for (const parts of groups) this.addBatch(parts);
      this.parts = this.entries.length;
    }

    addBatch(parts) {
      const geometries = [...new Set(parts.map((p) => p.geometry))];
      const vertices = geometries.reduce((sum, g) => sum + g.attributes.position.count, 0);
      const indices = geometries.reduce((sum, g) => sum + (g.index ? g.index.count : 0), 0);
      const material = parts[0].material.clone();
      // The instances carry the colours.
      if (material.color) material.color.set(0xffffff);
      const batch = new THREE.BatchedMesh(parts.length, vertices, indices, material);
      batch.name = 'batch';
      // Its parts move; each instance is culled on its own.
      batch.frustumCulled = false;
      batch.sortObjects = material.transparent;
      const ids = new Map(geometries.map((g) => [g, batch.addGeometry(g)]));
      for (const part of parts) {
        const instance = batch.addInstance(ids.get(part.geometry));
        this.entries.push({ part, batch, instance, matrix: new Float32Array(16).fill(NaN), color: -1, shown: true });
        part.layers.set(PART_LAYER);
      }
      this.object.add(batch);
    }

    sync() {
      for (const entry of this.entries) {
        const { part, batch, instance } = entry;
        const shown = isShown(part);
        if (shown !== entry.shown) {
          batch.setVisibleAt(instance, shown);
          entry.shown = shown;
        }
        if (!shown) continue;
        const world = part.matrixWorld.elements;
        let moved = false;
        for (let i = 0; i < 16; ++i) {
          if (entry.matrix[i] !== world[i]) {
            moved = true;
            break;
          }
        }
        if (moved) {
          batch.setMatrixAt(instance, part.matrixWorld);
          entry.matrix.set(world);
        }
        const color = part.material.color;
        const hex = color ? color.getHex() : 0xffffff;
        if (hex !== entry.color) {
          batch.setColorAt(instance, color || new THREE.Color(0xffffff));
          entry.color = hex;
        }
      }
    }

    asParts(work) {
      for (const { part } of this.entries) part.layers.set(0);
      try {
        return work();
      } finally {
        for (const { part } of this.entries) part.layers.set(PART_LAYER);
      }
    }

    dispose() {
      for (const batch of this.object.children) {
        batch.dispose();
        batch.material.dispose();
      }
      this.object.removeFromParent();
      this.entries = [];
    }
  }

  function build(root) {
    root.updateWorldMatrix(true, true);
    const meshes = [];
    root.traverse((o) => { if (batchable(o)) meshes.push(o); });
    if (meshes.length < FEW_PARTS) return null;
    const byLook = new Map();
    for (const mesh of meshes) {
      const key = lookKey(mesh);
      if (!byLook.has(key)) byLook.set(key, []);
      byLook.get(key).push(mesh);
    }
    // A look of one part is drawn as it is.
    const groups = [...byLook.values()].filter((parts) => parts.length > 1);
    return groups.length ? new Batches(groups) : null;
  }

  window.MorviaBatches = { PART_LAYER, build };
})();
