// Measures the sample viewer from inside its page, for bench/viewer.sh (given to cad_host's `js`).
//   bench.start()   before the host sends the scene: the clock starts, and the page thread's
//                   longest block (the longest gap between two animation frames) is watched
//   bench.report()  once the scene is shown: the time to the scene drawn, that longest block, and
//                   the draw calls of a frame
//   bench.picks()   nine clicks across the view, each from the click to OnEntitySelected raised
window.bench = {
  start() {
    this.t0 = performance.now();
    this.longest = 0;
    if (this.watching) return;
    // Frames from now on: the gap between two is the page thread's block (or the display's).
    this.watching = true;
    this.last = this.t0;
    const tick = () => {
      const now = performance.now();
      this.longest = Math.max(this.longest, now - this.last);
      this.last = now;
      if (this.watching) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    const shown = window.sceneShown;
    window.sceneShown = (...args) => {
      this.drawn = performance.now();  // once the scene is drawn
      window.sceneShown = shown;
      shown(...args);
    };
  },
  report() {
    this.watching = false;
    renderNow();
    const calls = viewer.renderer.info.render.calls;
    console.log(`bench: drawn ${Math.round(this.drawn - this.t0)} ms, longest block ${Math.round(this.longest)} ms, ${calls} draw calls`);
  },
  picks() {
    const box = viewer.canvas.getBoundingClientRect();
    const times = [];
    let hits = 0;
    for (let i = 0; i < 9; ++i) {
      const t = performance.now();
      clickAt(box.left + box.width * (0.3 + 0.05 * i), box.top + box.height * 0.55, false);
      times.push(performance.now() - t);
      if (viewer.selected.length) hits++;
    }
    const first = times[0];
    times.sort((a, b) => a - b);
    console.log(`bench: pick first ${first.toFixed(1)} ms, median ${times[4].toFixed(1)} ms, ${hits} of 9 hit`);
  },
};
