// The vocabulary sheet (pelvaro-liste --fiche) printed by headless Chromium on A4: every row of the
// page is in the PDF, in its order, none lost or cut at a page break, and the table's header is on
// every page.
// Usage: node web/test/test-fiche.js FICHE.html SORTIE.pdf
'use strict';
const fs = require('fs'), path = require('path'), { execFileSync } = require('child_process');
const { lancer } = require('./navigateur');

function entites(s) {
  return s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&#39;/g, "'")
    .replace(/&amp;/g, '&');
}

async function main() {
  const [fiche, sortie] = process.argv.slice(2);
  if (!fiche || !sortie) throw new Error('usage : test-fiche.js FICHE.html SORTIE.pdf');
  const html = fs.readFileSync(fiche, 'utf8');
  const lemmes = [...html.matchAll(/<tr><td lang="grc">([^<]*)<\/td>/g)].map((m) => entites(m[1]));
  if (lemmes.length === 0) throw new Error('aucune ligne dans ' + fiche);
  if (/<(script|link|img)\b/i.test(html)) throw new Error('la page charge autre chose qu\'elle-même');

  const navigateur = await lancer();
  const debut = Date.now();
  try {
    const page = await navigateur.newPage();
    // Offline: the page is self-contained, any request is a fault.
    await page.setRequestInterception(true);
    const requetes = [];
    page.on('request', (r) => {
      if (r.url().startsWith('file:')) return r.continue();
      requetes.push(r.url());
      r.abort();
    });
    await page.goto('file://' + path.resolve(fiche), { waitUntil: 'load', timeout: 600000 });
    await page.pdf({ path: sortie, preferCSSPageSize: true, printBackground: false, timeout: 0 });
    if (requetes.length) throw new Error('requêtes : ' + requetes.join(', '));
  } finally {
    await navigateur.close();
  }
  const secondes = (Date.now() - debut) / 1000;

  const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [sortie], { encoding: 'utf8' }))[1]);
  const texte = execFileSync('pdftotext', ['-layout', sortie, '-'], { encoding: 'utf8', maxBuffer: 1 << 30 });
  // Each row begins a line at the left edge with its headword; a wrapped meaning goes on
  // indented lines. The headwords in the order the PDF gives them:
  const attendus = new Set(lemmes);
  const lus = [];
  let entetes = 0;
  const parPage = texte.split('\f');
  for (const feuille of parPage) {
    if (/^\s*Lemme\s+Nbre\s+Sens\s+Source\s*$/m.test(feuille)) ++entetes;
    for (const ligne of feuille.split('\n')) {
      const mot = /^(\S+)/.exec(ligne);
      if (mot && attendus.has(mot[1])) lus.push(mot[1]);
    }
  }
  const premiereDifference = lemmes.findIndex((l, i) => lus[i] !== l);
  console.log(`${lemmes.length} lignes dans la page, ${lus.length} dans le PDF, ${pages} pages A4, ` +
    `en-tête sur ${entetes} pages ; rendu et impression : ${secondes.toFixed(1)} s`);
  if (lus.length !== lemmes.length || premiereDifference >= 0) {
    const i = premiereDifference >= 0 ? premiereDifference : Math.min(lus.length, lemmes.length);
    throw new Error(`ligne ${i + 1} : attendu « ${lemmes[i]} », lu « ${lus[i]} »`);
  }
  if (entetes !== pages) throw new Error(`en-tête sur ${entetes} pages sur ${pages}`);
}

main().catch((e) => {
  console.error('test-fiche : ' + e.message);
  process.exit(1);
});
