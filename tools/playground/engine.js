// The playground's worker: it owns the library's module, plays the host by
// laying out bitmap records in the module's memory exactly as a host
// application does (32-bit addresses), calls the exports unchanged and
// draws the gallery's samples. The page talks to it with messages:
//
//   {type: 'sample', name, width, height}
//     → {type: 'sample', name, width, height, rgba}     (RGBA, top row first)
//   {type: 'run', id, name, result, bitmaps, args, output}
//     bitmaps: [{width, height, bytes}] (BGRA bottom row first; bytes null
//              for a bitmap without pixels), each laid out once;
//     args:    [{bitmap: k} | {int: v} | {array: [v…]}] in parameter order;
//     output:  the index of the bitmap whose bytes come back, or -1
//     → {type: 'run', id, value, bytes, callMs}
//   result: truth (low byte), value / zero / one (32 bits), text (a C string).
function zeltEngine(M) {
  'use strict';

  // Records: HostObject at id × 2 (+16: HostBitmap), HostBitmap (+8:
  // PixelStore, null without pixels), PixelStore (+8: header, +12: top row,
  // +16: lowest-addressed pixel), header (+4: width, +8: height). All the
  // memory of one call is freed together.
  class Host {
    constructor() { this.blocks = []; }
    take(bytes) {
      const p = M._malloc(bytes);
      if (p === 0) throw new Error('out of memory');
      this.blocks.push(p);
      M.HEAPU8.fill(0, p, p + bytes);
      return p;
    }
    word(at, value) { M.HEAP32[at >> 2] = value; }
    object(hostBitmap) {
      const object = this.take(20);
      this.word(object + 16, hostBitmap);
      return object >>> 1;  // malloc's addresses are even
    }
    bitmap(width, height, bytes) {
      const block = this.take(width * height * 4 + 16);
      M.HEAPU8.set(bytes, block);
      const header = this.take(40), store = this.take(20), hostBitmap = this.take(12);
      this.word(header, 40);
      this.word(header + 4, width);
      this.word(header + 8, height);
      this.word(store + 8, header);
      this.word(store + 12, height > 0 ? block + (height - 1) * width * 4 : block);
      this.word(store + 16, block);
      this.word(hostBitmap + 8, store);
      return { id: this.object(hostBitmap), block, bytes: width * height * 4 };
    }
    pixelless() { return { id: this.object(this.take(12)), block: 0, bytes: 0 }; }
    array(values) {
      const p = this.take(values.length * 4 + 4);
      M.HEAP32.set(Int32Array.from(values), p >> 2);
      return p;
    }
    free() {
      for (const p of this.blocks) M._free(p);
      this.blocks = [];
    }
  }

  function cString(p) {
    if (p === 0) return '';
    let end = p;
    while (M.HEAPU8[end] !== 0) ++end;
    return new TextDecoder().decode(M.HEAPU8.subarray(p, end));
  }

  // The sample drawn by the module (BGRA top row first) as RGBA.
  function sample(name, width, height) {
    const nameBytes = new TextEncoder().encode(name + '\0');
    const namePtr = M._malloc(nameBytes.length);
    M.HEAPU8.set(nameBytes, namePtr);
    const p = M._zelt_play_sample(namePtr, width, height);
    M._free(namePtr);
    if (p === 0) return null;
    const bgra = M.HEAPU8.subarray(p, p + width * height * 4);
    const rgba = new Uint8ClampedArray(bgra.length);
    for (let i = 0; i < bgra.length; i += 4) {
      rgba[i] = bgra[i + 2];
      rgba[i + 1] = bgra[i + 1];
      rgba[i + 2] = bgra[i];
      rgba[i + 3] = bgra[i + 3];
    }
    M._free(p);
    return rgba;
  }

  function run(req) {
    const host = new Host();
    try {
      const laid = req.bitmaps.map((b) => (b.bytes ? host.bitmap(b.width, b.height, b.bytes)
                                                    : host.pixelless()));
      const args = req.args.map((a) => ('bitmap' in a ? laid[a.bitmap].id
                                        : 'int' in a ? a.int : host.array(a.array)));
      const t0 = performance.now();
      const raw = M['_' + req.name](...args);
      const callMs = performance.now() - t0;
      let value;
      if (req.result === 'truth') value = raw & 0xff;
      else if (req.result === 'text') value = cString(raw >>> 0);
      else value = raw | 0;
      const out = req.output >= 0 ? laid[req.output] : null;
      const bytes = out && out.bytes ? M.HEAPU8.slice(out.block, out.block + out.bytes) : null;
      return { type: 'run', id: req.id, value, bytes, callMs };
    } finally {
      host.free();
    }
  }

  return {
    handle(msg) {
      if (msg.type === 'sample') return { ...msg, rgba: sample(msg.name, msg.width, msg.height) };
      if (msg.type === 'run') return run(msg);
      throw new Error('unknown message ' + msg.type);
    },
  };
}

// In the worker: answer each message once the module has started.
if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  const engine = createZeltModule().then(zeltEngine);
  self.onmessage = async (e) => {
    let reply;
    try {
      reply = (await engine).handle(e.data);
    } catch (err) {
      reply = { type: 'error', id: e.data.id, message: String(err && err.message || err) };
    }
    const transfer = [reply.bytes, reply.rgba].filter((b) => b).map((b) => b.buffer);
    self.postMessage(reply, transfer);
  };
}
