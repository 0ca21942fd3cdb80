// The browser build's benchmarks, in headless Chromium; each target line ends with "ok" or
// "MISSED". Times are the best of PELVARO_BENCH_RUNS runs (5), medians beside them. Usage: node web/test/bench-page.js SITE BENCH_PHASES TEXT_3_7_MB TEXT_75_MB
'use strict';
const fs = require('fs'), path = require('path'), zlib = require('zlib');
const { execFileSync } = require('child_process');
const { servir } = require('./serveur');
const { lancer, attendrePret } = require('./navigateur');

const [site, phases, moyen, grand] = process.argv.slice(2);
const RUNS = Number(process.env.PELVARO_BENCH_RUNS || 5);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];
function cible(nom, valeur, texteCible, ok) {
  console.log(nom.padEnd(52) + valeur.padEnd(30) + 'target ' + texteCible.padEnd(16) + (ok ? 'ok' : 'MISSED'));
}

// Native: reading, scanning and the table in one process, as the page's core runs them.
function natif() {
  const sortie = execFileSync(phases, [moyen], { encoding: 'utf8' });
  const ms = (p) => Number(new RegExp('^' + p + '\\s+wall\\s+([\\d.]+)', 'm').exec(sortie)[1]);
  return ms('read\\+scan') + ms('table');
}

// One load in a fresh page, once the core is warm (a user takes longer to pick a file).
async function charger(navigateur, adresse, fichier) {
  const page = await navigateur.newPage();
  await page.goto(adresse, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.coeur === 'pret', { timeout: 60000 });
  const input = await page.$('input[type=file]');
  await input.uploadFile(fichier);
  await attendrePret(page, 600000);
  await page.waitForFunction(() => document.body.dataset.premieresLignes !== undefined);
  const r = await page.evaluate(() => ({
    coeur: Number(document.body.dataset.dureeCoeur), lecture: Number(document.body.dataset.dureeLecture), lignes: Number(document.body.dataset.premieresLignes),
    memoire: Number(document.body.dataset.memoire), dom: document.querySelectorAll('#lignes .ligne').length,
    etapes: (document.body.dataset.etapes || '').split(' ').map(Number),
    formes: Number(document.getElementById('grille').getAttribute('aria-rowcount')) }));
  await page.close();
  return r;
}

(async () => {
  const serveur = await servir(site);
  const adresse = 'http://127.0.0.1:' + serveur.address().port + '/';
  const navigateur = await lancer();
  try {
    const pageMs = [], lectureMs = [], lignesMs = [], natifMs = [], etapes = [];
    let formes = 0, dom = 0;
    for (let i = 0; i < RUNS; ++i) {  // interleaved, so that a busy machine weighs on both alike
      natifMs.push(natif());
      const r = await charger(navigateur, adresse, moyen);
      pageMs.push(r.coeur);
      lectureMs.push(r.lecture);
      lignesMs.push(r.lignes);
      etapes.push(r.etapes);
      formes = r.formes;
      dom = r.dom;
    }
    const p = Math.min(...pageMs), n = Math.min(...natifMs);
    console.log('== ' + path.basename(moyen) + ', best of ' + RUNS + ' (median): page core ' + p.toFixed(1) + ' ms (' +
      median(pageMs).toFixed(1) + '), native ' + n.toFixed(1) + ' ms (' + median(natifMs).toFixed(1) + '), ' + formes +
      ' rows, ' + dom + ' in the page');
    cible('3.7 MB text: page core / native in-process', (p / n).toFixed(2) + '×', '<= 1.6×', p / n <= 1.6);
    // The browser's reads of the File are part of the page's time (the native figure reads too).
    console.log('   of the best page run, the File read from the browser: ' + lectureMs[pageMs.indexOf(p)].toFixed(1) +
      ' ms (median of all runs ' + median(lectureMs).toFixed(1) + ')');
    // The best run, as for the ratio: on a shared machine the others only add waiting.
    const l = Math.min(...lignesMs);
    cible('3.7 MB text: first rows after the file is given', l.toFixed(0) + ' ms (median ' + median(lignesMs).toFixed(0) + ')',
      '<= 300 ms', l <= 300);
    const noms = ['to the core', 'core', 'rows buffer', 'message', 'grid', 'to the paint'];
    console.log('   best run: ' + etapes[lignesMs.indexOf(l)].map((t, k) => noms[k] + ' ' + t.toFixed(0)).join(', ') + ' ms');

    if (grand && fs.existsSync(grand)) {
      const r = await charger(navigateur, adresse, grand);
      const mo = r.memoire / (1 << 20);
      console.log('== ' + path.basename(grand) + ': core ' + r.coeur.toFixed(0) + ' ms, ' + r.formes + ' rows');
      cible('75 MB text: wasm heap', mo.toFixed(0) + ' MiB', '<= 160 MB', r.memoire <= 160e6);
    }

    let octets = 0;
    // The files of the page itself: the lexicon's folder comes only when lemmas are asked for.
    for (const f of fs.readdirSync(site, { withFileTypes: true }).filter((e) => e.isFile()))
      octets += zlib.gzipSync(fs.readFileSync(path.join(site, f.name)), { level: 9 }).length;
    cible('page weight, gzipped (no lexicon)', (octets / 1024).toFixed(0) + ' KiB', '<= 250 KB', octets <= 250e3);
  } finally {
    await navigateur.close();
    serveur.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
