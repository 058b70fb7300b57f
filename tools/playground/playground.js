// The playground: every export of the library, built to WebAssembly, on a
// picture of the user's. The controls are made from the parameter reference
// (reference.js). The library runs in a worker (engine.js), which plays the
// host: it lays out the bitmap records in the module's memory exactly as a
// host application does, with 32-bit addresses, and calls the exports
// unchanged. A call that runs longer than stopAfterMs (5 s) is stopped with
// its worker, and a new one is started.
(function () {
  'use strict';

  const REF = window.ZELT_REFERENCE;
  const SAMPLES = ['photo', 'gradient', 'checker', 'alpha', 'sprite', 'transparent', 'white',
                   'greymap', 'tiles'];
  // The picture each kind of bitmap starts with; sizes of 0 follow the main picture.
  const ROLE_START = {
    destination: ['image', 0, 0], target: ['image', 0, 0], bitmap: ['image', 0, 0],
    first: ['image', 0, 0], source: ['sample:sprite', 128, 128], sheet: ['sample:tiles', 256, 128],
    grey_map: ['sample:greymap', 0, 0], second: ['sample:gradient', 0, 0],
  };
  const MAX_SIDE = 4096;
  const MAX_ARRAY = 1 << 16;
  let stopAfterMs = 5000;

  const $ = (id) => document.getElementById(id);
  let worker = null;
  let busy = null;         // the call in the worker: {id, e, images, made, output, started, timer}
  let again = false;       // a redraw is due once the call in the worker is done
  let lastId = 0;
  const redrawWaiters = [];  // resolved after the next redraw (redrawNow)
  const state = {
    exp: null,          // the reference entry of the chosen export
    ints: {},           // parameter name → 32-bit integer
    arrays: {},         // parameter name → array of integers
    bitmaps: {},        // parameter name → {choice, width, height}
    image: null,        // the main picture: {label, width, height, rgba}
    output: null,       // the bitmap parameter shown as "after"
    last: null,         // what the last redraw gave
    pending: false,
  };
  const sampleCache = new Map();

  // ---- images: RGBA top row first (canvas) <-> BGRA bottom row first (bitmap) ----

  // Swaps bytes 0 and 2 of every pixel and reverses the order of the rows:
  // RGBA top row first <-> BGRA bottom row first, both ways the same walk.
  // Pixels are read as little-endian 32-bit words (byte 0 lowest).
  function swapAndFlip(width, height, from, to) {
    const src = new Uint32Array(from.buffer, from.byteOffset, width * height);
    const dst = new Uint32Array(to.buffer, to.byteOffset, width * height);
    for (let y = 0; y < height; ++y) {
      let s = y * width, d = (height - 1 - y) * width;
      for (const end = s + width; s < end; ++s, ++d) {
        const v = src[s];
        dst[d] = (v & 0xff00ff00) | ((v & 0xff) << 16) | ((v >>> 16) & 0xff);
      }
    }
    return to;
  }

  // Bitmap bytes (BGRA, bottom row first) of an RGBA image given top row first.
  const toBitmapBytes = (width, height, rgba) =>
    swapAndFlip(width, height, rgba, new Uint8Array(width * height * 4));

  // RGBA top row first of bitmap bytes (BGRA, bottom row first) at a
  // 4-aligned address of the module's memory.
  const fromBitmapBytes = (width, height, bytes) =>
    swapAndFlip(width, height, bytes, new Uint8ClampedArray(width * height * 4));

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    const x = new Uint32Array(a.buffer, a.byteOffset, a.length >> 2);
    const y = new Uint32Array(b.buffer, b.byteOffset, b.length >> 2);
    for (let i = 0; i < x.length; ++i) if (x[i] !== y[i]) return false;
    return true;
  }

  // A gallery sample at a size, drawn by the worker: {label, width, height,
  // rgba}, where rgba stays null until the worker has drawn it (the page
  // then redraws).
  function sample(name, width, height) {
    const key = name + ':' + width + 'x' + height;
    if (sampleCache.has(key)) return sampleCache.get(key);
    const img = { label: 'sample ' + name, name, width, height, rgba: null };
    sampleCache.set(key, img);
    if (sampleCache.size > 24) sampleCache.delete(sampleCache.keys().next().value);
    worker.postMessage({ type: 'sample', name, width, height });
    return img;
  }

  // The browser decodes the file; the canvas gives its straight-alpha bytes.
  async function decodeFile(file) {
    const bitmap = await createImageBitmap(file, { premultiplyAlpha: 'none',
                                                   colorSpaceConversion: 'none' });
    if (bitmap.width > MAX_SIDE || bitmap.height > MAX_SIDE)
      throw new Error('pictures up to ' + MAX_SIDE + ' pixels a side');
    const c = document.createElement('canvas');
    c.width = bitmap.width;
    c.height = bitmap.height;
    const g = c.getContext('2d', { willReadFrequently: true });
    g.drawImage(bitmap, 0, 0);
    const data = g.getImageData(0, 0, c.width, c.height).data;
    return { label: file.name, width: c.width, height: c.height, rgba: new Uint8ClampedArray(data) };
  }

  // ---- the reference: parameters and lengths ----

  // Length expressions of array parameters, e.g. "max(0, kernel_width - 1 +
  // kernel_width % 2) * max(0, kernel_height - 1 + kernel_height % 2)" or
  // "(width(destination) / 32) * (height(destination) / 32) *
  // max(0, layer_record[2])": integers, names of integer parameters,
  // name[k] of an array parameter, width(b) and height(b) of a bitmap
  // parameter, min and max, + - * / % as in C (division truncates) and
  // parentheses. Parsed into a tree of [op, ...operands].
  function parseLength(text) {
    const tokens = String(text).match(/[A-Za-z_]\w*|\d+|[-+*/%(),\[\]]|\S/g) || [];
    let i = 0;
    const peek = () => tokens[i];
    const take = (t) => {
      if (t !== undefined && tokens[i] !== t) throw new Error('length: expected ' + t + ' in ' + text);
      return tokens[i++];
    };
    function atom() {
      const t = take();
      if (t === undefined) throw new Error('length: ' + text);
      if (t === '(') { const v = sum(); take(')'); return v; }
      if (t === '-') return ['neg', atom()];
      if (/^\d+$/.test(t)) return ['num', Number(t)];
      if (!/^[A-Za-z_]/.test(t)) throw new Error('length: ' + text);
      if (peek() === '(') {
        take('(');
        const args = [sum()];
        while (peek() === ',') { take(','); args.push(sum()); }
        take(')');
        return ['call', t, ...args];
      }
      if (peek() === '[') { take('['); const k = sum(); take(']'); return ['index', t, k]; }
      return ['name', t];
    }
    function product() {
      let v = atom();
      while (['*', '/', '%'].includes(peek())) v = [take(), v, atom()];
      return v;
    }
    function sum() {
      let v = product();
      while (peek() === '+' || peek() === '-') v = [take(), v, product()];
      return v;
    }
    const tree = sum();
    if (i !== tokens.length) throw new Error('length: ' + text);
    return tree;
  }

  function evalTree(t) {
    const n = (x) => evalTree(x);
    switch (t[0]) {
      case 'num': return t[1];
      case 'neg': return -n(t[1]);
      case 'name':
        if (!(t[1] in state.ints)) throw new Error('length: unknown ' + t[1]);
        return state.ints[t[1]];
      case 'index': {
        const values = state.arrays[t[1]];
        if (!values) throw new Error('length: unknown ' + t[1]);
        return values[n(t[2])] ?? 0;
      }
      case 'call': {
        const [, f, ...args] = t;
        if (f === 'max') return Math.max(...args.map(n));
        if (f === 'min') return Math.min(...args.map(n));
        if ((f === 'width' || f === 'height') && args[0][0] === 'name' && state.bitmaps[args[0][1]]) {
          const img = inputImage(args[0][1]);
          return img ? img[f] : 0;
        }
        throw new Error('length: unknown ' + f);
      }
      case '+': return n(t[1]) + n(t[2]);
      case '-': return n(t[1]) - n(t[2]);
      case '*': return n(t[1]) * n(t[2]);
      case '/': { const d = n(t[2]); return d === 0 ? 0 : Math.trunc(n(t[1]) / d); }
      case '%': { const d = n(t[2]); return d === 0 ? 0 : n(t[1]) % d; }
    }
    throw new Error('length');
  }

  // The number of integers an array parameter hands over, within 0..MAX_ARRAY.
  function arrayLength(p) {
    let v;
    try {
      v = typeof p.length === 'number' ? p.length : evalTree(parseLength(p.length ?? '0'));
    } catch (e) {
      v = state.arrays[p.name].length;
    }
    return Number.isFinite(v) ? Math.max(0, Math.min(MAX_ARRAY, v)) : 0;
  }

  // A length that is the product of two factors over integer parameters
  // (a kernel) is shown as a grid; its columns are the first factor.
  function gridColumns(p) {
    let t;
    try { t = parseLength(p.length ?? ''); } catch (e) { return 0; }
    if (t[0] !== '*') return 0;
    const plain = (x) => {
      switch (x[0]) {
        case 'num': case 'name': return true;
        case 'neg': return plain(x[1]);
        case 'call': return (x[1] === 'max' || x[1] === 'min') && x.slice(2).every(plain);
        case '+': case '-': case '*': case '/': case '%': return plain(x[1]) && plain(x[2]);
        default: return false;
      }
    };
    if (!plain(t[1]) || !plain(t[2])) return 0;
    try { return Math.max(1, evalTree(t[1])); } catch (e) { return 0; }
  }

  // The values handed over: the ones given, then the starting values again
  // (a longer map repeats them), then zeros.
  function arrayValues(p) {
    const n = arrayLength(p), given = state.arrays[p.name], start = (p.default_values || []).map(toInt32);
    const out = given.slice(0, n);
    while (out.length < n) out.push(start.length ? start[out.length % start.length] : 0);
    return out;
  }

  const toInt32 = (v) => {
    const n = Math.trunc(Number(v));
    return Number.isFinite(n) ? n | 0 : 0;
  };

  // ---- the controls ----

  function el(tag, attrs, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (k === 'class') e.className = v;
      else if (k in e && typeof v !== 'string') e[k] = v;
      else e.setAttribute(k, v);
    }
    for (const c of children) if (c != null) e.append(c);
    return e;
  }

  function bitmapChoices() {
    const list = [['image', 'your picture (' + (state.image ? state.image.label : '…') + ')']];
    for (const s of SAMPLES) list.push(['sample:' + s, 'sample ' + s]);
    list.push(['file', 'another picture of yours…']);
    list.push(['none', 'a bitmap without pixels']);
    return list;
  }

  function bitmapControl(p) {
    const b = state.bitmaps[p.name];
    const select = el('select', { 'data-param': p.name });
    for (const [v, label] of bitmapChoices()) select.append(el('option', { value: v }, label));
    select.value = b.choice;
    const w = el('input', { type: 'number', class: 'size', min: '1', max: String(MAX_SIDE),
                            title: 'width (0: as the main picture)', 'data-size': 'width' });
    const h = el('input', { type: 'number', class: 'size', min: '1', max: String(MAX_SIDE),
                            title: 'height (0: as the main picture)', 'data-size': 'height' });
    w.value = String(b.width);
    h.value = String(b.height);
    const thumb = el('canvas', { class: 'thumb', 'data-thumb': p.name });
    const sizes = el('span', {}, w, ' × ', h);
    // A picture of its own for this bitmap, decoded like the main one.
    const file = el('input', { type: 'file', accept: 'image/png,image/jpeg,image/*', 'data-file': p.name });
    const showSizes = () => {
      sizes.style.display = b.choice.startsWith('sample:') ? '' : 'none';
      file.style.display = b.choice === 'file' ? '' : 'none';
    };
    showSizes();
    file.addEventListener('change', async () => {
      if (!file.files[0]) return;
      try {
        b.file = await decodeFile(file.files[0]);
      } catch (err) {
        b.file = null;
      }
      refreshArrays();
      schedule();
    });
    select.addEventListener('change', () => { b.choice = select.value; showSizes(); refreshArrays(); schedule(); });
    w.addEventListener('input', () => { b.width = toInt32(w.value); refreshArrays(); schedule(); });
    h.addEventListener('input', () => { b.height = toInt32(h.value); refreshArrays(); schedule(); });
    return el('div', { class: 'row' }, select, sizes, file, thumb);
  }

  // An integer: a number field, beside a list of the named choices for a
  // mode or a slider for a range; all of them show the same value.
  function intControl(p) {
    const number = el('input', { type: 'number', step: '1', 'data-param': p.name });
    const widgets = [number];
    const doc = el('div', { class: 'doc' }), outside = el('div', { class: 'outside' });
    if (p.choices && p.choices.length) {
      const select = el('select', { 'data-choice': p.name });
      for (const c of p.choices)
        select.append(el('option', { value: String(c.value), title: c.doc || '' }, c.value + ' ' + c.name));
      widgets.unshift(select);
    } else if (p.min !== undefined && p.max !== undefined && p.max > p.min && p.max - p.min <= 1e6) {
      widgets.unshift(el('input', { type: 'range', min: String(p.min), max: String(p.max), step: '1',
                                    'data-range': p.name }));
    }
    const show = (from) => {
      const x = state.ints[p.name];
      for (const w of widgets) if (w !== from) w.value = String(x);
      const c = (p.choices || []).find((c) => c.value === x);
      doc.textContent = c ? c.doc || '' : '';
      const out = (p.min !== undefined && x < p.min) || (p.max !== undefined && x > p.max);
      outside.textContent = out && p.outside ? 'outside ' + (p.min ?? '') + '..' + (p.max ?? '') + ': ' +
                                               p.outside : '';
    };
    for (const w of widgets) {
      w.addEventListener(w.tagName === 'SELECT' ? 'change' : 'input', () => {
        state.ints[p.name] = toInt32(w.value);
        show(w);
        refreshArrays();
        schedule();
      });
    }
    show(null);
    return [el('div', { class: 'row' }, ...widgets), doc, outside];
  }

  // An array: a grid when its length is a product of two factors (a
  // kernel), else a list of integers.
  function arrayControl(p) {
    const box = el('div', { 'data-array': p.name });
    let shownColumns = 0;
    const render = () => {
      const n = arrayLength(p), columns = gridColumns(p);
      // A grid that changes its width keeps each value in its row and column.
      if (columns && shownColumns && columns !== shownColumns) {
        const old = state.arrays[p.name], moved = [];
        const rows = Math.ceil(n / columns);
        for (let r = 0; r < rows; ++r)
          for (let c = 0; c < columns; ++c)
            moved.push(c < shownColumns ? old[r * shownColumns + c] ?? 0 : 0);
        state.arrays[p.name] = moved;
      }
      shownColumns = columns;
      const values = arrayValues(p);
      state.arrays[p.name] = values.slice();
      box.textContent = '';
      if (columns && n > 0 && n <= 400) {
        const grid = el('div', { class: 'grid' });
        grid.style.gridTemplateColumns = 'repeat(' + Math.min(columns, 20) + ', auto)';
        for (let i = 0; i < n; ++i) {
          const cell = el('input', { type: 'number', step: '1', 'data-index': String(i) });
          cell.value = String(values[i]);
          cell.addEventListener('input', () => { state.arrays[p.name][i] = toInt32(cell.value); schedule(); });
          grid.append(cell);
        }
        box.append(grid);
      } else {
        const text = el('textarea', { rows: '3' });
        text.value = values.join(', ');
        text.addEventListener('input', () => {
          state.arrays[p.name] = text.value.split(/[\s,]+/).filter((s) => s !== '').map(toInt32);
          refreshArrays(p.name);
          schedule();
        });
        box.append(text);
      }
      box.append(el('div', { class: 'doc' }, 'hands over ' + n + ' integer' + (n === 1 ? '' : 's') +
                                             ' (' + p.length + ')'));
    };
    box.render = render;
    render();
    return box;
  }

  // Lengths follow the other parameters: grids redraw, lists keep the text
  // being typed (`typing`) and show the new count.
  function refreshArrays(typing) {
    for (const box of document.querySelectorAll('[data-array]')) {
      if (box.dataset.array !== typing) box.render();
    }
  }

  function buildControls() {
    const params = $('params');
    params.textContent = '';
    for (const p of state.exp.params) {
      const head = el('div', { class: 'row' }, el('span', { class: 'name' }, p.name),
                      p.unit ? el('span', { class: 'unit' }, '(' + p.unit + ')') : null,
                      p.kind === 'bitmap' ? el('span', { class: 'unit' },
                                               p.role + (p.changed ? ', changed by the call' : '')) : null);
      const box = el('div', { class: 'param' }, head);
      if (p.kind === 'bitmap') box.append(bitmapControl(p));
      else if (p.kind === 'int') box.append(...intControl(p));
      else box.append(arrayControl(p));
      if (p.doc) box.append(el('div', { class: 'doc' }, p.doc));
      params.append(box);
    }
    if (!state.exp.params.length) params.append(el('p', { class: 'note' }, 'No parameters.'));
    const output = $('output');
    output.textContent = '';
    const changed = state.exp.params.filter((p) => p.kind === 'bitmap' && p.changed);
    const shown = changed.length ? changed : state.exp.params.filter((p) => p.kind === 'bitmap');
    for (const p of shown) output.append(el('option', { value: p.name }, p.name));
    state.output = shown.length ? (shown.find((p) => p.role === 'destination') || shown[0]).name : null;
    if (state.output) output.value = state.output;
    output.disabled = shown.length < 2;
  }

  function selectExport(name) {
    const e = REF.exports.find((x) => x.name === name);
    if (!e) throw new Error('unknown export ' + name);
    state.exp = e;
    state.ints = {};
    state.arrays = {};
    state.bitmaps = {};
    for (const p of e.params) {
      if (p.kind === 'int') {
        state.ints[p.name] = toInt32(p.default ?? (p.choices && p.choices.length ? p.choices[0].value
                                                                                 : p.min ?? 0));
      } else if (p.kind === 'bitmap') {
        const [choice, width, height] = ROLE_START[p.role] || ROLE_START.bitmap;
        state.bitmaps[p.name] = { choice, width, height };
      }
    }
    for (const p of e.params)
      if (p.kind === 'array' || p.kind === 'record') state.arrays[p.name] = (p.default_values || []).map(toInt32);
    $('export').value = name;
    $('summary').textContent = e.summary || '';
    $('details').textContent = e.details || '';
    $('details-box').style.display = e.details ? '' : 'none';
    buildControls();
    schedule();
  }

  // ---- a redraw: lay out the call, run it, show it ----

  // The picture a bitmap parameter starts from (RGBA top row first), or null
  // for a bitmap without pixels.
  function inputImage(name) {
    const b = state.bitmaps[name];
    if (b.choice === 'none') return null;
    if (b.choice === 'image') return state.image;
    if (b.choice === 'file') return b.file || state.image;  // the main picture until one is chosen
    const side = (v, main) => Math.max(1, Math.min(MAX_SIDE, v > 0 ? v : main));
    return sample(b.choice.slice(7), side(b.width, state.image.width), side(b.height, state.image.height));
  }

  // Sends the call to the worker: each distinct bitmap once (the same
  // picture at the same size for two parameters is the same bitmap).
  function redraw() {
    state.pending = false;
    if (!worker || !state.exp || !state.image) return;
    if (busy) { again = true; return; }
    const e = state.exp;
    const bitmaps = [], images = [], args = [], index = new Map(), made = {};
    for (const p of e.params) {
      if (p.kind === 'bitmap') {
        const img = inputImage(p.name), key = bitmapKey(p.name);
        if (img && !img.rgba) return;  // a sample still being drawn
        let k = key !== null ? index.get(key) : undefined;
        if (k === undefined) {
          k = bitmaps.length;
          if (img && !img.bitmapBytes) img.bitmapBytes = toBitmapBytes(img.width, img.height, img.rgba);
          bitmaps.push(img ? { width: img.width, height: img.height, bytes: img.bitmapBytes }
                           : { width: 0, height: 0, bytes: null });
          images.push(img);
          if (key !== null) index.set(key, k);
        }
        made[p.name] = k;
        args.push({ bitmap: k });
      } else if (p.kind === 'int') {
        args.push({ int: state.ints[p.name] });
      } else {
        args.push({ array: arrayValues(p) });
      }
    }
    const output = state.output ? made[state.output] : -1;
    const id = ++lastId;
    busy = { id, e, images, made, output, started: performance.now(),
             timer: setTimeout(() => stopCall(id), stopAfterMs) };
    worker.postMessage({ type: 'run', id, name: e.name, result: e.result, bitmaps, args, output });
  }

  // The worker's answer to a call: the result and the shown bitmap's bytes.
  function callDone(reply) {
    if (!busy || reply.id !== busy.id) return;
    const { e, images, made, output, started } = busy;
    clearTimeout(busy.timer);
    busy = null;
    const img = output >= 0 ? images[output] : null;
    let before = null, after = null, width = 0, height = 0, changed = false;
    if (img && reply.bytes) {
      ({ width, height } = img);
      before = img.rgba;
      after = fromBitmapBytes(width, height, reply.bytes);
      changed = !sameBytes(reply.bytes, img.bitmapBytes);
    }
    if (e === state.exp) {
      state.last = { value: reply.value, made, images, width, height, before, after, changed,
                     times: { call: reply.callMs, total: 0 } };
      show();
      state.last.times.total = performance.now() - started;
      showTiming();
    }
    finishRedraw();
  }

  function finishRedraw() {
    if (again) {
      again = false;
      schedule();
    } else {
      while (redrawWaiters.length) redrawWaiters.shift()();
    }
  }

  // A call that runs too long (a huge radius, say) is stopped by ending its
  // worker; the next redraw runs in a new one.
  function stopCall(id) {
    if (!busy || busy.id !== id) return;
    busy = null;
    worker.terminate();
    startWorker();
    state.last = null;
    $('result').textContent = 'stopped: the call ran longer than ' + stopAfterMs / 1000 +
                              ' s (the library was started afresh)';
    $('result').className = 'refused';
    again = false;
    finishRedraw();
  }

  function startWorker() {
    const source = '(' + window.zeltWorkerSource.toString() + ')();';
    worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    // Samples the stopped worker had not drawn yet are asked for again.
    for (const img of sampleCache.values())
      if (!img.rgba) worker.postMessage({ type: 'sample', name: img.name, width: img.width, height: img.height });
    worker.onmessage = (ev) => {
      const reply = ev.data;
      if (reply.type === 'sample') {
        const img = sampleCache.get(reply.name + ':' + reply.width + 'x' + reply.height);
        if (img && reply.rgba) { img.rgba = reply.rgba; schedule(); }
      } else if (reply.type === 'run') {
        callDone(reply);
      } else if (reply.type === 'error' && busy && reply.id === busy.id) {
        clearTimeout(busy.timer);
        busy = null;
        $('result').textContent = 'error: ' + reply.message;
        $('result').className = 'refused';
        finishRedraw();
      }
    };
  }

  function putImage(canvas, width, height, rgba) {
    if (canvas.shown === rgba) return;  // drawn already
    canvas.shown = rgba;
    if (!rgba) {
      canvas.width = 1; canvas.height = 1;
      canvas.getContext('2d').clearRect(0, 0, 1, 1);
      return;
    }
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    canvas.getContext('2d').putImageData(new ImageData(rgba, width, height), 0, 0);
  }

  function refusals(e) {
    return e.refusals && e.refusals.length ? ' Refused when ' + e.refusals.join('; or ') + '.'
                                           : ' ' + (e.result_doc || '');
  }

  function resultText(e, last) {
    const v = last.value;
    const none = e.params.filter((p) => p.kind === 'bitmap' && state.bitmaps[p.name].choice === 'none');
    const why = none.length ? ' ' + none.map((p) => p.name).join(', ') + ' has no pixels.' : '';
    switch (e.result) {
      case 'truth':
        if (v) return ['returned 1: carried out' + (last.changed ? '' : ' (no pixel changed)'), false];
        // An export that never refuses gives 0 as a plain answer.
        if (e.refusals && !e.refusals.length) return ['returned 0. ' + (e.result_doc || ''), false];
        return ['refused (returned 0).' + why + refusals(e), true];
      case 'value':
        return ['returned ' + v + '. ' + (e.result_doc || '') + (v === 0 ? why : ''), false];
      case 'text':
        return ['returned the text: ' + v, false];
      default:
        return ['returned ' + v + '. ' + (e.result_doc || '') +
                (last.after && !last.changed ? ' No pixel changed.' + why : ''), false];
    }
  }

  function show() {
    const e = state.exp, last = state.last;
    const [text, refused] = resultText(e, last);
    $('result').textContent = text;
    $('result').className = refused ? 'refused' : '';
    putImage($('before'), last.width, last.height, last.before);
    putImage($('after'), last.width, last.height, $('show-before').checked ? last.before : last.after);
    for (const c of document.querySelectorAll('[data-thumb]')) {
      const img = last.images[last.made[c.dataset.thumb]];
      putImage(c, img ? img.width : 0, img ? img.height : 0, img ? img.rgba : null);
    }
    $('c-call').textContent = cCall(e, last);
    $('cli-call').textContent = cliCall(e);
  }

  function showTiming() {
    const t = state.last.times;
    $('timing').textContent = 'redraw ' + t.total.toFixed(1) + ' ms, of which the export ' +
                              t.call.toFixed(1) + ' ms (' + state.last.width + ' × ' +
                              state.last.height + ')';
  }

  function describe(name) {
    const b = state.bitmaps[name], img = inputImage(name);
    if (!img) return name + ': a bitmap without pixels';
    return name + ': ' + img.width + ' × ' + img.height + ' pixels, ' +
           (b.choice === 'image' ? 'your picture' : img.label);
  }

  function cCall(e, last) {
    const lines = ['// bitmap ids from the host:'];
    for (const p of e.params) if (p.kind === 'bitmap') lines.push('//   ' + describe(p.name));
    const args = [];
    for (const p of e.params) {
      if (p.kind === 'bitmap') args.push(p.name);
      else if (p.kind === 'int') args.push(String(state.ints[p.name]));
      else {
        const values = arrayValues(p), n = values.length;
        lines.push('int32_t ' + p.name + '_data[' + Math.max(n, 1) + '] = {' +
                   (n ? values.join(', ') : '0') + '};');
        args.push('(int32_t)(intptr_t)' + p.name + '_data');
      }
    }
    const call = e.name + '(' + args.join(', ') + ');';
    const kind = { truth: 'uint8_t ok = ', value: 'int32_t value = ', zero: '', one: '',
                   text: 'const char* text = (const char*)(intptr_t)' }[e.result] || '';
    lines.push(kind + call + '  // ' + (e.result === 'text' ? 'text' : String(last.value)));
    return lines.join('\n');
  }

  // The key under which two bitmap parameters are the same bitmap: the
  // same picture at the same size (null without pixels).
  function bitmapKey(name) {
    const img = inputImage(name);
    const b = state.bitmaps[name];
    if (!img) return null;
    return (b.choice === 'file' && b.file ? 'file:' + name : img === state.image ? 'image' : b.choice) +
           ':' + img.width + 'x' + img.height;
  }

  // The PNG file each bitmap parameter is read from by the zeltfx command:
  // named after the first parameter that shares its bitmap ("-" without
  // pixels), since one file named twice is one bitmap there too.
  function inputFiles(e) {
    const files = {}, byKey = new Map();
    for (const p of e.params) {
      if (p.kind !== 'bitmap') continue;
      const key = bitmapKey(p.name);
      if (key === null) { files[p.name] = '-'; continue; }
      if (!byKey.has(key)) byKey.set(key, p.name + '.png');
      files[p.name] = byKey.get(key);
    }
    return files;
  }

  function cliCall(e) {
    const words = ['zeltfx', e.name], files = inputFiles(e);
    for (const p of e.params) {
      if (p.kind === 'bitmap') words.push(files[p.name]);
      else if (p.kind === 'int') words.push(String(state.ints[p.name]));
      else {
        const values = arrayValues(p);
        words.push(values.length ? values.join(',') : '0');
      }
    }
    const changed = e.params.filter((p) => p.kind === 'bitmap' && p.changed && files[p.name] !== '-');
    if (changed.length && state.output && files[state.output] !== '-')
      words.push('-o', (changed[0].name === state.output ? '' : state.output + '=') + 'result.png');
    else if (changed.length)
      words.push('--no-output');
    return words.join(' ');
  }

  function schedule() {
    if (state.pending) return;
    state.pending = true;
    requestAnimationFrame(redraw);
  }

  // ---- saving ----

  function download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    const a = el('a', { href: url, download: name });
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  function resultPng() {
    const last = state.last;
    return last && last.after ? ZeltPng.encodeRgba(last.width, last.height, last.after) : null;
  }

  function inputPng(name) {
    const img = inputImage(name);
    return img ? ZeltPng.encodeRgba(img.width, img.height, img.rgba) : null;
  }

  // ---- start ----

  async function setImage(img) {
    state.image = img;
    $('image-note').textContent = img.label + ', ' + img.width + ' × ' + img.height + ' pixels';
    for (const s of document.querySelectorAll('select[data-param]')) {
      const o = s.querySelector('option[value="image"]');
      if (o) o.textContent = 'your picture (' + img.label + ')';
    }
    if (state.exp) refreshArrays();
    schedule();
  }

  function mainSample() {
    const side = (id) => Math.max(1, Math.min(MAX_SIDE, toInt32($(id).value) || 1));
    return sample($('main-sample').value, side('main-width'), side('main-height'));
  }

  async function loadFile(file) {
    try {
      await setImage(await decodeFile(file));
    } catch (err) {
      $('image-note').textContent = 'could not read ' + file.name + ': ' + err.message;
    }
  }

  async function start() {
    if (!REF || !Array.isArray(REF.exports)) throw new Error('the parameter reference is missing');
    $('version').textContent = REF.library + ' ' + REF.version;
    for (const e of REF.exports) $('export').append(el('option', { value: e.name }, e.ordinal + ' ' + e.name));
    for (const s of SAMPLES) $('main-sample').append(el('option', { value: s }, s));
    startWorker();
    $('status').textContent = 'WebAssembly, scalar rules, in a worker';
    $('export').addEventListener('change', () => selectExport($('export').value));
    $('file').addEventListener('change', () => { if ($('file').files[0]) loadFile($('file').files[0]); });
    for (const id of ['main-sample', 'main-width', 'main-height'])
      $(id).addEventListener('change', () => setImage(mainSample()));
    $('output').addEventListener('change', () => { state.output = $('output').value; schedule(); });
    $('show-before').addEventListener('change', () => { if (state.last) show(); });
    $('save').addEventListener('click', () => {
      const png = resultPng();
      if (png) download('result.png', png);
    });
    $('save-inputs').addEventListener('click', () => {
      const files = inputFiles(state.exp), saved = new Set();
      for (const p of state.exp.params) {
        if (p.kind !== 'bitmap' || files[p.name] === '-' || saved.has(files[p.name])) continue;
        saved.add(files[p.name]);
        download(files[p.name], inputPng(p.name));
      }
    });
    document.addEventListener('dragover', (ev) => { ev.preventDefault(); document.body.classList.add('dragging'); });
    document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
    document.addEventListener('drop', (ev) => {
      ev.preventDefault();
      document.body.classList.remove('dragging');
      const f = ev.dataTransfer.files[0];
      if (f) loadFile(f);
    });
    await setImage(mainSample());
    const first = new URLSearchParams(location.search).get('export') || 'BitmapBlendBLT';
    const drawn = new Promise((resolve) => redrawWaiters.push(resolve));
    selectExport(REF.exports.some((e) => e.name === first) ? first : REF.exports[0].name);
    await drawn;
  }

  // What the tests and the timing script read.
  window.playground = {
    ready: start().catch((err) => {
      $('status').textContent = 'failed: ' + err.message;
      throw err;
    }),
    selectExport,
    // Redraws and resolves once the result is shown.
    redrawNow: () => new Promise((resolve) => {
      redrawWaiters.push(resolve);
      schedule();
    }),
    last: () => state.last,
    resultRgba: () => (state.last && state.last.after ? Array.from(state.last.after) : null),
    inputRgba: (name) => { const img = inputImage(name); return img ? Array.from(img.rgba) : null; },
    inputPng: (name) => { const b = inputPng(name); return b ? Array.from(b) : null; },
    resultPng: () => { const b = resultPng(); return b ? Array.from(b) : null; },
    command: () => $('cli-call').textContent,
    setStopAfter: (ms) => { stopAfterMs = ms; },
  };
})();
