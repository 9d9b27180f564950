// three.js for the pages' own scripts: the library, with the controls the pages use and
// three-mesh-bvh's MeshBVH, as the global THREE (the model readers run in common/model_worker.js). The pages load this module first and their own
// scripts after it with `defer` (deferred scripts and modules run in document order, once the
// document is parsed). The files are the npm packages' (package-lock.json), copied into the page
// folder by the build.
import * as three from '../three/build/three.module.js';
import { OrbitControls } from '../three/examples/jsm/controls/OrbitControls.js';
import { TransformControls } from '../three/examples/jsm/controls/TransformControls.js';
import { MeshBVH, acceleratedRaycast, computeBoundsTree, disposeBoundsTree } from '../three-mesh-bvh/build/index.module.js';

// A mesh whose geometry has a bounding volume hierarchy (geometry.boundsTree) is picked through it;
// one without, as three.js does.
three.Mesh.prototype.raycast = acceleratedRaycast;
three.BufferGeometry.prototype.computeBoundsTree = computeBoundsTree;
three.BufferGeometry.prototype.disposeBoundsTree = disposeBoundsTree;

window.THREE = Object.freeze({ ...three, OrbitControls, TransformControls, MeshBVH });
