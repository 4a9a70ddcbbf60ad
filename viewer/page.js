// The page of `tessivane view`: the object of the header and the arrays beside it, drawn with
// three.js. window.tessivane holds what the page shows (counts, what is chosen, what is marked),
// so that a test can read it as well as a person can see it.
'use strict';

const kNone = 0xffffffff;
const kNoValueColour = [0.5, 0.5, 0.5];
const kRamp = [[0x44, 0x01, 0x54], [0x3b, 0x52, 0x8b], [0x21, 0x91, 0x8c], [0x5e, 0xc9, 0x62], [0xfd, 0xe7, 0x25]];
const kMarkColour = 0xff00ff;
const kNonFiniteColour = [0, 0, 0];  // a weight that is NaN or infinite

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
  const g = header;
  g.positions = array(g.positions, Float32Array);
  const Layers = g.layerBytes === 4 ? Uint32Array : Uint16Array;  // as wide as the layer count needs
  g.pointLayers = array(g.pointLayers, Layers);
  g.polygonStarts = array(g.polygonStarts, Uint32Array);
  g.cornerPoints = array(g.cornerPoints, Uint32Array);
  g.polygonLayers = array(g.polygonLayers, Layers);
  g.polygonTypes = array(g.polygonTypes, Uint8Array);
  for (const tag of g.tags) {
    tag.values = array(tag.values, Uint32Array);
    if (tag.polygons !== undefined) tag.polygons = array(tag.polygons, Uint32Array);  // a type few polygons carry
  }
  for (const map of g.maps) {
    for (const name of ['points', 'corners']) map[name] = array(map[name], Uint32Array);
    for (const name of ['pointValues', 'cornerValues']) map[name] = array(map[name], Float32Array);
  }
  for (const step of g.steps)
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
  return g;
}

// --- the object at each state of a run --------------------------------------------------------------
// State 0 is the object as read, state k the object after step k; the page holds the last state and
// goes back by the values the steps replaced.

function cornersOf(data, polygon, point) {
  const found = [];
  for (let c = data.polygonStarts[polygon]; c < data.polygonStarts[polygon + 1]; ++c)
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

function finitePoint(data, v) {
  return Number.isFinite(data.positions[v * 3]) && Number.isFinite(data.positions[v * 3 + 1]) && Number.isFinite(data.positions[v * 3 + 2]);
}

// The bounding sphere of a geometry's finite positions: three.js's own is NaN, and says so, when
// one is not.
function boundFinite(THREE, geometry) {
  const positions = geometry.getAttribute('position').array, box = new THREE.Box3(), at = new THREE.Vector3();
  for (let i = 0; i + 2 < positions.length; i += 3)
    if (Number.isFinite(positions[i]) && Number.isFinite(positions[i + 1]) && Number.isFinite(positions[i + 2]))
      box.expandByPoint(at.fromArray(positions, i));
  geometry.boundingSphere = box.isEmpty() ? new THREE.Sphere(new THREE.Vector3(), 0) : box.getBoundingSphere(new THREE.Sphere());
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

class View {
  constructor(THREE, data) {
    this.THREE = THREE;
    this.data = data;
    this.states = [];
    this.states[data.steps.length] = finalState(data);
    this.stateIndex = data.steps.length;
    this.layerShown = data.layers.map(() => true);
    this.shown = 'shading';
    this.afterFrame = [];
    THREE.ColorManagement.enabled = false;  // map values are shown as they are, not as sRGB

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
    let edgeLength = 0, edges = 0;
    for (let p = 0; p < polygons; ++p) {
      const first = data.polygonStarts[p], count = data.polygonStarts[p + 1] - first;
      let nx = 0, ny = 0, nz = 0, cx = 0, cy = 0, cz = 0;
      for (let i = 0; i < count; ++i) {
        const a = (first + i) * 3, b = (first + (i + 1) % count) * 3;
        nx += (position[a + 1] - position[b + 1]) * (position[a + 2] + position[b + 2]);  // Newell's normal
        ny += (position[a + 2] - position[b + 2]) * (position[a] + position[b]);
        nz += (position[a] - position[b]) * (position[a + 1] + position[b + 1]);
        cx += position[a]; cy += position[a + 1]; cz += position[a + 2];
        if (count > 1 && edges < 100000) {
          edgeLength += Math.hypot(position[a] - position[b], position[a + 1] - position[b + 1], position[a + 2] - position[b + 2]);
          ++edges;
        }
      }
      const length = Math.hypot(nx, ny, nz) || 1;
      this.faceNormals[p * 3] = nx / length;
      this.faceNormals[p * 3 + 1] = ny / length;
      this.faceNormals[p * 3 + 2] = nz / length;
      this.centres[p * 3] = cx / count;
      this.centres[p * 3 + 1] = cy / count;
      this.centres[p * 3 + 2] = cz / count;
    }
    this.edgeLength = edges ? edgeLength / edges : 1;
    this.geometry = new THREE.BufferGeometry();
    this.geometry.setAttribute('position', new THREE.BufferAttribute(position, 3));
    this.geometry.setAttribute('normal', new THREE.BufferAttribute(new Float32Array(corners * 3), 3));
    this.geometry.setAttribute('color', new THREE.BufferAttribute(new Uint8Array(corners * 4), 4, true));
    const surface = { vertexColors: true, side: THREE.DoubleSide, polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1 };
    this.litMaterial = new THREE.MeshLambertMaterial(surface);
    this.flatMaterial = new THREE.MeshBasicMaterial(surface);
    this.mesh = new THREE.Mesh(this.geometry, this.litMaterial);
    this.edgeGeometry = new THREE.BufferGeometry();
    this.edgeGeometry.setAttribute('position', this.geometry.getAttribute('position'));
    this.edges = new THREE.LineSegments(this.edgeGeometry, new THREE.LineBasicMaterial({ color: 0x15171c }));
    this.scene.add(this.mesh, this.edges);
    this.boneLines = this.lines(0xff9a1f);
    this.upLines = this.lines(0x35d04a);
    this.normalLines = this.lines(0x2ee6e6);
    this.markLines = this.lines(kMarkColour, true);
    this.pointCloud = this.dots(0xffffff, 4);
    this.markDots = this.dots(kMarkColour, 9, true);
    this.pointCloud.visible = false;
    // a coordinate that is not finite gives a bounding sphere of NaN, which would cull the whole
    // mesh: nothing is culled, and such points are left out of the framing
    this.scene.traverse((object) => { object.frustumCulled = false; });
    this.buildIndex();
  }

  lines(colour, onTop) {
    const { THREE } = this;
    const lines = new THREE.LineSegments(new THREE.BufferGeometry(), new THREE.LineBasicMaterial({ color: colour, depthTest: !onTop }));
    if (onTop) lines.renderOrder = 2;
    this.scene.add(lines);
    return lines;
  }

  dots(colour, size, onTop) {
    const { THREE } = this;
    const dots = new THREE.Points(new THREE.BufferGeometry(), new THREE.PointsMaterial({ color: colour, size, sizeAttenuation: false, depthTest: !onTop }));
    if (onTop) dots.renderOrder = 3;
    this.scene.add(dots);
    return dots;
  }

  setPositions(object, values) {
    const geometry = object.geometry;
    geometry.setAttribute('position', new this.THREE.BufferAttribute(new Float32Array(values), 3));
    boundFinite(this.THREE, geometry);
  }

  isBone(p) { return this.data.polygonTypeNames[this.data.polygonTypes[p]] === 'BONE'; }

  // The triangles and edges of the polygons on shown layers; a triangle knows its polygon for hovering.
  buildIndex() {
    const { THREE, data } = this;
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
    for (let p = 0; p < data.counts.polygons; ++p) {
      if (!shown(p)) continue;
      const first = data.polygonStarts[p], count = data.polygonStarts[p + 1] - first;
      for (let i = 2; i < count; ++i) {
        owners[t / 3] = p;
        triangles[t++] = first;
        triangles[t++] = first + i - 1;
        triangles[t++] = first + i;
      }
      if (count === 2) {
        edges[e++] = first;
        edges[e++] = first + 1;
      } else if (count > 2) {
        for (let i = 0; i < count; ++i) {
          edges[e++] = first + i;
          edges[e++] = first + (i + 1) % count;
        }
      }
    }
    this.geometry.setIndex(new THREE.BufferAttribute(triangles, 1));
    boundFinite(THREE, this.geometry);
    this.edgeGeometry.setIndex(new THREE.BufferAttribute(edges, 1));
    this.edgeGeometry.boundingSphere = this.geometry.boundingSphere;
    this.triangleOwners = owners;
    const points = [];
    for (let v = 0; v < data.counts.points; ++v) if (this.layerShown[data.pointLayers[v]]) points.push(v);
    this.shownPoints = Uint32Array.from(points);
    const positions = new Float32Array(points.length * 3);
    this.shownPoints.forEach((v, i) => positions.set(data.positions.subarray(v * 3, v * 3 + 3), i * 3));
    this.setPositions(this.pointCloud, positions);
  }

  state() { return stateAt(this.data, this.states, this.stateIndex); }

  // Colours, normals, bones and marks for what is chosen at the state chosen.
  paint() {
    const { data } = this;
    const state = this.state();
    const colours = this.geometry.getAttribute('color'), normals = this.geometry.getAttribute('normal');
    const corners = data.counts.corners;
    const polygonOf = new Uint32Array(corners);
    for (let p = 0; p < data.counts.polygons; ++p) polygonOf.fill(p, data.polygonStarts[p], data.polygonStarts[p + 1]);
    for (let c = 0; c < corners; ++c)
      for (let j = 0; j < 3; ++j) normals.array[c * 3 + j] = this.faceNormals[polygonOf[c] * 3 + j];
    let colourOf = () => [0.78, 0.78, 0.76], lit = true, transparent = false, legend = null;
    const normalLines = [];
    const [kind, index] = this.shown.split(':');
    if (kind === 'map') {
      const map = data.maps[index], values = state.maps[index], dim = map.dimension;
      if (map.type === 'NORM' && dim === 3) {
        for (let c = 0; c < corners; ++c) {
          const n = cornerValue(data, values, dim, c);
          if (!n) continue;
          normals.array.set(n, c * 3);
          const at = this.cornerSpot(polygonOf[c], c), length = this.edgeLength * 0.3;
          normalLines.push(...at, at[0] + n[0] * length, at[1] + n[1] * length, at[2] + n[2] * length);
        }
        legend = { kind: 'note', text: 'NORM values as lines at each corner and as the shading\u2019s normals' };
      } else if ((map.type === 'RGB ' || map.type === 'RGBA') && dim >= 3) {
        lit = false;
        transparent = map.type === 'RGBA';
        colourOf = (c) => { const v = cornerValue(data, values, dim, c); return v ? [v[0], v[1], v[2], dim > 3 ? v[3] : 1] : kNoValueColour; };
        legend = { kind: 'note', text: transparent ? 'colours with their alpha; grey: no value' : 'colours; grey: no value' };
      } else {
        lit = false;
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
        legend = { kind: 'ramp', low, high, nonFinite };
      }
    } else if (kind === 'tag') {
      lit = false;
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
    colours.needsUpdate = normals.needsUpdate = true;
    this.mesh.material = lit ? this.litMaterial : this.flatMaterial;
    this.mesh.material.transparent = transparent;
    this.mesh.material.needsUpdate = true;
    this.setPositions(this.normalLines, normalLines);
    this.paintBones(state);
    this.paintMarks();
    this.showLegend(legend);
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
    const bones = [], ups = [];
    for (let p = 0; p < data.counts.polygons; ++p) {
      if (!this.isBone(p) || !this.layerShown[data.polygonLayers[p]]) continue;
      const first = data.polygonStarts[p];
      if (data.polygonStarts[p + 1] - first < 2) continue;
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
      spokes.forEach((s, i) => bones.push(...a.toArray(), ...s.toArray(), ...s.toArray(), ...b.toArray(), ...s.toArray(), ...spokes[(i + 1) % 4].toArray()));
      if (given) ups.push(...ring.toArray(), ...ring.clone().addScaledVector(given, length * 0.5).toArray());
    }
    this.setPositions(this.boneLines, bones);
    this.setPositions(this.upLines, ups);
  }

  // What the chosen step changed: outlines of polygons whose tags changed, dots at the points and
  // corners whose map values were set or removed.
  paintMarks() {
    const { data } = this;
    const marked = [], lines = [], dots = [];
    const step = this.stateIndex > 0 ? data.steps[this.stateIndex - 1] : null;
    const position = (v) => Array.from(data.positions.subarray(v * 3, v * 3 + 3));
    for (const change of step ? step.changes : []) {
      const record = { what: change.what, type: change.type, map: change.map ?? '', created: !!change.created, set: [], removed: [] };
      for (let e = 0; e < change.polygons.length; ++e) {
        const polygon = change.polygons[e];
        if (change.what === 'tag') {
          (change.after[e] === kNone ? record.removed : record.set).push({ polygon });
          const first = data.polygonStarts[polygon], count = data.polygonStarts[polygon + 1] - first;
          for (let i = 0; i < count; ++i)
            lines.push(...position(data.cornerPoints[first + i]), ...position(data.cornerPoints[first + (i + 1) % count]));
          continue;
        }
        const point = change.points[e], element = polygon === kNone ? { point } : { point, polygon };
        ((change.present[e] & 2) ? record.set : record.removed).push(element);
        if (polygon === kNone) dots.push(...position(point));
        else for (const c of cornersOf(data, polygon, point)) dots.push(...this.cornerSpot(polygon, c));
      }
      marked.push(record);
    }
    this.setPositions(this.markLines, lines);
    this.setPositions(this.markDots, dots);
    window.tessivane.marked = marked;
  }

  showLegend(legend) {
    const box = document.getElementById('legend');
    box.replaceChildren();
    window.tessivane.legend = legend;
    if (!legend) return;
    if (legend.kind === 'note') {
      box.textContent = legend.text;
    } else if (legend.kind === 'ramp') {
      const ramp = document.createElement('div');
      ramp.className = 'ramp';
      ramp.style.background = `linear-gradient(to right, ${kRamp.map((c) => css(c.map((v) => v / 255))).join(', ')})`;
      ramp.dataset.top = css(rampColour(1));
      const labels = document.createElement('div');
      labels.className = 'ramp-labels';
      labels.innerHTML = `<span>${legend.low}</span><span>${legend.high}</span>`;
      box.append(ramp, labels);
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

  // Frames the points of the shown layers, seen from where the view is turned.
  frameAll() {
    const { data } = this;
    const box = new this.THREE.Box3(), at = new this.THREE.Vector3();
    for (let v = 0; v < data.counts.points; ++v)
      if (this.layerShown[data.pointLayers[v]] && finitePoint(data, v)) box.expandByPoint(at.fromArray(data.positions, v * 3));
    const sphere = box.isEmpty() ? new this.THREE.Sphere(new this.THREE.Vector3(), 1) : box.getBoundingSphere(new this.THREE.Sphere());
    const radius = sphere.radius || 1;
    this.orbit.target.copy(sphere.center);
    this.orbit.distance = radius / Math.sin((this.camera.fov * Math.PI) / 360) * 1.1;
    this.camera.near = radius / 100;
    this.camera.far = radius * 100;
    this.camera.updateProjectionMatrix();
    this.place();
  }

  place() {
    const { orbit, camera } = this;
    const cosPitch = Math.cos(orbit.pitch);
    camera.position.set(Math.sin(orbit.yaw) * cosPitch, Math.sin(orbit.pitch), Math.cos(orbit.yaw) * cosPitch)
      .multiplyScalar(orbit.distance).add(orbit.target);
    camera.lookAt(orbit.target);
    this.render();
  }

  // Drawn once per frame however many changes come before it: a large mesh costs a frame to draw.
  render() {
    if (this.frameQueued) return;
    this.frameQueued = true;
    requestAnimationFrame(() => {
      this.frameQueued = false;
      this.renderer.render(this.scene, this.camera);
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
    this.render();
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
    const pointHit = this.pointCloud.visible ? raycaster.intersectObject(this.pointCloud)[0] : null;
    const polygonHit = raycaster.intersectObject(this.mesh)[0];
    if (pointHit) text = this.describePoint(this.shownPoints[pointHit.index]);
    else if (polygonHit) text = this.describePolygon(this.triangleOwners[polygonHit.faceIndex]);
    box.hidden = !text;
    if (!text) return;
    box.textContent = text;
    box.style.left = `${event.clientX + 14}px`;
    box.style.top = `${event.clientY + 14}px`;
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

  // Where a polygon's centre (or a point, given as { point }) is on the page, in CSS pixels: for
  // tests that read the canvas and hover.
  screenPosition(element) {
    const at = typeof element === 'number' ? new this.THREE.Vector3().fromArray(this.centres, element * 3)
      : new this.THREE.Vector3().fromArray(this.data.positions, element.point * 3);
    at.project(this.camera);
    const rect = this.renderer.domElement.getBoundingClientRect();
    return [rect.left + (at.x + 1) / 2 * rect.width, rect.top + (1 - at.y) / 2 * rect.height];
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

function buildPanel(view) {
  const { data } = view;
  const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;
  document.getElementById('title').textContent = data.file || '(unnamed object)';
  document.getElementById('counts').textContent =
    `${plural(data.counts.layers, 'layer')}, ${plural(data.counts.points, 'point')}, ${plural(data.counts.polygons, 'polygon')}`;

  const layers = document.getElementById('layers');
  data.layers.forEach((layer, i) => {
    const row = document.createElement('li');
    row.innerHTML = '<label><input type="checkbox" checked> </label>';
    row.querySelector('label').append(`${layer.number}${layer.name ? ' "' + layer.name + '"' : ''}: ${plural(layer.points, 'point')}, ${plural(layer.polygons, 'polygon')}`);
    row.querySelector('input').addEventListener('change', (event) => {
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
  toggle('points', [view.pointCloud]);
  toggle('bones', [view.boneLines, view.upLines]);
  document.getElementById('frame').addEventListener('click', () => view.frameAll());

  if (!data.steps.length) return;
  document.getElementById('steps-section').hidden = false;
  const steps = document.getElementById('steps');
  option(steps, 0, 'before the run');
  data.steps.forEach((step, k) => option(steps, k + 1, `after step ${k + 1}: ${step.step}`));
  steps.value = data.steps.length;
  const list = document.getElementById('step-changes');
  const showStep = (repaint) => {
    view.stateIndex = Number(steps.value);
    const step = view.stateIndex > 0 ? data.steps[view.stateIndex - 1] : null;
    list.replaceChildren(...(step ? step.changes : []).map((change) => {
      const row = document.createElement('li');
      row.textContent = changeText(change);
      return row;
    }));
    if (step && !step.changes.length) list.textContent = 'changed nothing';
    window.tessivane.step = view.stateIndex;
    if (!repaint) return;
    view.paint();
    view.render();
  };
  steps.addEventListener('change', () => showStep(true));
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
      shown: view.shown,
      step: view.stateIndex,
      steps: data.steps.map((step) => ({ step: step.step, changes: step.changes.map((c) => ({ what: c.what, type: c.type, map: c.map ?? '', set: c.set, removed: c.removed })) })),
      screenPosition: (p) => view.screenPosition(p),
      // the object at state k (0: as read, k: after step k), for tests that compare states
      stateAt: (k) => stateAt(data, view.states, k),
    });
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
