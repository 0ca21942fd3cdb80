// A static server for the built site on 127.0.0.1, for the tests and for trying the page:
//   node web/test/serveur.js build-web/site [PORT]
// Every answer says its length, so that the page's bars can follow a download, and is sent
// gzipped to a browser that accepts it (the lexicon: 29 MB, 8 MB so).
// The tests may make a path fail: serveur.pannes.set('/lexique/lexique.bin', 404 or 'coupure'), or
// answer late: { retard: ms }.
'use strict';
const http = require('http'), fs = require('fs'), path = require('path'), zlib = require('zlib');

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.json': 'application/json' };

function servir(racine, port = 0) {
  racine = path.resolve(racine);
  const compresses = new Map();  // path -> { date, octets }: compressed once per version of the file
  const pannes = new Map();
  const serveur = http.createServer((req, res) => {
    let chemin = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const panne = pannes.get(chemin);
    if (chemin.endsWith('/')) chemin += 'index.html';
    const fichier = path.join(racine, path.normalize(chemin));
    if (!fichier.startsWith(racine + path.sep)) { res.writeHead(403); return res.end(); }
    if (typeof panne === 'number') { res.writeHead(panne); return res.end(); }
    setTimeout(() => fs.readFile(fichier, (err, octets) => {
      if (err) { res.writeHead(404); return res.end(); }
      const entetes = { 'Content-Type': TYPES[path.extname(fichier)] || 'application/octet-stream',
        'Cache-Control': 'no-cache' };
      if (panne === 'coupure') {  // the length announced, half the body sent, the connection dropped
        res.writeHead(200, { ...entetes, 'Content-Length': octets.length });
        return res.write(octets.subarray(0, octets.length >> 1), () => res.destroy());
      }
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && octets.length > 1024) {
        const date = fs.statSync(fichier).mtimeMs;
        let c = compresses.get(fichier);
        if (!c || c.date !== date) compresses.set(fichier, c = { date, octets: zlib.gzipSync(octets, { level: 6 }) });
        octets = c.octets;
        entetes['Content-Encoding'] = 'gzip';
        entetes['Vary'] = 'Accept-Encoding';
      }
      entetes['Content-Length'] = octets.length;
      res.writeHead(200, entetes);
      res.end(req.method === 'HEAD' ? undefined : octets);
    }), panne && panne.retard || 0);
  });
  serveur.pannes = pannes;
  return new Promise((ok) => serveur.listen(port, '127.0.0.1', () => ok(serveur)));
}

module.exports = { servir };

if (require.main === module) {
  servir(process.argv[2] || 'build-web/site', Number(process.argv[3] || 8000)).then((s) =>
    console.log('Pelvaro : http://127.0.0.1:' + s.address().port + '/'));
}
