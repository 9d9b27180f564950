// The three.js scene work both pages share (the 3D viewer, the welcome dialog's model preview):
//
//   MorviaView3d.frame(camera, controls, sphere, direction[, margin])
//       puts `camera` on the line from the centre of `sphere` along `direction` (normalised here),
//       near enough that the sphere fills its view (`margin` times its radius, default 1, fits);
//       `controls` (OrbitControls, or null) turn about the centre. Gives the distance.
//   MorviaView3d.dispose(root)
//       gives back the graphics memory of everything under `root`: each geometry, material and
//       texture once (a scene replaced otherwise keeps its pictures on the graphics card).
(function () {
  'use strict';

  function frame(camera, controls, sphere, direction, margin) {
    const radius = Math.max(sphere.radius, 1e-3) * (margin || 1);
    const vertical = (camera.fov * Math.PI) / 180;
    const horizontal = 2 * Math.atan(Math.tan(vertical / 2) * camera.aspect);
    const distance = radius / Math.sin(Math.min(vertical, horizontal) / 2);
    camera.position.copy(sphere.center).addScaledVector(direction.clone().normalize(), distance);
    camera.lookAt(sphere.center);
    if (controls) {
      controls.target.copy(sphere.center);
      controls.update();
    }
    return distance;
  }

  function dispose(root) {
    const done = new Set();
    const once = (thing) => {
      if (!thing || done.has(thing)) return;
      done.add(thing);
      thing.dispose();
    };
    root.traverse((o) => {
      once(o.geometry);
      for (const material of [].concat(o.material || [])) {
        if (!material) continue;
        for (const value of Object.values(material)) if (value && value.isTexture) once(value);
        once(material);
      }
    });
  }

  window.MorviaView3d = { frame, dispose };
})();
