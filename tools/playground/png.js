// A small PNG encoder: 8-bit RGBA, no filter, deflate "stored" blocks (no
// compression), so that saved pixels are exactly the bytes given, including
// semi-transparent ones. Works in the page (window.ZeltPng) and under node
// (require).
(function (root) {
  'use strict';

  const CRC_TABLE = (() => {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c >>> 0;
    }
    return t;
  })();

  function crc32(bytes, start, end) {
    let c = 0xffffffff;
    for (let i = start; i < end; ++i) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  // The zlib stream of `data` in stored blocks of at most 65535 bytes.
  function zlibStored(data) {
    const blocks = Math.max(1, Math.ceil(data.length / 65535));
    const out = new Uint8Array(2 + blocks * 5 + data.length + 4);
    let o = 0;
    out[o++] = 0x78;
    out[o++] = 0x01;
    for (let b = 0; b < blocks; ++b) {
      const start = b * 65535;
      const n = Math.min(65535, data.length - start);
      out[o++] = b === blocks - 1 ? 1 : 0;
      out[o++] = n & 0xff;
      out[o++] = n >>> 8;
      out[o++] = ~n & 0xff;
      out[o++] = (~n >>> 8) & 0xff;
      out.set(data.subarray(start, start + n), o);
      o += n;
    }
    let a = 1, s = 0;
    for (let i = 0; i < data.length; ++i) {
      a = (a + data[i]) % 65521;
      s = (s + a) % 65521;
    }
    const adler = ((s << 16) | a) >>> 0;
    out[o++] = adler >>> 24;
    out[o++] = (adler >>> 16) & 0xff;
    out[o++] = (adler >>> 8) & 0xff;
    out[o++] = adler & 0xff;
    return out;
  }

  // PNG bytes of a width × height image given as RGBA bytes, top row first.
  function encodeRgba(width, height, rgba) {
    const row = width * 4;
    const raw = new Uint8Array((row + 1) * height);
    for (let y = 0; y < height; ++y) raw.set(rgba.subarray(y * row, (y + 1) * row), y * (row + 1) + 1);
    const idat = zlibStored(raw);
    const chunks = [
      ['IHDR', (() => {
        const h = new Uint8Array(13);
        const v = new DataView(h.buffer);
        v.setUint32(0, width);
        v.setUint32(4, height);
        h[8] = 8;  // bits per channel
        h[9] = 6;  // RGBA
        return h;
      })()],
      ['IDAT', idat],
      ['IEND', new Uint8Array(0)],
    ];
    let size = 8;
    for (const [, d] of chunks) size += 12 + d.length;
    const out = new Uint8Array(size);
    out.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 0);
    const view = new DataView(out.buffer);
    let o = 8;
    for (const [type, d] of chunks) {
      view.setUint32(o, d.length);
      for (let i = 0; i < 4; ++i) out[o + 4 + i] = type.charCodeAt(i);
      out.set(d, o + 8);
      view.setUint32(o + 8 + d.length, crc32(out, o + 4, o + 8 + d.length));
      o += 12 + d.length;
    }
    return out;
  }

  const api = { encodeRgba, crc32 };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.ZeltPng = api;
})(typeof self !== 'undefined' ? self : this);
