// The page of `tessivane view`: the object of the header and the arrays beside it, drawn with
// three.js. window.tessivane holds what the page shows (counts, what is chosen, what is marked),
// so that a test can read it as well as a person can see it.
'use strict';

const kNone = 0xffffffff;
const kNoValueColour = [0.5, 0.5, 0.5];
const kRamp = [[0x44, 0x01, 0x54], [0x3b, 0x52, 0x8b], [0x21, 0x91, 0x8c], [0x5e, 0xc9, 0x62], [0xfd, 0xe7, 0x25]];
const kNonFiniteColour = [0, 0, 0];  // a weight that is NaN or infinite
// the marks of points and values not finite or out of range, and how many of them the panel lists
const kFaultColour = [1, 0.16, 0.16];
const kFaultsListed = 20;
// what a step set, and what it removed
const kMarkColours = { set: [1, 0, 1], removed: [1, 0.62, 0] };
// the two squares of the UV checker, 8 of each across 0…1 in U and in V
const kCheckerColours = [[0xf0, 0xf0, 0xe8], [0x2a, 0x5c, 0xb8]];
const kCheckerSquares = 8;
const kAxisColours = { X: 0xe8453c, Y: 0x46c046, Z: 0x3c82f0 };
// screen area, in CSS pixels, that each drawn normal line, point, bone or mark has at least
const kPixelsPerElement = { lines: 100, marks: 400 };

// A deterministic shuffle of 0…count-1, so that any first part of it is spread over the whole object.
function shuffled(count) {
  const order = new Uint32Array(count);
  for (let i = 0; i < count; ++i) order[i] = i;
  let seed = 0x9e3779b9;
  for (let i = count - 1; i > 0; --i) {
    seed ^= seed << 13; seed ^= seed >>> 17; seed ^= seed << 5;
    const j = (seed >>> 0) % (i + 1), kept = order[i];
    order[i] = order[j];
    order[j] = kept;
  }
  return order;
}

// three.js travels in the page as the text of its two module files; the second imports the first by
// a relative name, which here becomes the first's blob URL.
async function loadThree() {
  const blobUrl = (text) => URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
  const core = blobUrl(document.getElementById('three-core').textContent);
  const three = document.getElementById('three').textContent.split("'./three.core.js'").join(JSON.stringify(core));
  return import(blobUrl(three));
}

function readData() {
  const header = JSON.parse(document.getElementById('header').textContent);
  const decode = (text) => {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  };
  const array = (number, Type) => {
    const bytes = decode(document.getElementById('b' + number).textContent);
    return new Type(bytes.buffer, bytes.byteOffset, bytes.byteLength / Type.BYTES_PER_ELEMENT);
  };
  // a value for each element: an array, or { all: value } when every element has the same
  const column = (entry, Type, count) => (typeof entry === 'number' ? array(entry, Type) : new Type(count).fill(entry.all));
  const g = header;
  g.positions = array(g.positions, Float32Array);
  const Layers = g.layerBytes === 4 ? Uint32Array : Uint16Array;  // as wide as the layer count needs
  g.pointLayers = column(g.pointLayers, Layers, g.counts.points);
  g.polygonStarts = array(g.polygonStarts, Uint32Array);
  g.cornerPoints = array(g.cornerPoints, Uint32Array);
  g.polygonLayers = column(g.polygonLayers, Layers, g.counts.polygons);
  g.polygonTypes = column(g.polygonTypes, Uint8Array, g.counts.polygons);
  g.cornerIndex = new Map();  // of many-cornered polygons, by polygon: see cornersOf
  for (const tag of g.tags) {
    tag.values = array(tag.values, Uint32Array);
    if (tag.polygons !== undefined) tag.polygons = array(tag.polygons, Uint32Array);  // a type few polygons carry
  }
  for (const map of g.maps) {
    for (const name of ['points', 'corners']) map[name] = array(map[name], Uint32Array);
    for (const name of ['pointValues', 'cornerValues']) map[name] = array(map[name], Float32Array);
  }
  for (const step of g.steps) {
    step.statusText = step.failure ? (step.failure.startsWith('warned') ? 'warned' : 'failed') : 'went through';
    if (step.keptGoing) step.statusText += ', kept going';
    for (const change of step.changes) {
      change.polygons = array(change.polygons, Uint32Array);
      if (change.what === 'tag') {
        change.before = array(change.before, Uint32Array);
        change.after = array(change.after, Uint32Array);
      } else {
        change.points = array(change.points, Uint32Array);
        change.present = array(change.present, Uint8Array);
        change.before = array(change.before, Float32Array);
        change.after = array(change.after, Float32Array);
      }
    }
  }
  return g;
}

// --- the object at each state of a run --------------------------------------------------------------
// State 0 is the object as read, state k the object after step k; the page holds the last state and
// goes back by the values the steps replaced.

// A polygon of more corners than this is searched through an index of its points, made when one of
// its points is first looked up, so that the values a step set at all its corners cost its corners,
// not their square.
const kScannedCorners = 16;

// The corners of a polygon at a point (a point may be at several corners of one polygon).
function cornersOf(data, polygon, point) {
  const first = data.polygonStarts[polygon], end = data.polygonStarts[polygon + 1];
  if (end - first > kScannedCorners) {
    let index = data.cornerIndex.get(polygon);
    if (!index) {
      index = new Map();
      for (let c = first; c < end; ++c) {
        const at = index.get(data.cornerPoints[c]);
        if (at) at.push(c);
        else index.set(data.cornerPoints[c], [c]);
      }
      data.cornerIndex.set(polygon, index);
    }
    return index.get(point) ?? [];
  }
  const found = [];
  for (let c = first; c < end; ++c)
    if (data.cornerPoints[c] === point) found.push(c);
  return found;
}

// A tag type or map is held by element while most elements carry it, and in a Map by element while
// few do, so that what the page holds follows what the file holds.
const heldDense = (held, elements) => held > 0 && held * 2 >= elements;

function tagColumn(tag) {
  if (!tag.polygons) return { dense: true, values: tag.values.slice() };
  const values = new Map();
  tag.polygons.forEach((p, i) => values.set(p, tag.values[i]));
  return { dense: false, values };
}

const tagAt = (column, p) => (column.dense ? column.values[p] : column.values.get(p) ?? kNone);

function setTag(column, p, value) {
  if (column.dense) column.values[p] = value;
  else if (value === kNone) column.values.delete(p);
  else column.values.set(p, value);
}

// The values of a map at points or at corners: `elements` with `dim` values each in `values`.
function mapValues(elements, values, count, dim) {
  const store = heldDense(elements.length, count)
    ? { dense: true, has: new Uint8Array(count), values: new Float32Array(count * dim) }
    : { dense: false, values: new Map() };
  for (let i = 0; i < elements.length; ++i) putValue(store, elements[i], dim, values.subarray(i * dim, i * dim + dim));
  return store;
}

function valueAt(store, e, dim) {
  if (!store.dense) return store.values.get(e) ?? null;
  return store.has[e] ? store.values.subarray(e * dim, e * dim + dim) : null;
}

// Sets an element's values, or removes them when `value` is null.
function putValue(store, e, dim, value) {
  if (!store.dense) {
    if (value) store.values.set(e, Float32Array.from(value));
    else store.values.delete(e);
    return;
  }
  store.has[e] = value ? 1 : 0;
  store.values.set(value ?? new Float32Array(dim), e * dim);
}

function finalState(data) {
  return {
    tags: data.tags.map(tagColumn),
    maps: data.maps.map((map) => ({
      points: mapValues(map.points, map.pointValues, data.counts.points, map.dimension),
      corners: mapValues(map.corners, map.cornerValues, data.counts.corners, map.dimension),
    })),
  };
}

// Puts back what one step changed, last change first.
function undoStep(data, state, step) {
  for (let i = step.changes.length - 1; i >= 0; --i) {
    const change = step.changes[i];
    if (change.what === 'tag') {
      const column = state.tags[data.tags.findIndex((tag) => tag.type === change.type)];
      for (let e = change.polygons.length - 1; e >= 0; --e) setTag(column, change.polygons[e], change.before[e]);
      continue;
    }
    const values = state.maps[change.index], dim = data.maps[change.index].dimension;
    for (let e = change.points.length - 1; e >= 0; --e) {
      const had = (change.present[e] & 1) !== 0, old = change.before.subarray(e * dim, e * dim + dim);
      const polygon = change.polygons[e], point = change.points[e];
      const places = polygon === kNone ? [point] : cornersOf(data, polygon, point);
      const store = polygon === kNone ? values.points : values.corners;
      for (const place of places) putValue(store, place, dim, had ? old : null);
    }
  }
}

function stateAt(data, states, k) {
  if (!states[k]) {
    const state = structuredClone(stateAt(data, states, k + 1));
    undoStep(data, state, data.steps[k]);
    states[k] = state;
  }
  return states[k];
}

// The value a corner shows: its per-polygon value where there is one, its point's value elsewhere.
function cornerValue(data, values, dim, corner) {
  return valueAt(values.corners, corner, dim) ?? valueAt(values.points, data.cornerPoints[corner], dim);
}

function tagText(data, tag, value) {
  if (value === kNone) return null;
  return tag.numeric ? String(value) : data.texts[value];
}

// --- colours --------------------------------------------------------------------------------------

// A point is drawn and framed when its three coordinates are finite and at most kLargestCoordinate
// in magnitude. Past that, the squares of a coordinate and of the difference of two, summed over the
// three axes (up to 12 × 1e36), could pass float32's largest value (3.4e38), and the WebGL drawing
// and the page's arrays compute in float32: a length, a normal or a frame would turn infinite, or,
// one point being framed, all else would be a dot. A point past it, NaN or infinite is left out of
// the drawing and the framing, marked and listed; the polygons at it are drawn without it.
const kLargestCoordinate = 1e18;

// false for NaN as well
const inRange = (x) => Math.abs(x) <= kLargestCoordinate;
const usableAt = (positions, i) => inRange(positions[i]) && inRange(positions[i + 1]) && inRange(positions[i + 2]);

// What keeps a point from being drawn: 'NaN', 'infinite', 'out of range', or null.
function coordinateFault(positions, v) {
  const at = positions.subarray(v * 3, v * 3 + 3);
  if (at.some(Number.isNaN)) return 'NaN';
  if (at.some((x) => !Number.isFinite(x))) return 'infinite';
  return usableAt(positions, v * 3) ? null : 'out of range';
}

// The bounding sphere of a geometry's usable positions: three.js's own is NaN, and says so, when one
// is not finite, and takes in the whole of float32 for one out of range.
function boundUsable(THREE, geometry) {
  const positions = geometry.getAttribute('position').array, box = new THREE.Box3(), at = new THREE.Vector3();
  for (let i = 0; i + 2 < positions.length; i += 3)
    if (usableAt(positions, i)) box.expandByPoint(at.fromArray(positions, i));
  geometry.boundingSphere = box.isEmpty() ? new THREE.Sphere(new THREE.Vector3(), 0) : box.getBoundingSphere(new THREE.Sphere());
}

// A number as the panel writes it: six digits at most.
const shortNumber = (x) => String(Number(x.toPrecision(6)));

// The map values of a state that are NaN or infinite in any of their components, as a flat list of
// [map, element] pairs, where element is a point v or a corner c as -1 - c.
function valueFaults(data, state) {
  const faults = [];
  const finite = (values) => values.every(Number.isFinite);
  data.maps.forEach((map, i) => {
    const dim = map.dimension;
    for (const [store, toElement] of [[state.maps[i].points, (v) => v], [state.maps[i].corners, (c) => -1 - c]]) {
      if (!store.dense) {
        for (const [e, values] of store.values) if (!finite(values)) faults.push(i, toElement(e));
        continue;
      }
      // a pass over the raw values, which a large map makes many
      const values = store.values;
      for (let e = 0; e < store.has.length; ++e) {
        if (!store.has[e]) continue;
        for (let j = e * dim; j < e * dim + dim; ++j)
          if (!Number.isFinite(values[j])) {
            faults.push(i, toElement(e));
            break;
          }
      }
    }
  });
  return faults;
}

function rampColour(t) {
  const x = Math.min(1, Math.max(0, t)) * (kRamp.length - 1), i = Math.min(kRamp.length - 2, Math.floor(x));
  const f = x - i;
  return kRamp[i].map((v, j) => (v + (kRamp[i + 1][j] - v) * f) / 255);
}

function paletteColour(i) {
  const hue = (i * 137.508) % 360, s = 0.65, l = 0.55;
  const k = (n) => (n + hue / 30) % 12, a = s * Math.min(l, 1 - l);
  return [0, 8, 4].map((n) => l - a * Math.max(-1, Math.min(k(n) - 3, 9 - k(n), 1)));
}

const css = (rgb) => `rgb(${rgb.map((v) => Math.round(v * 255)).join(', ')})`;

// --- the view -------------------------------------------------------------------------------------

// A layer of many small things (normal lines, points, bones, marks) drawn at a readable density: of
// its elements, taken in a shuffled order, as many are drawn as the object's area on screen holds
// one per `pixels` square pixels, so that zooming in draws more of them and, close enough, all.
// write(e, spacing, put) puts the vertices of element e; spacing is how far apart the drawn
// elements are, in the object's units, for sizes that follow it. colourOf(e), when given, colours
// the element's vertices.
class Thinned {
  constructor(view, object, pixels) {
    Object.assign(this, { view, object, pixels, count: 0, drawn: 0, order: new Uint32Array(0) });
  }

  set(count, write, colourOf = null) {
    Object.assign(this, { count, write, colourOf, built: -1 });
    this.order = this.view.order(count);
    this.fit();
  }

  // Draws as many as the view now holds; a zoom that changes that by less than a third keeps them.
  fit() {
    const wanted = Math.min(this.count, Math.max(1, Math.ceil(this.view.screenArea() / this.pixels)));
    const near = this.built > 0 && wanted < this.count && this.built < this.count && Math.abs(Math.log(wanted / this.built)) < 0.3;
    if (wanted === this.built || near) return;
    this.built = wanted;
    const spacing = Math.sqrt(this.view.area / Math.max(1, wanted));
    let positions = new Float32Array(Math.max(6, wanted * 6)), colours = this.colourOf ? new Uint8Array(positions.length) : null;
    let size = 0;
    const put = (x, y, z) => {
      if (size + 3 > positions.length) {
        const grown = new Float32Array(positions.length * 2);
        grown.set(positions);
        positions = grown;
        if (colours) { const more = new Uint8Array(grown.length); more.set(colours); colours = more; }
      }
      positions[size++] = x; positions[size++] = y; positions[size++] = z;
    };
    for (let i = 0; i < wanted; ++i) {
      const start = size, e = this.order[i];
      this.write(e, spacing, put);
      if (!colours) continue;
      const rgb = this.colourOf(e);
      for (let at = start; at < size; at += 3)
        for (let j = 0; j < 3; ++j) colours[at + j] = Math.round(rgb[j] * 255);
    }
    this.drawn = this.count ? wanted : 0;
    const geometry = this.object.geometry;
    geometry.setAttribute('position', new this.view.THREE.BufferAttribute(positions.subarray(0, size), 3));
    if (colours) geometry.setAttribute('color', new this.view.THREE.BufferAttribute(colours.subarray(0, size), 3, true));
    boundUsable(this.view.THREE, geometry);
  }

  // The element drawn at a vertex of the layer, for layers of one vertex per element.
  elementAt(vertex) { return this.order[vertex]; }
}

class View {
  constructor(THREE, data) {
    this.THREE = THREE;
    this.data = data;
    this.states = [];
    this.states[data.steps.length] = finalState(data);
    this.stateIndex = data.steps.length;
    this.before = false;  // showing the state before the chosen step, with its marks
    this.layerShown = data.layers.map(() => true);
    this.shown = 'shading';
    this.afterFrame = [];
    this.orders = new Map();
    THREE.ColorManagement.enabled = false;  // map values are shown as they are, not as sRGB
    this.usable = new Uint8Array(data.counts.points);
    this.pointFaults = [];
    for (let v = 0; v < data.counts.points; ++v) {
      this.usable[v] = usableAt(data.positions, v * 3) ? 1 : 0;
      if (!this.usable[v]) this.pointFaults.push(v);
    }
    this.valueFaults = new WeakMap();  // by state

    const host = document.getElementById('view');
    this.renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
    this.renderer.outputColorSpace = THREE.LinearSRGBColorSpace;
    this.renderer.setPixelRatio(window.devicePixelRatio);
    this.renderer.setClearColor(0x20232a);
    host.appendChild(this.renderer.domElement);
    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera(40, 1, 0.01, 1000);
    this.scene.add(this.camera);
    this.scene.add(new THREE.AmbientLight(0xffffff, 1.2));
    const headlight = new THREE.DirectionalLight(0xffffff, 2.2);
    headlight.position.set(0.3, 0.5, 1);
    this.camera.add(headlight);

    this.buildSurface();
    this.buildAxes();
    this.orbit = { target: new THREE.Vector3(), distance: 1, yaw: 0.6, pitch: 0.45 };
    this.frameAll();
    this.listenToPointer();
    new ResizeObserver(() => this.resize()).observe(host);
    this.resize();
  }

  // Every corner is a vertex of its own, so that colours and normals can differ per polygon.
  buildSurface() {
    const { THREE, data } = this;
    const corners = data.counts.corners, polygons = data.counts.polygons;
    const position = new Float32Array(corners * 3);
    for (let c = 0; c < corners; ++c)
      for (let j = 0, v = data.cornerPoints[c] * 3; j < 3; ++j) position[c * 3 + j] = data.positions[v + j];
    this.faceNormals = new Float32Array(polygons * 3);
    this.centres = new Float32Array(polygons * 3);
    this.polygonOf = new Uint32Array(corners);
    let edgeLength = 0, edges = 0, area = 0;
    for (let p = 0; p < polygons; ++p) {
      const first = data.polygonStarts[p], count = data.polygonStarts[p + 1] - first;
      this.polygonOf.fill(p, first, first + count);
      // of its usable corners alone, as it is drawn: the polygon they make in their order
      let nx = 0, ny = 0, nz = 0, cx = 0, cy = 0, cz = 0, used = 0, last = -1;
      for (let c = first + count - 1; c >= first && last < 0; --c) if (this.usable[data.cornerPoints[c]]) last = c;
      for (let i = 0; i < count; ++i) {
        const corner = first + i;
        if (!this.usable[data.cornerPoints[corner]]) continue;
        const a = last * 3, b = corner * 3;
        nx += (position[a + 1] - position[b + 1]) * (position[a + 2] + position[b + 2]);  // Newell's normal
        ny += (position[a + 2] - position[b + 2]) * (position[a] + position[b]);
        nz += (position[a] - position[b]) * (position[a + 1] + position[b + 1]);
        cx += position[b]; cy += position[b + 1]; cz += position[b + 2];
        ++used;
        // an edge of the polygon's own, between neighbouring corners
        if (count > 1 && edges < 100000 && (corner === first ? first + count - 1 : corner - 1) === last) {
          edgeLength += Math.hypot(position[a] - position[b], position[a + 1] - position[b + 1], position[a + 2] - position[b + 2]);
          ++edges;
        }
        last = corner;
      }
      const length = Math.hypot(nx, ny, nz) || 1;
      area += length / 2;  // Newell's normal is twice the polygon's area long
      this.faceNormals[p * 3] = nx / length;
      this.faceNormals[p * 3 + 1] = ny / length;
      this.faceNormals[p * 3 + 2] = nz / length;
      this.centres[p * 3] = cx / used;
      this.centres[p * 3 + 1] = cy / used;
      this.centres[p * 3 + 2] = cz / used;
    }
    this.edgeLength = edges ? edgeLength / edges : 1;
    // the area the thinned layers spread over: the surface's, or the object's extent where it has none
    const box = new THREE.Box3();
    for (let v = 0; v < data.counts.points; ++v) if (this.usable[v]) box.expandByPoint(new THREE.Vector3().fromArray(data.positions, v * 3));
    const radius = box.isEmpty() ? 1 : box.getBoundingSphere(new THREE.Sphere()).radius || 1;
    this.area = Math.max(area, radius * radius * 0.01);
    this.geometry = new THREE.BufferGeometry();
    this.geometry.setAttribute('position', new THREE.BufferAttribute(position, 3));
    this.geometry.setAttribute('normal', new THREE.BufferAttribute(new Float32Array(corners * 3), 3));
    this.geometry.setAttribute('color', new THREE.BufferAttribute(new Uint8Array(corners * 4), 4, true));
    this.geometry.setAttribute('uv', new THREE.BufferAttribute(new Float32Array(corners * 2), 2));
    const surface = { vertexColors: true, side: THREE.DoubleSide, polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1 };
    this.litMaterial = new THREE.MeshLambertMaterial(surface);
    this.flatMaterial = new THREE.MeshBasicMaterial(surface);
    this.checkerMaterial = new THREE.MeshBasicMaterial({ ...surface, map: this.checkerTexture() });
    this.mesh = new THREE.Mesh(this.geometry, this.litMaterial);
    this.edgeGeometry = new THREE.BufferGeometry();
    this.edgeGeometry.setAttribute('position', this.geometry.getAttribute('position'));
    this.edges = new THREE.LineSegments(this.edgeGeometry, new THREE.LineBasicMaterial({ color: 0x15171c }));
    this.scene.add(this.mesh, this.edges);
    const { lines, marks } = kPixelsPerElement;
    this.boneLayer = new Thinned(this, this.lines({ color: 0xff9a1f }), lines);
    this.upLayer = new Thinned(this, this.lines({ color: 0x35d04a }), lines);
    this.normalLayer = new Thinned(this, this.lines({ color: 0x2ee6e6 }), lines);
    this.markLineLayer = new Thinned(this, this.lines({ vertexColors: true }, true), marks);
    this.pointLayer = new Thinned(this, this.dots({ color: 0xffffff, size: 4 }), lines);
    this.markDotLayer = new Thinned(this, this.dots({ vertexColors: true, size: 4 }, true), marks);
    this.faultLayer = new Thinned(this, this.dots({ color: new THREE.Color(...kFaultColour), size: 8 }, true), marks);
    this.pointLayer.object.visible = false;
    this.marks = [this.markLineLayer.object, this.markDotLayer.object];
    // a coordinate that is not finite gives a bounding sphere of NaN, which would cull the whole
    // mesh: nothing is culled, and such points are left out of the drawing and the framing
    this.scene.traverse((object) => { object.frustumCulled = false; });
    this.buildIndex();
  }

  // A checker of two colours, kCheckerSquares of each across 0…1, that a UV map lays on the mesh.
  checkerTexture() {
    const { THREE } = this, side = kCheckerSquares, texels = new Uint8Array(side * side * 4);
    for (let y = 0; y < side; ++y)
      for (let x = 0; x < side; ++x) texels.set([...kCheckerColours[(x + y) % 2], 255], (y * side + x) * 4);
    const texture = new THREE.DataTexture(texels, side, side);
    texture.magFilter = texture.minFilter = THREE.NearestFilter;
    texture.wrapS = texture.wrapT = THREE.RepeatWrapping;
    texture.needsUpdate = true;
    return texture;
  }

  lines(material, onTop) {
    const { THREE } = this;
    const lines = new THREE.LineSegments(new THREE.BufferGeometry(), new THREE.LineBasicMaterial({ ...material, depthTest: !onTop }));
    if (onTop) lines.renderOrder = 2;
    this.scene.add(lines);
    return lines;
  }

  dots(material, onTop) {
    const { THREE } = this;
    const dots = new THREE.Points(new THREE.BufferGeometry(), new THREE.PointsMaterial({ ...material, sizeAttenuation: false, depthTest: !onTop }));
    if (onTop) dots.renderOrder = 3;
    this.scene.add(dots);
    return dots;
  }

  // A shuffle of count elements, kept for the next layer of as many.
  order(count) {
    if (!this.orders.has(count)) this.orders.set(count, shuffled(count));
    return this.orders.get(count);
  }

  // The object's area as it shows on screen now, in square CSS pixels, were it seen face on.
  screenArea() {
    if (!this.orbit) return 0;
    const height = this.renderer.domElement.clientHeight || 1;
    const perUnit = height / (2 * this.orbit.distance * Math.tan((this.camera.fov * Math.PI) / 360));
    return this.area * perUnit * perUnit;
  }

  // The small layers' density follows the zoom.
  fitLayers() {
    for (const layer of [this.boneLayer, this.upLayer, this.normalLayer, this.markLineLayer, this.pointLayer, this.markDotLayer, this.faultLayer]) layer.fit();
  }

  // X, Y and Z as arrows in the bottom left corner, turned as the view is, with their letters.
  buildAxes() {
    const { THREE } = this;
    this.axisScene = new THREE.Scene();
    this.axisCamera = new THREE.OrthographicCamera(-1.35, 1.35, 1.35, -1.35, 0.1, 10);
    this.axisLabels = {};
    const box = document.getElementById('axes');
    for (const [name, direction] of [['X', [1, 0, 0]], ['Y', [0, 1, 0]], ['Z', [0, 0, 1]]]) {
      this.axisScene.add(new THREE.ArrowHelper(new THREE.Vector3(...direction), new THREE.Vector3(), 1, kAxisColours[name], 0.32, 0.2));
      const label = document.createElement('span');
      label.textContent = name;
      label.style.color = `#${kAxisColours[name].toString(16).padStart(6, '0')}`;
      box.append(label);
      this.axisLabels[name] = { label, direction: new THREE.Vector3(...direction) };
    }
  }

  // Where an axis's origin and arrow head are on the page, in CSS pixels, and its letter.
  axisPlaces() {
    const size = document.getElementById('axes').clientWidth, rect = this.renderer.domElement.getBoundingClientRect();
    const onPage = (at) => {
      const ndc = at.clone().project(this.axisCamera);
      return [rect.left + (ndc.x + 1) / 2 * size, rect.bottom - size + (1 - ndc.y) / 2 * size];
    };
    const places = {};
    for (const [name, { direction }] of Object.entries(this.axisLabels))
      places[name] = { origin: onPage(new this.THREE.Vector3()), head: onPage(direction.clone().multiplyScalar(0.84)), tip: onPage(direction.clone().multiplyScalar(1.18)) };
    return places;
  }

  placeAxes() {
    this.axisCamera.position.set(0, 0, 3).applyQuaternion(this.camera.quaternion);
    this.axisCamera.quaternion.copy(this.camera.quaternion);
    this.axisCamera.updateMatrixWorld();
    const rect = this.renderer.domElement.getBoundingClientRect();
    for (const [name, place] of Object.entries(this.axisPlaces())) {
      const label = this.axisLabels[name].label;
      label.style.left = `${place.tip[0] - rect.left - 5}px`;
      label.style.top = `${place.tip[1] - (rect.bottom - document.getElementById('axes').clientHeight) - 8}px`;
    }
  }

  isBone(p) { return this.data.polygonTypeNames[this.data.polygonTypes[p]] === 'BONE'; }

  // The triangles and edges of the polygons on shown layers, of their usable corners: each polygon a
  // fan over those corners alone, and its edges less those at a corner that is not usable. A triangle
  // knows its polygon for hovering.
  buildIndex() {
    const { THREE, data, usable } = this;
    let triangleCount = 0, edgeCount = 0;
    const shown = (p) => this.layerShown[data.polygonLayers[p]] && !this.isBone(p);
    for (let p = 0; p < data.counts.polygons; ++p) {
      if (!shown(p)) continue;
      const count = data.polygonStarts[p + 1] - data.polygonStarts[p];
      triangleCount += Math.max(0, count - 2);
      edgeCount += count === 2 ? 1 : count > 2 ? count : 0;
    }
    const triangles = new Uint32Array(triangleCount * 3), edges = new Uint32Array(edgeCount * 2);
    const owners = new Uint32Array(triangleCount);
    let t = 0, e = 0;
    const at = (c) => usable[data.cornerPoints[c]];
    for (let p = 0; p < data.counts.polygons; ++p) {
      if (!shown(p)) continue;
      const first = data.polygonStarts[p], count = data.polygonStarts[p + 1] - first;
      let anchor = -1, previous = -1;
      for (let c = first; c < first + count; ++c) {
        if (!at(c)) continue;
        if (anchor < 0) {
          anchor = c;
          continue;
        }
        if (previous >= 0) {
          owners[t / 3] = p;
          triangles[t++] = anchor;
          triangles[t++] = previous;
          triangles[t++] = c;
        }
        previous = c;
      }
      const edgeEnds = count === 2 ? 1 : count > 2 ? count : 0;
      for (let i = 0; i < edgeEnds; ++i) {
        const a = first + i, b = first + (i + 1) % count;
        if (!at(a) || !at(b)) continue;
        edges[e++] = a;
        edges[e++] = b;
      }
    }
    this.geometry.setIndex(new THREE.BufferAttribute(triangles.subarray(0, t), 1));
    boundUsable(THREE, this.geometry);
    this.edgeGeometry.setIndex(new THREE.BufferAttribute(edges.subarray(0, e), 1));
    this.edgeGeometry.boundingSphere = this.geometry.boundingSphere;
    this.triangleOwners = owners;
    const points = [];
    for (let v = 0; v < data.counts.points; ++v) if (this.layerShown[data.pointLayers[v]] && usable[v]) points.push(v);
    this.shownPoints = Uint32Array.from(points);
    this.pointLayer.set(points.length, (i, spacing, put) => put(...data.positions.subarray(points[i] * 3, points[i] * 3 + 3)));
  }

  // The state drawn: after the chosen step, or before it.
  shownState() { return this.before && this.stateIndex > 0 ? this.stateIndex - 1 : this.stateIndex; }

  state() { return stateAt(this.data, this.states, this.shownState()); }

  // What the page shows of step k (from 1) when it is chosen, and first of the last step: the layers
  // it changed alone shown, what it changed chosen in "show", and the view framed on the elements it
  // changed. A step that changed nothing leaves the view as it is.
  focusOn(k) {
    const { data } = this;
    const step = data.steps[k - 1];
    if (!step) return;
    const layers = new Set(), points = [];
    const take = (point) => { layers.add(data.pointLayers[point]); points.push(point); };
    // a polygon is taken once however many of its corners changed
    const taken = new Uint8Array(data.counts.polygons);
    for (const change of step.changes)
      for (let e = 0; e < change.polygons.length; ++e) {
        const polygon = change.polygons[e];
        if (polygon === kNone) take(change.points[e]);
        else if (!taken[polygon]) {
          taken[polygon] = 1;
          for (let c = data.polygonStarts[polygon]; c < data.polygonStarts[polygon + 1]; ++c) take(data.cornerPoints[c]);
        }
      }
    if (!points.length) return;
    this.layerShown = data.layers.map((layer, i) => layers.has(i));
    // a map the run erased is no longer there to show
    const first = step.changes.find((change) => change.polygons.length);
    const index = first.what === 'tag' ? data.tags.findIndex((tag) => tag.type === first.type) : first.index;
    if (index >= 0 && index < (first.what === 'tag' ? data.tags : data.maps).length) this.shown = `${first.what}:${index}`;
    this.buildIndex();
    this.frame(points, 1.3);
  }

  // Colours, normals, bones and marks for what is chosen at the state chosen.
  paint() {
    const { data, polygonOf } = this;
    const state = this.state();
    const colours = this.geometry.getAttribute('color'), normals = this.geometry.getAttribute('normal');
    const uvs = this.geometry.getAttribute('uv');
    const corners = data.counts.corners;
    for (let c = 0; c < corners; ++c)
      for (let j = 0; j < 3; ++j) normals.array[c * 3 + j] = this.faceNormals[polygonOf[c] * 3 + j];
    let colourOf = () => [0.78, 0.78, 0.76], material = this.litMaterial, transparent = false, legend = null;
    let normalCorners = new Uint32Array(0), uvMap = null;
    const [kind, index] = this.shown.split(':');
    if (kind === 'map') {
      const map = data.maps[index], values = state.maps[index], dim = map.dimension;
      if (map.type === 'NORM' && dim === 3) {
        normalCorners = new Uint32Array(corners);
        let count = 0;
        for (let c = 0; c < corners; ++c) {
          const n = cornerValue(data, values, dim, c);
          if (!n) continue;
          normals.array.set(n, c * 3);
          if (this.layerShown[data.polygonLayers[polygonOf[c]]] && this.usable[data.cornerPoints[c]]) normalCorners[count++] = c;
        }
        normalCorners = normalCorners.subarray(0, count);
        legend = { kind: 'note', text: 'NORM values as lines at corners (as many as stay readable; zoom in for all) and as the shading\u2019s normals' };
      } else if ((map.type === 'RGB ' || map.type === 'RGBA') && dim >= 3) {
        material = this.flatMaterial;
        transparent = map.type === 'RGBA';
        colourOf = (c) => { const v = cornerValue(data, values, dim, c); return v ? [v[0], v[1], v[2], dim > 3 ? v[3] : 1] : kNoValueColour; };
        legend = { kind: 'note', text: transparent ? 'colours with their alpha; grey: no value' : 'colours; grey: no value' };
      } else if (map.type === 'TXUV' && dim === 2) {
        material = this.checkerMaterial;
        uvMap = { values, dim };
        colourOf = (c) => {
          const v = cornerValue(data, values, dim, c);
          if (v) uvs.array.set(v, c * 2);
          return v ? [1, 1, 1] : kNoValueColour;
        };
        legend = { kind: 'uv' };
      } else {
        material = this.flatMaterial;
        let low = 0, high = 1;
        // the ramp spans the finite values; NaN and the infinities take a colour of their own
        let nonFinite = 0;
        for (let c = 0; c < corners; ++c) {
          const v = cornerValue(data, values, dim, c);
          if (v && Number.isFinite(v[0])) { low = Math.min(low, v[0]); high = Math.max(high, v[0]); } else if (v) ++nonFinite;
        }
        colourOf = (c) => {
          const v = cornerValue(data, values, dim, c);
          return !v ? kNoValueColour : Number.isFinite(v[0]) ? rampColour((v[0] - low) / (high - low || 1)) : kNonFiniteColour;
        };
        legend = { kind: 'ramp', low, high, nonFinite, what: dim === 1 ? `${map.type.trim()} "${map.name}"` : `value 1 of ${dim} of ${map.type.trim()} "${map.name}"` };
      }
    } else if (kind === 'tag') {
      material = this.flatMaterial;
      const tag = data.tags[index], column = state.tags[index];
      const numbers = new Map();
      for (let p = 0; p < data.counts.polygons; ++p) {
        const v = tagAt(column, p);
        if (v !== kNone && !numbers.has(v)) numbers.set(v, numbers.size);
      }
      colourOf = (c) => { const v = tagAt(column, polygonOf[c]); return v === kNone ? kNoValueColour : paletteColour(numbers.get(v)); };
      legend = { kind: 'values', entries: [...numbers].map(([value, i]) => [tagText(data, tag, value), paletteColour(i)]) };
    }
    for (let c = 0; c < corners; ++c) {
      const rgb = colourOf(c);
      colours.array[c * 4] = Math.round(rgb[0] * 255);
      colours.array[c * 4 + 1] = Math.round(rgb[1] * 255);
      colours.array[c * 4 + 2] = Math.round(rgb[2] * 255);
      colours.array[c * 4 + 3] = Math.round((rgb.length > 3 ? rgb[3] : 1) * 255);
    }
    colours.needsUpdate = normals.needsUpdate = uvs.needsUpdate = true;
    this.mesh.material = material;
    this.mesh.material.transparent = transparent;
    this.mesh.material.needsUpdate = true;
    const normalValues = kind === 'map' ? state.maps[index] : null;
    this.normalLayer.set(normalCorners.length, (e, spacing, put) => {
      const c = normalCorners[e], n = cornerValue(data, normalValues, 3, c), at = this.cornerSpot(polygonOf[c], c);
      const length = spacing * 0.6;
      put(...at);
      put(at[0] + n[0] * length, at[1] + n[1] * length, at[2] + n[2] * length);
    });
    this.paintBones(state);
    this.paintMarks();
    this.paintFaults(state);
    this.showLegend(legend);
    this.drawUvLayout(uvMap);
  }

  // A corner's place drawn a little inside its polygon, so that the corners of neighbours part.
  cornerSpot(p, c) {
    const v = this.geometry.getAttribute('position').array;
    return [0, 1, 2].map((j) => v[c * 3 + j] + (this.centres[p * 3 + j] - v[c * 3 + j]) * 0.15);
  }

  // A skelegon as a bone from its first point to its second, with its bone-up vector from BNUP.
  paintBones(state) {
    const { THREE, data } = this;
    const upColumn = data.tags.findIndex((tag) => tag.type === 'BNUP');
    const bones = [];
    for (let p = 0; p < data.counts.polygons; ++p) {
      if (!this.isBone(p) || !this.layerShown[data.polygonLayers[p]]) continue;
      const first = data.polygonStarts[p];
      if (data.polygonStarts[p + 1] - first < 2) continue;
      if (!this.usable[data.cornerPoints[first]] || !this.usable[data.cornerPoints[first + 1]]) continue;
      const a = new THREE.Vector3().fromArray(data.positions, data.cornerPoints[first] * 3);
      const b = new THREE.Vector3().fromArray(data.positions, data.cornerPoints[first + 1] * 3);
      const axis = b.clone().sub(a), length = axis.length();
      if (length === 0) continue;
      axis.normalize();
      const text = upColumn < 0 ? null : tagText(data, data.tags[upColumn], tagAt(state.tags[upColumn], p));
      const given = text ? new THREE.Vector3(...text.trim().split(/\s+/).map(Number)) : null;
      let up = given && given.lengthSq() > 0 ? given.clone() : new THREE.Vector3(0, 1, 0);
      if (Math.abs(up.clone().normalize().dot(axis)) > 0.99) up = new THREE.Vector3(1, 0, 0);
      const side = new THREE.Vector3().crossVectors(axis, up).normalize();
      const across = new THREE.Vector3().crossVectors(side, axis).normalize();
      const ring = a.clone().addScaledVector(axis, length * 0.15);
      const spokes = [across, side, across.clone().negate(), side.clone().negate()].map((d) => ring.clone().addScaledVector(d, length * 0.08));
      bones.push({ polygon: p, a, b, ring, spokes, up: given ? ring.clone().addScaledVector(given, length * 0.5) : null });
    }
    this.bones = bones;
    this.boneLayer.set(bones.length, (i, spacing, put) => {
      const { a, b, spokes } = bones[i];
      spokes.forEach((s, k) => [a, s, s, b, s, spokes[(k + 1) % 4]].forEach((at) => put(at.x, at.y, at.z)));
    });
    const ups = bones.filter((bone) => bone.up);
    this.upLayer.set(ups.length, (i, spacing, put) => { put(...ups[i].ring.toArray()); put(...ups[i].up.toArray()); });
  }

  // What the chosen step changed: outlines of polygons whose tags changed, dots at the points and
  // corners whose map values were set or removed, in the colour of set or of removed.
  paintMarks() {
    const { data } = this;
    // the marked polygons, and the marked corners (c) and points (as -1 - v), with whether each was removed
    const marked = [], outlined = [], outlineRemoved = [], dotted = [], dotRemoved = [];
    const step = this.stateIndex > 0 ? data.steps[this.stateIndex - 1] : null;
    for (const change of step ? step.changes : []) {
      const record = { what: change.what, type: change.type, map: change.map ?? '', created: !!change.created, set: [], removed: [] };
      for (let e = 0; e < change.polygons.length; ++e) {
        const polygon = change.polygons[e];
        if (change.what === 'tag') {
          const removed = change.after[e] === kNone;
          (removed ? record.removed : record.set).push({ polygon });
          outlined.push(polygon);
          outlineRemoved.push(removed);
          continue;
        }
        const point = change.points[e], element = polygon === kNone ? { point } : { point, polygon };
        const removed = (change.present[e] & 2) === 0;
        (removed ? record.removed : record.set).push(element);
        for (const place of polygon === kNone ? [-1 - point] : cornersOf(data, polygon, point)) {
          dotted.push(place);
          dotRemoved.push(removed);
        }
      }
      marked.push(record);
    }
    const colour = (removed) => (removed ? kMarkColours.removed : kMarkColours.set);
    const position = (v) => data.positions.subarray(v * 3, v * 3 + 3);
    // a point that is not drawn has no place to mark: the outlines pass it by
    const usable = this.usable;
    this.markLineLayer.set(outlined.length, (i, spacing, put) => {
      const polygon = outlined[i], first = data.polygonStarts[polygon], count = data.polygonStarts[polygon + 1] - first;
      for (let k = 0; k < count; ++k) {
        const a = data.cornerPoints[first + k], b = data.cornerPoints[first + (k + 1) % count];
        if (usable[a] && usable[b]) { put(...position(a)); put(...position(b)); }
      }
    }, (i) => colour(outlineRemoved[i]));
    this.markDotLayer.set(dotted.length, (i, spacing, put) => {
      const place = dotted[i], point = place < 0 ? -1 - place : data.cornerPoints[place];
      if (usable[point]) put(...(place < 0 ? position(point) : this.cornerSpot(this.polygonOf[place], place)));
    }, (i) => colour(dotRemoved[i]));
    window.tessivane.marked = marked;
  }

  // Points that are not drawn and map values that are not finite, at the state shown: marked in the
  // view and listed in the panel. A point not drawn is marked at the centre of each polygon at it (a
  // point of no polygon has no place), a value at its point or its corner; marks on hidden layers
  // and at points not drawn are left out.
  paintFaults(state) {
    const { data } = this;
    if (!this.valueFaults.has(state)) this.valueFaults.set(state, valueFaults(data, state));
    const values = this.valueFaults.get(state), places = [];
    let polygonCorners = this.faultPolygons;
    if (!polygonCorners) {
      // the first corner of each polygon at a point not drawn, once per polygon and point
      polygonCorners = this.faultPolygons = [];
      for (let c = 0; c < data.counts.corners; ++c)
        if (!this.usable[data.cornerPoints[c]] && cornersOf(data, this.polygonOf[c], data.cornerPoints[c])[0] === c) polygonCorners.push(c);
    }
    for (const c of polygonCorners) {
      const p = this.polygonOf[c];
      if (this.layerShown[data.polygonLayers[p]] && inRange(this.centres[p * 3])) places.push(Array.from(this.centres.subarray(p * 3, p * 3 + 3)));
    }
    for (let i = 1; i < values.length; i += 2) {
      const e = values[i], point = e >= 0 ? e : data.cornerPoints[-1 - e];
      const layer = e >= 0 ? data.pointLayers[e] : data.polygonLayers[this.polygonOf[-1 - e]];
      if (!this.usable[point] || !this.layerShown[layer]) continue;
      places.push(e >= 0 ? Array.from(data.positions.subarray(e * 3, e * 3 + 3)) : this.cornerSpot(this.polygonOf[-1 - e], -1 - e));
    }
    this.faultLayer.set(places.length, (i, spacing, put) => put(...places[i]));

    const total = this.pointFaults.length + values.length / 2, list = document.getElementById('faults');
    document.getElementById('faults-section').hidden = total === 0;
    list.replaceChildren();
    if (!total) return;
    const rows = [];
    const layerOf = (i) => data.layers[i].number;
    for (const v of this.pointFaults.slice(0, kFaultsListed)) {
      const at = Array.from(data.positions.subarray(v * 3, v * 3 + 3), shortNumber).join(', ');
      rows.push(`point ${v} (layer ${layerOf(data.pointLayers[v])}) at (${at}): ${coordinateFault(data.positions, v)}`);
    }
    for (let i = 0; i < values.length && rows.length < kFaultsListed; i += 2) {
      const e = values[i + 1], fault = this.valueFault(values[i], e), held = state.maps[values[i]];
      const value = e >= 0 ? valueAt(held.points, e, data.maps[values[i]].dimension) : valueAt(held.corners, -1 - e, data.maps[values[i]].dimension);
      const where = fault.polygon === undefined ? `point ${fault.point} (layer ${layerOf(data.pointLayers[fault.point])})`
        : `polygon ${fault.polygon} corner ${fault.corner} (point ${fault.point}, layer ${layerOf(data.polygonLayers[fault.polygon])})`;
      rows.push(`${where}: ${fault.map} ${Array.from(value, shortNumber).join(' ')}`);
    }
    if (total > rows.length) rows.push(`and ${total - rows.length} more`);
    document.getElementById('faults-count').textContent = String(total);
    list.replaceChildren(...rows.map((text) => {
      const row = document.createElement('li');
      row.textContent = text;
      return row;
    }));
  }

  // A map value of valueFaults: its map's name, its point and, for a per-polygon value, its polygon
  // and the corner's place in it.
  valueFault(map, e) {
    const { data } = this, name = `${data.maps[map].type.trim()} "${data.maps[map].name}"`;
    if (e >= 0) return { map: name, point: e };
    const c = -1 - e, p = this.polygonOf[c];
    return { map: name, point: data.cornerPoints[c], polygon: p, corner: c - data.polygonStarts[p] };
  }

  // The points not drawn and the map values not finite at the state painted, for tests: points as
  // { point, layer, fault }, values as valueFault gives them, and the panel's rows.
  faults() {
    const { data } = this, found = this.valueFaults.get(this.state()), values = [];
    const points = this.pointFaults.map((v) => ({ point: v, layer: data.layers[data.pointLayers[v]].number, fault: coordinateFault(data.positions, v) }));
    for (let i = 0; i < found.length; i += 2) values.push(this.valueFault(found[i], found[i + 1]));
    return { points, values, listed: Array.from(document.querySelectorAll('#faults li'), (row) => row.textContent) };
  }

  showLegend(legend) {
    const box = document.getElementById('legend');
    box.replaceChildren();
    window.tessivane.legend = legend;
    if (!legend) return;
    if (legend.kind === 'note') {
      box.textContent = legend.text;
    } else if (legend.kind === 'uv') {
      box.textContent = `UVs through a checker of ${kCheckerSquares} \u00d7 ${kCheckerSquares} squares over 0\u20261; grey: no value. The layout:`;
    } else if (legend.kind === 'ramp') {
      const what = document.createElement('div');
      what.textContent = legend.what;
      const ramp = document.createElement('div');
      ramp.className = 'ramp';
      ramp.style.background = `linear-gradient(to right, ${kRamp.map((c) => css(c.map((v) => v / 255))).join(', ')})`;
      ramp.dataset.top = css(rampColour(1));
      const labels = document.createElement('div');
      labels.className = 'ramp-labels';
      labels.innerHTML = `<span>${legend.low}</span><span>${legend.high}</span>`;
      box.append(what, ramp, labels);
      if (legend.nonFinite) {
        const note = document.createElement('div');
        note.className = 'non-finite';
        note.textContent = `black: ${legend.nonFinite} not finite (NaN or infinite)`;
        box.append(note);
      }
    } else {
      for (const [text, rgb] of [...legend.entries, ['(none)', kNoValueColour]]) {
        const row = document.createElement('div');
        const swatch = document.createElement('span');
        swatch.className = 'swatch';
        swatch.style.background = css(rgb);
        row.append(swatch, text);
        box.append(row);
      }
    }
  }

  // The UV layout, flat: the checker of 0…1 and the edges of the shown polygons where the map has
  // values at all their corners; a large mesh shows an even share of its polygons.
  drawUvLayout(uvMap) {
    const canvas = document.getElementById('uv-layout');
    canvas.hidden = !uvMap;
    if (!uvMap) return;
    const { data } = this, size = canvas.width, context = canvas.getContext('2d');
    const square = size / kCheckerSquares;
    for (let y = 0; y < kCheckerSquares; ++y)
      for (let x = 0; x < kCheckerSquares; ++x) {
        // V grows upwards, as on the mesh's texture
        context.fillStyle = css(kCheckerColours[(x + y) % 2].map((v) => v / 255));
        context.fillRect(x * square, size - (y + 1) * square, square, square);
      }
    context.strokeStyle = '#d11';
    context.lineWidth = 1;
    context.beginPath();
    const step = Math.max(1, Math.ceil(data.counts.polygons / 100000));
    for (let p = 0; p < data.counts.polygons; p += step) {
      if (!this.layerShown[data.polygonLayers[p]] || this.isBone(p)) continue;
      const first = data.polygonStarts[p], count = data.polygonStarts[p + 1] - first;
      const corners = [];
      for (let c = first; c < first + count; ++c) corners.push(cornerValue(data, uvMap.values, uvMap.dim, c));
      if (count < 2 || corners.some((v) => !v)) continue;
      corners.forEach((v, i) => (i ? context.lineTo : context.moveTo).call(context, v[0] * size, (1 - v[1]) * size));
      context.closePath();
    }
    context.stroke();
  }

  // Frames the points of the shown layers, seen from where the view is turned.
  frameAll() {
    const points = [];
    for (let v = 0; v < this.data.counts.points; ++v) if (this.layerShown[this.data.pointLayers[v]]) points.push(v);
    this.frame(points);
  }

  // Frames the points, with room around them by `margin`.
  frame(points, margin = 1.1) {
    const { data } = this;
    const box = new this.THREE.Box3(), at = new this.THREE.Vector3();
    for (const v of points) if (this.usable[v]) box.expandByPoint(at.fromArray(data.positions, v * 3));
    const sphere = box.isEmpty() ? new this.THREE.Sphere(new this.THREE.Vector3(), 1) : box.getBoundingSphere(new this.THREE.Sphere());
    const radius = sphere.radius || this.edgeLength || 1;
    this.orbit.target.copy(sphere.center);
    this.orbit.distance = radius / Math.sin((this.camera.fov * Math.PI) / 360) * margin;
    this.camera.near = radius / 100;
    this.camera.far = radius * 100 + Math.sqrt(this.area) * 10;
    this.camera.updateProjectionMatrix();
    this.place();
  }

  place() {
    const { orbit, camera } = this;
    const cosPitch = Math.cos(orbit.pitch);
    camera.position.set(Math.sin(orbit.yaw) * cosPitch, Math.sin(orbit.pitch), Math.cos(orbit.yaw) * cosPitch)
      .multiplyScalar(orbit.distance).add(orbit.target);
    camera.lookAt(orbit.target);
    camera.updateMatrixWorld();
    this.placeAxes();
    this.fitLayers();
    this.render();
  }

  // Drawn once per frame however many changes come before it: a large mesh costs a frame to draw.
  render() {
    if (this.frameQueued) return;
    this.frameQueued = true;
    requestAnimationFrame(() => {
      this.frameQueued = false;
      const { renderer } = this, size = document.getElementById('axes').clientWidth;
      renderer.render(this.scene, this.camera);
      // the axes over the view's corner, in a viewport of their own
      const width = renderer.domElement.clientWidth, height = renderer.domElement.clientHeight;
      renderer.autoClear = false;
      renderer.clearDepth();
      renderer.setViewport(0, 0, size, size);
      renderer.render(this.axisScene, this.axisCamera);
      renderer.setViewport(0, 0, width, height);
      renderer.autoClear = true;
      for (const done of this.afterFrame.splice(0)) done();
    });
  }

  // Resolves once the page shows the state of now.
  drawn() {
    this.render();
    return new Promise((resolve) => this.afterFrame.push(resolve));
  }

  resize() {
    const host = document.getElementById('view');
    this.renderer.setSize(host.clientWidth, host.clientHeight);
    this.camera.aspect = host.clientWidth / Math.max(1, host.clientHeight);
    this.camera.updateProjectionMatrix();
    this.place();
  }

  // Left drag orbits, right drag (or shift) pans, the wheel zooms; hovering tells what is under the pointer.
  listenToPointer() {
    const canvas = this.renderer.domElement;
    let last = null;
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    canvas.addEventListener('pointerdown', (event) => { last = event; canvas.setPointerCapture(event.pointerId); });
    canvas.addEventListener('pointerup', () => { last = null; });
    canvas.addEventListener('pointermove', (event) => {
      if (!last) return this.hoverSoon(event);
      const dx = event.clientX - last.clientX, dy = event.clientY - last.clientY;
      last = event;
      if (event.buttons === 2 || event.shiftKey) {
        const scale = this.orbit.distance / canvas.clientHeight;
        const right = new this.THREE.Vector3().setFromMatrixColumn(this.camera.matrix, 0);
        const up = new this.THREE.Vector3().setFromMatrixColumn(this.camera.matrix, 1);
        this.orbit.target.addScaledVector(right, -dx * scale).addScaledVector(up, dy * scale);
      } else {
        this.orbit.yaw -= dx * 0.01;
        this.orbit.pitch = Math.max(-1.55, Math.min(1.55, this.orbit.pitch + dy * 0.01));
      }
      this.place();
    });
    canvas.addEventListener('wheel', (event) => {
      event.preventDefault();
      this.orbit.distance *= Math.exp(event.deltaY * 0.001);
      this.place();
    }, { passive: false });
  }

  hoverSoon(event) {
    this.pending = event;
    if (this.hoverQueued) return;
    this.hoverQueued = true;
    requestAnimationFrame(() => { this.hoverQueued = false; this.hover(this.pending); });
  }

  hover(event) {
    const { THREE } = this;
    const canvas = this.renderer.domElement, rect = canvas.getBoundingClientRect();
    const pointer = new THREE.Vector2(((event.clientX - rect.left) / rect.width) * 2 - 1, -((event.clientY - rect.top) / rect.height) * 2 + 1);
    const raycaster = new THREE.Raycaster();
    raycaster.params.Points.threshold = this.edgeLength * 0.1;
    raycaster.setFromCamera(pointer, this.camera);
    const box = document.getElementById('hover');
    let text = null;
    const points = this.pointLayer.object;
    const pointHit = points.visible ? raycaster.intersectObject(points)[0] : null;
    const polygonHit = raycaster.intersectObject(this.mesh)[0];
    if (pointHit) text = this.describePoint(this.shownPoints[this.pointLayer.elementAt(pointHit.index)]);
    else if (polygonHit) text = this.describePolygon(this.triangleOwners[polygonHit.faceIndex]);
    box.hidden = !text;
    if (!text) return;
    box.textContent = text;
    // beside the pointer, on whichever side keeps it inside the window
    const gap = 14, width = box.offsetWidth, height = box.offsetHeight;
    const left = event.clientX + gap + width <= window.innerWidth ? event.clientX + gap : event.clientX - gap - width;
    const top = event.clientY + gap + height <= window.innerHeight ? event.clientY + gap : event.clientY - gap - height;
    box.style.left = `${Math.max(0, Math.min(left, window.innerWidth - width))}px`;
    box.style.top = `${Math.max(0, Math.min(top, window.innerHeight - height))}px`;
  }

  describePoint(v) {
    const { data } = this, state = this.state();
    const lines = [`point ${v}`, `layer ${data.layers[data.pointLayers[v]].number}`];
    data.maps.forEach((map, i) => {
      const value = valueAt(state.maps[i].points, v, map.dimension);
      if (value) lines.push(`${map.type} "${map.name}": ${Array.from(value, (x) => +x.toFixed(4)).join(' ')}`);
    });
    return lines.join('\n');
  }

  describePolygon(p) {
    const { data } = this, state = this.state();
    const first = data.polygonStarts[p], count = data.polygonStarts[p + 1] - first;
    const lines = [`polygon ${p} (${data.polygonTypeNames[data.polygonTypes[p]]}, ${count} corners)`, `layer ${data.layers[data.polygonLayers[p]].number}`];
    data.tags.forEach((tag, i) => {
      const text = tagText(data, tag, tagAt(state.tags[i], p));
      if (text !== null) lines.push(`${tag.type} "${text}"`);
    });
    data.maps.forEach((map, i) => {
      const values = [];
      for (let c = first; c < first + count; ++c) {
        const value = cornerValue(data, state.maps[i], map.dimension, c);
        values.push(value ? Array.from(value, (x) => +x.toFixed(4)).join(' ') : '-');
      }
      if (values.some((v) => v !== '-')) lines.push(`${map.type} "${map.name}": ${values.join(' | ')}`);
    });
    return lines.join('\n');
  }

  // Where a polygon's centre (or a point, given as { point }, or a place, given as [x, y, z]) is on
  // the page, in CSS pixels: for tests that read the canvas and hover.
  screenPosition(element) {
    const at = typeof element === 'number' ? new this.THREE.Vector3().fromArray(this.centres, element * 3)
      : Array.isArray(element) ? new this.THREE.Vector3(...element)
        : new this.THREE.Vector3().fromArray(this.data.positions, element.point * 3);
    at.project(this.camera);
    const rect = this.renderer.domElement.getBoundingClientRect();
    return [rect.left + (at.x + 1) / 2 * rect.width, rect.top + (1 - at.y) / 2 * rect.height];
  }

  // How many of each thinned layer's elements are drawn, of how many.
  drawing() {
    const counts = (layer) => ({ drawn: layer.drawn, of: layer.count });
    return { normals: counts(this.normalLayer), points: counts(this.pointLayer), bones: counts(this.boneLayer),
      marks: counts(this.markDotLayer), outlines: counts(this.markLineLayer), faults: counts(this.faultLayer) };
  }
}

// --- the panel ------------------------------------------------------------------------------------

function option(select, value, text) {
  const element = document.createElement('option');
  element.value = value;
  element.textContent = text;
  select.append(element);
}

function changeText(change) {
  const what = change.what === 'tag' ? `tag ${change.type}` : `map ${change.type} "${change.map}"`;
  const parts = [change.created ? 'created' : '', change.set ? `${change.set} set` : '', change.removed ? `${change.removed} removed` : ''].filter(Boolean);
  return `${what}: ${parts.join(', ') || 'nothing'}`;
}

const messageText = (message) => `${message.kind}: ${[message.line1, message.line2].filter((line) => line !== null).join(' \u2014 ')}`;

function buildPanel(view) {
  const { data } = view;
  const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;
  document.getElementById('title').textContent = data.file || '(unnamed object)';
  document.getElementById('counts').textContent =
    `${plural(data.counts.layers, 'layer')}, ${plural(data.counts.points, 'point')}, ${plural(data.counts.polygons, 'polygon')}`;

  const layers = document.getElementById('layers'), layerBoxes = [];
  data.layers.forEach((layer, i) => {
    const row = document.createElement('li');
    row.innerHTML = '<label><input type="checkbox"> </label>';
    row.querySelector('label').append(`${layer.number}${layer.name ? ' "' + layer.name + '"' : ''}: ${plural(layer.points, 'point')}, ${plural(layer.polygons, 'polygon')}`);
    const box = row.querySelector('input');
    layerBoxes.push(box);
    box.addEventListener('change', (event) => {
      view.layerShown[i] = event.target.checked;
      view.buildIndex();
      view.paint();
      view.render();
    });
    layers.append(row);
  });

  const shown = document.getElementById('shown');
  option(shown, 'shading', 'shading');
  data.maps.forEach((map, i) => option(shown, `map:${i}`, `${map.type.trim()} "${map.name}" (map)`));
  data.tags.forEach((tag, i) => option(shown, `tag:${i}`, `${tag.type} (tags)`));
  // the layers and the choice of "show" as the view has them
  const showChoices = () => {
    layerBoxes.forEach((box, i) => { box.checked = view.layerShown[i]; });
    shown.value = view.shown;
    window.tessivane.shown = view.shown;
  };
  showChoices();
  shown.addEventListener('change', () => { view.shown = shown.value; window.tessivane.shown = shown.value; view.paint(); view.render(); });

  const toggle = (id, objects) => {
    const box = document.getElementById(id);
    const apply = () => { for (const object of objects) object.visible = box.checked; view.render(); };
    box.addEventListener('change', apply);
    apply();
  };
  // the edges of a large mesh are a grey fog at its scale, and most of the drawing's cost
  if (data.counts.polygons > 100000) document.getElementById('edges').checked = false;
  toggle('edges', [view.edges]);
  toggle('points', [view.pointLayer.object]);
  toggle('bones', [view.boneLayer.object, view.upLayer.object]);
  toggle('marks', view.marks);
  toggle('fault-marks', [view.faultLayer.object]);
  document.getElementById('frame').addEventListener('click', () => view.frameAll());
  const markLegend = document.getElementById('marks-legend');
  for (const name of ['set', 'removed']) {
    const row = document.createElement('div'), swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = css(kMarkColours[name]);
    row.append(swatch, `${name} by the step`);
    markLegend.append(row);
  }
  markLegend.append('polygons whose tags changed are outlined, corners and points whose map values changed dotted');

  if (!data.steps.length) {
    document.getElementById('marks-row').hidden = true;
    return;
  }
  document.getElementById('steps-section').hidden = false;
  const steps = document.getElementById('steps');
  option(steps, 0, 'before the run');
  data.steps.forEach((step, k) => option(steps, k + 1, `after step ${k + 1}: ${step.step}${step.failure ? ` (${step.statusText})` : ''}`));
  steps.value = data.steps.length;
  const list = document.getElementById('step-changes'), outcome = document.getElementById('step-outcome');
  const showing = document.getElementById('showing');
  const showStep = (repaint, focus) => {
    view.stateIndex = Number(steps.value);
    if (focus) {
      view.focusOn(view.stateIndex);
      showChoices();
    }
    const step = view.stateIndex > 0 ? data.steps[view.stateIndex - 1] : null;
    list.replaceChildren(...(step ? step.changes : []).map((change) => {
      const row = document.createElement('li');
      row.textContent = changeText(change);
      return row;
    }));
    if (step && !step.changes.length) list.textContent = 'changed nothing';
    outcome.replaceChildren();
    outcome.className = step ? `outcome ${step.failure ? 'failed' : 'ok'}` : 'outcome';
    if (step) {
      const status = document.createElement('div');
      status.className = 'status';
      status.textContent = `${step.statusText}${step.failure ? ': ' + step.failure : ''} (result ${step.result})`;
      const messages = document.createElement('ul');
      messages.className = 'messages';
      messages.replaceChildren(...step.messages.map((message) => {
        const row = document.createElement('li');
        row.textContent = messageText(message);
        return row;
      }));
      outcome.append(status, messages);
    }
    showing.textContent = view.stateIndex === 0 ? '' : view.before
      ? `showing: before step ${view.stateIndex}, its marks on (b: after)` : `showing: after step ${view.stateIndex} (b: before it)`;
    window.tessivane.step = view.stateIndex;
    window.tessivane.shownState = view.shownState();
    if (!repaint) return;
    view.paint();
    view.render();
  };
  steps.addEventListener('change', () => { view.before = false; showStep(true, true); });
  // the arrows walk the run; b shows the chosen step's before and after in turn
  document.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
      const next = Math.max(0, Math.min(data.steps.length, Number(steps.value) + (event.key === 'ArrowLeft' ? -1 : 1)));
      if (next === Number(steps.value)) return;
      steps.value = next;
      view.before = false;
      event.preventDefault();
      showStep(true, true);
    } else if (event.key === 'b' && view.stateIndex > 0) {
      view.before = !view.before;
      event.preventDefault();
      showStep(true, false);
    }
  });
  showStep(false);  // the page paints itself once it is set up
}

(async () => {
  window.tessivane = { ready: false, timings: {} };
  // how long each stage of opening took, in milliseconds: what a large object costs, and where
  const timed = (name, work) => {
    const start = performance.now();
    const result = work();
    window.tessivane.timings[name] = Math.round(performance.now() - start);
    return result;
  };
  try {
    window.tessivane.timings.start = Math.round(performance.now());
    const THREE = await loadThree();
    window.tessivane.timings.three = Math.round(performance.now());
    const data = timed('decode', readData);
    const view = timed('mesh', () => new View(THREE, data));
    Object.assign(window.tessivane, {
      counts: data.counts,
      data,
      step: view.stateIndex,
      shownState: view.shownState(),
      steps: data.steps.map((step) => ({ step: step.step, status: step.statusText, changes: step.changes.map((c) => ({ what: c.what, type: c.type, map: c.map ?? '', set: c.set, removed: c.removed })) })),
      screenPosition: (p) => view.screenPosition(p),
      // the object at state k (0: as read, k: after step k), for tests that compare states
      stateAt: (k) => stateAt(data, view.states, k),
      drawing: () => view.drawing(),
      // where the drawn dots of the marks are on the page
      markDots: () => {
        const at = view.markDotLayer.object.geometry.getAttribute('position');
        return at ? Array.from({ length: at.count }, (_, i) => view.screenPosition([at.getX(i), at.getY(i), at.getZ(i)])) : [];
      },
      axes: () => view.axisPlaces(),
      faults: () => view.faults(),
      // where the drawn marks of points and values not finite or out of range are on the page
      faultDots: () => {
        const at = view.faultLayer.object.geometry.getAttribute('position');
        return at ? Array.from({ length: at.count }, (_, i) => view.screenPosition([at.getX(i), at.getY(i), at.getZ(i)])) : [];
      },
      // the bone-up vectors drawn, each as its skelegon and the ends of its line
      upVectors: () => view.bones.filter((bone) => bone.up).map((bone) => ({ polygon: bone.polygon, from: bone.ring.toArray(), to: bone.up.toArray() })),
    });
    timed('open', () => view.focusOn(data.steps.length));
    timed('panel', () => buildPanel(view));
    timed('paint', () => view.paint());
    const drawing = performance.now();
    await view.drawn();
    window.tessivane.timings.draw = Math.round(performance.now() - drawing);
    window.tessivane.drawn = () => view.drawn();
    window.tessivane.ready = true;
  } catch (error) {
    document.getElementById('counts').textContent = `cannot show the object: ${error}`;
    console.error(error);
  }
})();
