// The core runs here, on one thread of its own, so that the page never freezes.
'use strict';
importScripts('pelvaro.js');

let M = null;
// Every message carries the number of the text it is about, so the page can drop the answers
// about a text it has since replaced.
let analyse = 0;
const envoyer = (message, transfert) => { message.analyse = analyse; postMessage(message, transfert || []); };
let chauffe = false;  // no progress reports while the core warms up
// The core is built with WebAssembly's vector instructions (SIMD) and bulk memory: a browser
// without them cannot compile it, and every request then gets this French message.
let echecDemarrage = null;
const pret = PelvaroCore({
  avancement: (part) => { if (!chauffe) envoyer({ type: 'avancement', part }); },
}).then((m) => { M = m; rechauffer(); }, (e) => {
  echecDemarrage = 'Le programme n’a pas pu démarrer dans ce navigateur : il lui faut WebAssembly avec ses ' +
    'instructions vectorielles (SIMD), présentes dans les versions récentes de Chrome, Edge, Firefox et Safari (' + e + ').';
  postMessage({ type: 'erreur', message: echecDemarrage });
});

// The browser compiles the hot functions fully only once they have run a while, in the
// background; until then a call runs its first, slow code to the end: a first text took twice as
// long as the next. A made-up text shaped like a real one runs through every step, the way a
// given File does, while the user is still choosing a file, until its times settle. It has tens
// of thousands of distinct forms with counts from one to thousands, as a real text has: with only
// a few thousand, the paths that only a large table takes stayed slow, and a first text of 58,000
// forms took a third longer than the next.
function rechauffer() {
  const debuts = ['λ', 'κ', 'τ', 'π', 'ἀ', 'Ἀ', 'ὁ', 'ἐ', 'μ', 'σ', 'θ', 'ῥ', 'δ', 'φ', 'ἡ', 'ε', 'χ'];
  const milieux = ['ό', 'αί', 'οῦ', 'ά', 'ῆ', 'ει', 'ώ', 'υ', 'ί', 'η', 'ᾳ', 'ε', 'οι'];
  const fins = ['γος', 'ν', 'ς', 'ται', 'σιν', 'των', 'ρα', 'λῷ', 'δ̓', 'κων', 'ι', 'μεν', 'σθαι', 'ξ'];
  const courts = [];
  for (const d of debuts) for (const m of milieux) for (const f of fins) courts.push(d + m + f);
  const mots = [...courts];
  for (const p of debuts) for (const c of courts) mots.push(p + 'ε' + c);
  // Frequent forms few, rare forms many: the cube of an evenly spread number picks the rank.
  let germe = 12345;
  const parties = ['\ufeff'];
  for (let i = 0; i < 150000; ++i) {
    germe = (germe * 1103515245 + 12345) % 2147483648;
    const r = germe / 2147483648;
    parties.push(mots[Math.floor(r * r * r * mots.length)], i % 3 ? ' ' : i % 7 ? i % 97 + ' ' : '\n');
  }
  const texte = parties.join('');
  const octets = new Uint8Array(2 * texte.length);
  for (let i = 0; i < texte.length; ++i) { octets[2 * i] = texte.charCodeAt(i) & 255; octets[2 * i + 1] = texte.charCodeAt(i) >> 8; }
  monter(new File([octets], 'chauffe.txt'));
  chauffe = true;
  const chemin = utf8(DOSSIER + '/chauffe.txt');
  const debut = performance.now();
  const durees = [];
  let plusCourte = Infinity;
  for (let k = 0; k < 40 && performance.now() - debut < 3000; ++k) {
    const t = performance.now();
    M._pv_analyser(chemin);
    for (const ordre of [1, 2, 0]) M._pv_trier(ordre);
    liste();
    M._pv_fichier_codes();
    const d = performance.now() - t;
    durees.push(d);
    plusCourte = Math.min(plusCourte, d);
    // Settled: the last three runs close to the shortest.
    if (k >= 7 && durees.slice(-3).every((x) => x <= 1.25 * plusCourte)) break;
  }
  M._free(chemin);
  chauffe = false;
  M.FS.unmount(DOSSIER);
  postMessage({ type: 'demarre', durees });  // about no text
}
function concat(a, b) { const c = new Uint8Array(a.length + b.length); c.set(a); c.set(b, a.length); return c; }

const DOSSIER = '/texte';

// The core reads the File in small pieces (64 KiB to decode UTF-8), and each read of a File in a
// Worker crosses to the browser: a text without a mark took a second. Reads are served from a
// block of BLOC bytes taken with File.slice, so the text comes over a few slices at a time.
const BLOC = 8 << 20;
let bloc = { fichier: null, debut: 0, octets: new Uint8Array(0) };
let dureeLecture = 0;  // the browser's reads of the File, for the benchmarks
function lireParBlocs(stream, buffer, offset, length, position) {
  const f = stream.node.contents;
  if (position >= f.size) return 0;
  const fin = Math.min(position + length, f.size);
  if (bloc.fichier !== f || position < bloc.debut || fin > bloc.debut + bloc.octets.length) {
    let octets;
    try {
      const t = performance.now();
      octets = new Uint8Array(M.WORKERFS.reader.readAsArrayBuffer(f.slice(position, position + Math.max(length, BLOC))));
      dureeLecture += performance.now() - t;
    } catch (e) {
      throw new M.FS.ErrnoError(29);  // EIO: the core reports the file as unreadable, in French
    }
    bloc = { fichier: f, debut: position, octets };
  }
  buffer.set(bloc.octets.subarray(position - bloc.debut, fin - bloc.debut), offset);
  return fin - position;
}

// Puts `fichier` alone in the folder the core reads from.
function monter(fichier) {
  try { M.FS.unmount(DOSSIER); } catch (e) { /* nothing mounted yet */ }
  try { M.FS.mkdir(DOSSIER); } catch (e) { /* already there */ }
  M.FS.mount(M.WORKERFS, { files: [fichier] }, DOSSIER);
  M.WORKERFS.stream_ops.read = lireParBlocs;
  bloc = { fichier: null, debut: 0, octets: new Uint8Array(0) };
  dureeLecture = 0;
}

// Copies a JS string into the module's memory as UTF-16 units; returns [pointer, units].
function utf16(texte) {
  const p = M._malloc(2 * texte.length + 2);
  for (let i = 0; i < texte.length; ++i) M.HEAPU16[(p >> 1) + i] = texte.charCodeAt(i);
  return [p, texte.length];
}
function utf8(texte) {
  const octets = new TextEncoder().encode(texte + '\0');
  const p = M._malloc(octets.length);
  M.HEAPU8.set(octets, p);
  return p;
}
function octets(p) { return p ? M.HEAPU8.slice(p, p + M._pv_taille()) : null; }
const decodeur16 = new TextDecoder('utf-16le');
const decodeur8 = new TextDecoder('utf-8');

// The rows as the core lays them out, in one buffer handed over to the page: the forms stay
// UTF-16 units there, decoded row by row as the grid shows them (decoding and copying all of them
// as one string cost more than the rest of the way to the first rows).
function liste() {
  const n = M._pv_nb_formes();
  const b = octets(M._pv_lignes());
  const mots = 4 * (3 * n + 1);
  return { type: 'liste', nbOccurrences: M._pv_nb_occurrences(), nbFormes: n,
           numeros: new Uint32Array(b.buffer, 0, n), comptes: new Uint32Array(b.buffer, 4 * n, n),
           debuts: new Uint32Array(b.buffer, 8 * n, n + 1), unites: new Uint16Array(b.buffer, mots, (b.length - mots) / 2),
           octets: b.buffer };
}

// The core's French message; `memoire` when memory ran out (the page then starts a new Worker,
// the only way to give the browser back what the core's memory grew to).
function echec() {
  envoyer({ type: 'erreur', message: M.UTF8ToString(M._pv_erreur()), memoire: M._pv_memoire_epuisee() === 1 });
}

// ---- Lemmas: the page fetches the lexicon at the first request (the service worker keeps it) ----
const LEXIQUE = ['lexique.bin', 'devineur.bin', 'regroupements.tsv'];
let lexiqueCharge = false;
let lemmesDemandes = false;  // for the text shown: its lemma list follows its order and reference

function envoyerLemmes() {
  const nombre = M._pv_lemmes();
  if (nombre < 0) return echec();
  const lignes = decodeur16.decode(M.HEAPU8.subarray(M._pv_resultat(), M._pv_resultat() + M._pv_taille()));
  envoyer({ type: 'lemmes', nombre, lignes });
}

const actions = {
  analyser({ fichier, numero }) {
    analyse = numero;
    monter(fichier);
    lemmesDemandes = false;
    const chemin = utf8(DOSSIER + '/' + fichier.name);
    const debut = performance.now();
    const r = M._pv_analyser(chemin);
    const duree = performance.now() - debut;
    M._free(chemin);
    if (r !== 0) return echec();
    const l = liste();
    // The warnings pelvaro-liste prints for the same file (not UTF-8, binary, empty, no Greek).
    l.avertissements = M.UTF8ToString(M._pv_avertissements()).split('\n').filter(Boolean);
    l.duree = duree;
    l.lecture = dureeLecture;
    l.memoire = M._pv_memoire();
    // For the benchmarks: when the core started and ended, and the rows were ready, on the
    // clock that the page shares (timeOrigin + now).
    l.instants = [debut, debut + duree, performance.now()].map((t) => performance.timeOrigin + t);
    envoyer(l, [l.octets]);
  },
  trier({ ordre }) {
    if (M._pv_trier(ordre) !== 0) return echec();
    const l = liste();
    envoyer(l, [l.octets]);
    if (lemmesDemandes) envoyerLemmes();
  },
  fichiers({ reference, jeton }) {
    const [p, n] = utf16(reference);
    const formes = octets(M._pv_fichier_formes(p, n));
    const lemmes = lemmesDemandes ? octets(M._pv_fichier_lemmes(p, n)) : null;
    M._free(p);
    const codes = octets(M._pv_fichier_codes());
    if (!formes || !codes || (lemmesDemandes && !lemmes)) return echec();
    const transfert = [formes.buffer, codes.buffer];
    if (lemmes) transfert.push(lemmes.buffer);
    envoyer({ type: 'fichiers', formes, codes, lemmes, jeton, memoire: M._pv_memoire() }, transfert);
  },
  // The lexicon's files as the page fetched them, in the order of LEXIQUE.
  lexique({ fichiers }) {
    if (lexiqueCharge) return;
    try { M.FS.mkdir('/lexique'); } catch (e) { /* already there */ }
    LEXIQUE.forEach((nom, i) => M.FS.writeFile('/lexique/' + nom, fichiers[i]));
    const chemin = utf8('/lexique/lexique.bin');
    const r = M._pv_charger_lexique(chemin);
    M._free(chemin);
    // The core keeps what it needs; the file system's copies go.
    for (const nom of LEXIQUE) M.FS.unlink('/lexique/' + nom);
    if (r !== 0) return envoyer({ type: 'erreur', lexique: true, message: M.UTF8ToString(M._pv_erreur()) });
    lexiqueCharge = true;
  },
  lemmes() {
    if (!lexiqueCharge) return;  // its failure is reported already
    lemmesDemandes = true;
    envoyerLemmes();
  },
};

// Why pelvaro-liste would refuse the pattern (no letter, a space, too long), or null.
function refus(motif, exacte) {
  const [p, n] = utf16(motif);
  const affiche = utf8(motif);
  const raison = M.UTF8ToString(M._pv_motif_refuse(p, n, affiche, exacte ? 1 : 0));
  M._free(p);
  M._free(affiche);
  return raison || null;
}

actions.rechercher = ({ motif, exacte, jeton }) => {
  const raison = refus(motif, exacte);
  if (raison) return envoyer({ type: 'recherche', refus: raison, jeton });
  const [p, n] = utf16(motif);
  const nombre = M._pv_rechercher(p, n, exacte ? 1 : 0);
  M._free(p);
  if (nombre < 0) return envoyer({ type: 'recherche', refus: 'motif sans lettre ni joker', jeton });
  const taille = M._pv_taille();
  const b = M.HEAPU8.slice(M._pv_resultat(), M._pv_resultat() + taille);
  const lignes = new Uint32Array(b.buffer, 0, nombre).slice();
  const attestations = new Float64Array(b.buffer.slice(4 * nombre, 4 * nombre + 8))[0];
  envoyer({ type: 'recherche', lignes, attestations, jeton }, [lignes.buffer]);
};

actions.concordance = ({ motif, exacte, largeur, maximum }) => {
  const raison = refus(motif, exacte);
  if (raison) return envoyer({ type: 'concordance', motif, refus: raison, nombre: 0, lignes: '' });
  const [p, n] = utf16(motif);
  const nombre = M._pv_concordance(p, n, exacte ? 1 : 0, largeur, maximum);
  M._free(p);
  if (nombre === -2) return echec();
  if (nombre < 0) return envoyer({ type: 'concordance', motif, refus: 'motif sans lettre ni joker', nombre: 0, lignes: '' });
  const lignes = decodeur16.decode(M.HEAPU8.subarray(M._pv_resultat(), M._pv_resultat() + M._pv_taille()));
  envoyer({ type: 'concordance', motif, nombre, lignes });
};

actions.statistiques = () => {
  const p = M._pv_statistiques();
  if (!p) return echec();
  const b = octets(p);
  const nul1 = b.indexOf(0), nul2 = b.indexOf(0, nul1 + 1);
  const chiffres = decodeur8.decode(b.subarray(0, nul1));
  const frequentes = decodeur8.decode(b.subarray(nul1 + 1, nul2));
  let o = (nul2 + 4) & ~3;
  const nbPaliers = new Uint32Array(b.buffer, o, 1)[0];
  o += 4;
  const paliers = new Uint32Array(b.buffer.slice(o, o + 12 * nbPaliers));
  o = (o + 12 * nbPaliers + 7) & ~7;
  const d = new Float64Array(b.buffer.slice(o, o + 16));
  envoyer({ type: 'statistiques', chiffres, frequentes, paliers, pente: d[0], origine: d[1] });
};

// One request at a time, in the order given, even while the lexicon is being fetched.
let file = pret;
onmessage = (e) => {
  file = file.then(async () => {
    if (echecDemarrage) return postMessage({ type: 'erreur', message: echecDemarrage });  // about no text in particular
    try {
      await actions[e.data.type](e.data);
    } catch (err) {
      envoyer({ type: 'erreur', message: 'Erreur inattendue : ' + err });
    }
  });
};
