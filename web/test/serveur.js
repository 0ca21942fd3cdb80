// A static server for the built site on 127.0.0.1, for the tests and for trying the page:
//   node web/test/serveur.js build-web/site [PORT]
'use strict';
const http = require('http'), fs = require('fs'), path = require('path');

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.json': 'application/json' };

function servir(racine, port = 0) {
  racine = path.resolve(racine);
  const serveur = http.createServer((req, res) => {
    let chemin = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (chemin.endsWith('/')) chemin += 'index.html';
    const fichier = path.join(racine, path.normalize(chemin));
    if (!fichier.startsWith(racine + path.sep)) { res.writeHead(403); return res.end(); }
    fs.readFile(fichier, (err, octets) => {
      if (err) { res.writeHead(404); return res.end(); }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(fichier)] || 'application/octet-stream',
        'Cache-Control': 'no-cache' });
      res.end(octets);
    });
  });
  return new Promise((ok) => serveur.listen(port, '127.0.0.1', () => ok(serveur)));
}

module.exports = { servir };

if (require.main === module) {
  servir(process.argv[2] || 'build-web/site', Number(process.argv[3] || 8000)).then((s) =>
    console.log('Pelvaro : http://127.0.0.1:' + s.address().port + '/'));
}
