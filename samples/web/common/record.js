// What the CAD application asked of a page: every page function records its call here and shows it
// on the console, so the host can see what arrived and with which values.
var received = [];

function describeValue(value) {
  if (value instanceof ArrayBuffer) return `ArrayBuffer(${value.byteLength})`;
  if (typeof value === 'string') return JSON.stringify(value.length > 80 ? value.slice(0, 77) + '...' : value);
  return JSON.stringify(value);
}

// (A scene's bytes are recorded by their size: the record is no reason to keep them.)
function record(name, args) {
  received.push({ name, args: [...args].map((value) => (value instanceof ArrayBuffer ? describeValue(value) : value)) });
  console.log(`${name}(${[...args].map(describeValue).join(', ')})`);
}
