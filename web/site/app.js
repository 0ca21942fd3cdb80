// The page: hands the chosen text to the Worker that runs the core, shows the list it builds.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const HAUTEUR_LIGNE = 24;

  // A grid of n rows keeps in the page only the rows in view (and five on either side): sizes
  // its scroll area, moves its rows' block to the first of them, and returns [first, end).
  function lignesVisibles(n, hauteur, grille, defilement, lignes) {
    $(hauteur).style.height = n * HAUTEUR_LIGNE + 'px';
    $(grille).setAttribute('aria-rowcount', String(n));
    const premiere = Math.max(0, Math.floor(defilement.scrollTop / HAUTEUR_LIGNE) - 5);
    const derniere = Math.min(n, Math.ceil((defilement.scrollTop + defilement.clientHeight) / HAUTEUR_LIGNE) + 5);
    lignes.style.transform = 'translateY(' + premiere * HAUTEUR_LIGNE + 'px)';
    return [premiere, derniere];
  }
  const LARGEUR_CONTEXTE = 30;
  const MAXIMUM_CONCORDANCE = 5000;  // lines shown; the count covers them all

  const worker = new Worker('worker.js');
  let liste = null;           // the rows in the current order (see worker.js)
  let visibles = null;        // indexes into `liste` (0-based) shown by the grid, or null for all
  let nomTexte = 'texte';
  let jetonFichiers = 0, jetonRecherche = 0, attente = 0, numeroAnalyse = 0;
  const liens = { formes: null, codes: null, lemmes: null };
  let lemmes = null;          // the lemma list's rows (tab-separated lines), once asked for
  let lemmesEnCours = false;  // a request for the lemma list awaits its answer
  let debutAnalyse = 0;

  // French numbers, thousands apart by a narrow no-break space (Intl's first call costs about a
  // tenth of a second, on the way to the first rows).
  const milliers = (chiffres) => chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, '\u202f');
  const nombre = (n) => milliers(String(Math.round(n)));
  const decimal = (x) => {
    const [entier, fraction] = Math.abs(x).toFixed(2).split('.');
    return (x < 0 && Number(x.toFixed(2)) !== 0 ? '-' : '') + milliers(entier) + ',' + fraction;
  };

  // body.dataset.etat: "vide", "travail" while the core works, "pret" once the list and both
  // download links are shown up to date, "erreur".
  function etat(e) { document.body.dataset.etat = e; }
  function occupe() { ++attente; etat('travail'); }
  function libre() { if (--attente <= 0) { attente = 0; etat('pret'); } }

  function erreur(message) {
    lemmesEnCours = false;
    $('attenteLemmes').hidden = true;
    $('erreur').textContent = message;
    $('erreur').hidden = false;
    $('attente').hidden = true;
    attente = 0;
    etat(liste ? 'pret' : 'erreur');
  }

  // ---- Loading ----
  function analyser(fichier) {
    if (!fichier) return;
    nomTexte = fichier.name.replace(/\.[^.]*$/, '') || 'texte';
    $('nomFichier').textContent = fichier.name;
    $('erreur').hidden = true;
    $('liste').classList.add('replie');
    $('concordance').hidden = true;
    $('statistiques').hidden = true;
    $('attente').hidden = false;
    $('progression').value = 0;
    $('messageAttente').textContent = "Veuillez patienter. Chargement des formes de l'extrait...";
    liste = null;
    lemmes = null;
    lemmesEnCours = false;
    $('lemmes').hidden = true;
    attente = 0;
    occupe();
    debutAnalyse = performance.now();
    document.querySelector('input[name=ordre][value="0"]').checked = true;
    worker.postMessage({ type: 'analyser', fichier, numero: ++numeroAnalyse });
  }

  $('fichier').addEventListener('change', (e) => analyser(e.target.files[0]));
  // The hidden control keeps the keyboard: Enter or Space on it opens the browser's dialog.
  $('fichier').addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); e.target.click(); }
  });
  const depot = $('depot');
  ['dragenter', 'dragover'].forEach((t) => depot.addEventListener(t, (e) => {
    e.preventDefault(); depot.classList.add('survol');
  }));
  ['dragleave', 'drop'].forEach((t) => depot.addEventListener(t, () => depot.classList.remove('survol')));
  depot.addEventListener('drop', (e) => {
    e.preventDefault();
    if (e.dataTransfer.files.length) analyser(e.dataTransfer.files[0]);
  });
  // A file dropped anywhere else must not make the browser leave the page.
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => e.preventDefault());

  // ---- The grid: only the rows in view are in the page ----
  const defilement = $('defilement'), lignes = $('lignes');
  function codeAffichage(forme) {
    let c = '';
    for (let i = 0; i < forme.length; ++i) c += '&#' + forme.charCodeAt(i) + ';';
    return c;
  }
  function forme(i) { return String.fromCharCode.apply(null, liste.unites.subarray(liste.debuts[i], liste.debuts[i + 1])); }
  function nbLignes() { return visibles ? visibles.length : liste.nbFormes; }
  function dessiner() {
    if (!liste) return;
    const n = nbLignes();
    const [premiere, derniere] = lignesVisibles(n, 'hauteur', 'grille', defilement, lignes);
    const morceaux = [];
    for (let k = premiere; k < derniere; ++k) {
      const i = visibles ? visibles[k] : k;
      const f = forme(i);
      morceaux.push('<div class="ligne" role="row" data-ligne="' + i + '"><span>' + liste.numeros[i] + '</span><span>' +
        f + '</span><span>' + liste.comptes[i] + '</span><span>' + codeAffichage(f).replace(/&/g, '&amp;') +
        '</span></div>');
    }
    lignes.innerHTML = morceaux.join('');
  }
  let image = 0;
  defilement.addEventListener('scroll', () => {
    if (!image) image = requestAnimationFrame(() => { image = 0; dessiner(); });
  });
  window.addEventListener('resize', dessiner);
  lignes.addEventListener('dblclick', (e) => {
    const l = e.target.closest('.ligne');
    if (l) concordance(forme(Number(l.dataset.ligne)), true);
  });

  // ---- Orders, downloads, search ----
  document.querySelectorAll('input[name=ordre]').forEach((r) => r.addEventListener('change', () => {
    occupe();
    worker.postMessage({ type: 'trier', ordre: Number(r.value) });
  }));

  function demanderFichiers() {
    for (const a of [$('lienFormes'), $('lienCodes'), $('lienLemmes')]) a.removeAttribute('href');
    occupe();
    worker.postMessage({ type: 'fichiers', reference: $('reference').value, jeton: ++jetonFichiers });
  }
  let minuterieReference = 0;
  $('reference').addEventListener('input', () => {
    for (const a of [$('lienFormes'), $('lienCodes'), $('lienLemmes')]) a.removeAttribute('href');
    etat('travail');
    clearTimeout(minuterieReference);
    minuterieReference = setTimeout(() => { if (liste) demanderFichiers(); else libre(); }, 150);
  });
  function poserLien(a, cle, octets, type, nom) {
    if (liens[cle]) URL.revokeObjectURL(liens[cle]);
    liens[cle] = URL.createObjectURL(new Blob([octets], { type }));
    a.href = liens[cle];
    a.download = nom;
  }

  function rechercher() {
    const motif = $('motif').value;
    if (!liste) return;
    if (!motif.trim()) {
      visibles = null;
      $('compteRecherche').textContent = '';
      defilement.scrollTop = 0;
      dessiner();
      return;
    }
    occupe();
    worker.postMessage({ type: 'rechercher', motif, exacte: $('exacte').checked, jeton: ++jetonRecherche });
  }
  $('motif').addEventListener('input', rechercher);
  $('exacte').addEventListener('change', rechercher);
  $('motif').addEventListener('keydown', (e) => { if (e.key === 'Enter') concordance($('motif').value, $('exacte').checked); });
  $('boutonConcordance').addEventListener('click', () => concordance($('motif').value, $('exacte').checked));

  // ---- Concordance and statistics ----
  function concordance(motif, exacte) {
    if (!liste || !motif.trim()) return;
    occupe();
    worker.postMessage({ type: 'concordance', motif, exacte, largeur: LARGEUR_CONTEXTE, maximum: MAXIMUM_CONCORDANCE });
  }
  function echapper(t) { return t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;'); }
  function montrerConcordance(m) {
    $('titreConcordance').textContent = 'Concordance de « ' + m.motif + ' »';
    if (m.nombre < 0) {
      $('resumeConcordance').textContent = 'Le motif ne contient ni lettre ni joker (* ou ?).';
    } else {
      $('resumeConcordance').textContent = nombre(m.nombre) + (m.nombre > 1 ? ' passages' : ' passage') +
        (m.nombre > MAXIMUM_CONCORDANCE ? ' (les ' + nombre(MAXIMUM_CONCORDANCE) + ' premiers sont montrés)' : '');
    }
    const html = [];
    for (const l of m.lignes.split('\n')) {
      if (!l) continue;
      const [ligne, avant, f, apres] = l.split('\t');
      html.push('<tr><td>' + ligne + '</td><td class="avant">' + echapper(avant) + '</td><td class="forme">' +
        echapper(f) + '</td><td>' + echapper(apres) + '</td></tr>');
    }
    $('lignesConcordance').innerHTML = html.join('');
    $('concordance').hidden = false;
    $('concordance').scrollIntoView({ block: 'nearest' });
  }

  $('boutonStatistiques').addEventListener('click', () => {
    if (!liste) return;
    occupe();
    worker.postMessage({ type: 'statistiques' });
  });
  function montrerStatistiques(s) {
    const chiffres = [];
    for (const l of s.chiffres.split('\n')) {
      if (!l) continue;
      const [libelle, valeur] = l.split('\t');
      const pourcent = libelle.endsWith(' (%)');
      const texte = valeur === '-' ? '-' : pourcent ? decimal(Number(valeur)) + ' %' : nombre(Number(valeur));
      chiffres.push('<tr><td>' + echapper(pourcent ? libelle.slice(0, -4) : libelle) + '</td><td>' + texte + '</td></tr>');
    }
    chiffres.push('<tr><td>Pente de la droite de Zipf</td><td>' + (isNaN(s.pente) ? '-' : decimal(s.pente)) + '</td></tr>');
    $('chiffres').innerHTML = chiffres.join('');
    const frequentes = [];
    s.frequentes.split('\n').filter(Boolean).forEach((l, k) => {
      const [f, compte, part] = l.split('\t');
      frequentes.push('<tr><td>' + (k + 1) + '</td><td>' + echapper(f) + '</td><td>' + nombre(Number(compte)) +
        '</td><td>' + decimal(Number(part)) + ' %</td></tr>');
    });
    $('frequentes').tBodies[0].innerHTML = frequentes.join('');
    $('zipf').innerHTML = graphiqueZipf(s);
    $('statistiques').hidden = false;
    $('statistiques').scrollIntoView({ block: 'nearest' });
  }

  // Rank against frequency, both on logarithmic scales, with the fitted line.
  function graphiqueZipf(s) {
    const L = 420, H = 320, m = { g: 50, d: 12, h: 12, b: 40 };
    const n = s.paliers.length / 3;
    if (n === 0) return '<p>Aucune forme.</p>';
    const rangMax = s.paliers[3 * (n - 1) + 1], freqMax = s.paliers[2];
    const lx = Math.log10(Math.max(rangMax, 10)), ly = Math.log10(Math.max(freqMax, 10));
    const x = (r) => m.g + (L - m.g - m.d) * Math.log10(r) / lx;
    const y = (f) => H - m.b - (H - m.h - m.b) * Math.log10(f) / ly;
    const points = [];
    for (let k = 0; k < n; ++k) {
      const premier = s.paliers[3 * k], dernier = s.paliers[3 * k + 1], f = s.paliers[3 * k + 2];
      points.push(x(premier).toFixed(1) + ',' + y(f).toFixed(1), x(dernier).toFixed(1) + ',' + y(f).toFixed(1));
    }
    let svg = '<svg viewBox="0 0 ' + L + ' ' + H + '" role="img" aria-label="Loi de Zipf : fréquence selon le rang">';
    for (let p = 0; p <= lx; ++p) {
      svg += '<line x1="' + x(10 ** p) + '" y1="' + (H - m.b) + '" x2="' + x(10 ** p) + '" y2="' + m.h + '" stroke="#ddd"/>' +
        '<text x="' + x(10 ** p) + '" y="' + (H - m.b + 14) + '" font-size="10" text-anchor="middle">' + nombre(10 ** p) + '</text>';
    }
    for (let p = 0; p <= ly; ++p) {
      svg += '<line x1="' + m.g + '" y1="' + y(10 ** p) + '" x2="' + (L - m.d) + '" y2="' + y(10 ** p) + '" stroke="#ddd"/>' +
        '<text x="' + (m.g - 4) + '" y="' + (y(10 ** p) + 3) + '" font-size="10" text-anchor="end">' + nombre(10 ** p) + '</text>';
    }
    svg += '<polyline fill="none" stroke="#0000ff" stroke-width="1.5" points="' + points.join(' ') + '"/>';
    if (!isNaN(s.pente)) {
      const f = (r) => Math.exp(s.origine + s.pente * Math.log(r));
      svg += '<line x1="' + x(1) + '" y1="' + y(f(1)) + '" x2="' + x(rangMax) + '" y2="' + y(Math.max(f(rangMax), 1)) +
        '" stroke="#c00000" stroke-dasharray="4 3"/>';
    }
    svg += '<text x="' + (L / 2) + '" y="' + (H - 6) + '" font-size="11" text-anchor="middle">rang</text>' +
      '<text x="12" y="' + (H / 2) + '" font-size="11" text-anchor="middle" transform="rotate(-90 12 ' + (H / 2) +
      ')">fréquence</text></svg>';
    return svg;
  }

  // ---- The lemma list: the lexicon comes over at the first request ----
  const defilementLemmes = $('defilementLemmes'), lignesLemmes = $('lignesLemmes');
  function dessinerLemmes() {
    if (!lemmes) return;
    const n = lemmes.length;
    const [premiere, derniere] = lignesVisibles(n, 'hauteurLemmes', 'grilleLemmes', defilementLemmes, lignesLemmes);
    const morceaux = [];
    for (let k = premiere; k < derniere; ++k) {
      const [lemme, compte, nbFormes, statut, formes, regroupes] = lemmes[k].split('\t');
      morceaux.push('<div class="ligne" role="row"><span>' + echapper(lemme) + '</span><span>' + compte + '</span><span>' +
        nbFormes + '</span><span>' + statut + '</span><span title="' + echapper(formes) + '">' + echapper(formes) +
        '</span><span>' + echapper(regroupes) + '</span></div>');
    }
    lignesLemmes.innerHTML = morceaux.join('');
  }
  let imageLemmes = 0;
  defilementLemmes.addEventListener('scroll', () => {
    if (!imageLemmes) imageLemmes = requestAnimationFrame(() => { imageLemmes = 0; dessinerLemmes(); });
  });
  $('boutonLemmes').addEventListener('click', () => {
    if (!liste) return;
    $('lemmes').hidden = false;
    $('lemmes').scrollIntoView({ block: 'nearest' });
    if (lemmes || lemmesEnCours) return;
    lemmesEnCours = true;
    $('contenuLemmes').hidden = true;
    $('attenteLemmes').hidden = false;
    $('progressionLemmes').value = 0;
    $('messageLemmes').textContent = 'Veuillez patienter. Téléchargement du lexique...';
    occupe();
    if (lexiqueEnvoye) return worker.postMessage({ type: 'lemmes' });
    const numero = numeroAnalyse;
    telechargerLexique().then((fichiers) => {
      lexiqueEnvoye = true;
      $('progressionLemmes').value = 95;
      $('messageLemmes').textContent = 'Veuillez patienter. Construction de la liste des lemmes...';
      worker.postMessage({ type: 'lexique', fichiers }, fichiers.map((f) => f.buffer));
      // A text given meanwhile has its own list, asked for by its own request.
      if (numero === numeroAnalyse && lemmesEnCours) worker.postMessage({ type: 'lemmes' });
    }, (e) => { if (numero === numeroAnalyse) erreur(e.message); });
  });

  // The lexicon, its guesser's rules and the groups (beside it, as the desktop finds them),
  // fetched here, where the service worker that keeps them for use without a connection sees it.
  let lexiqueEnvoye = false;
  async function telechargerLexique() {
    const fichiers = [];
    for (const nom of ['lexique.bin', 'devineur.bin', 'regroupements.tsv']) {
      let reponse = null;
      try { reponse = await fetch('lexique/' + nom); } catch (e) { /* reported below */ }
      if (!reponse || !reponse.ok) {
        throw new Error('Le lexique (' + nom + ") n'a pas pu être téléchargé" +
          (reponse ? ' (erreur ' + reponse.status + ').' : ' : vérifiez la connexion.'));
      }
      const total = Number(reponse.headers.get('Content-Length')) || 0;
      if (!reponse.body || nom !== 'lexique.bin' || !total) {
        fichiers.push(new Uint8Array(await reponse.arrayBuffer()));
        continue;
      }
      const morceaux = [];
      const lecteur = reponse.body.getReader();
      let recus = 0;
      for (;;) {
        const { done, value } = await lecteur.read();
        if (done) break;
        morceaux.push(value);
        recus += value.length;
        $('progressionLemmes').value = Math.min(90, Math.round(90 * recus / total));
      }
      const octets = new Uint8Array(recus);
      let o = 0;
      for (const m of morceaux) { octets.set(m, o); o += m.length; }
      fichiers.push(octets);
    }
    return fichiers;
  }
  function montrerLemmes(m) {
    lemmes = m.lignes.split('\n');
    lemmes.pop();  // after the last line feed
    $('attenteLemmes').hidden = true;
    $('contenuLemmes').hidden = false;
    $('nbLemmes').textContent = nombre(m.nombre) + (m.nombre > 1 ? ' lemmes' : ' lemme');
    dessinerLemmes();
  }

  document.querySelectorAll('[data-ferme]').forEach((b) => b.addEventListener('click', () => {
    $(b.dataset.ferme).hidden = true;
  }));

  // ---- What the Worker says ----
  worker.onmessage = (e) => {
    const recu = performance.now();
    const m = e.data;
    if (m.analyse !== undefined && m.analyse !== numeroAnalyse) return;  // about a text since replaced
    switch (m.type) {
      case 'demarre':  // the core is compiled and warmed up
        document.body.dataset.coeur = 'pret';
        document.body.dataset.chauffe = m.durees.map((d) => d.toFixed(1)).join(' ');  // for the benchmarks
        break;
      case 'avancement':
        $('progression').value = Math.round(100 * m.part);
        if (m.part >= 0.8) $('messageAttente').textContent = "Veuillez patienter. Traitement des formes de l'extrait...";
        break;
      case 'liste': {
        const premiere = !liste;
        liste = m;
        $('attente').hidden = true;
        $('liste').classList.remove('replie');
        $('nbOccurrences').textContent = nombre(m.nbOccurrences);
        $('nbFormes').textContent = nombre(m.nbFormes);
        if (premiere) {
          visibles = null;
          defilement.scrollTop = 0;
        }
        dessiner();
        if (premiere && m.duree !== undefined) {
          // For the benchmarks: the core's time, and the time to the first rows on screen.
          document.body.dataset.dureeCoeur = m.duree.toFixed(1);
          document.body.dataset.dureeLecture = m.lecture.toFixed(1);  // the File's reads, within it
          document.body.dataset.memoire = String(m.memoire);
          // Where that time goes: to the core's start, the core, the rows' buffer, the message, the grid.
          const etapes = [m.instants[0], m.instants[1], m.instants[2], performance.timeOrigin + recu,
            performance.timeOrigin + performance.now()].map((t) => t - performance.timeOrigin - debutAnalyse);
          requestAnimationFrame(() => setTimeout(() => {
            document.body.dataset.premieresLignes = (performance.now() - debutAnalyse).toFixed(1);
            etapes.push(performance.now() - debutAnalyse);
            document.body.dataset.etapes = etapes.map((t, k) => (t - (k ? etapes[k - 1] : 0)).toFixed(1)).join(' ');
          }));
        }
        if ($('motif').value.trim()) rechercher();  // its rows follow the order
        demanderFichiers();
        libre();
        break;
      }
      case 'fichiers':
        document.body.dataset.memoire = String(m.memoire);
        if (m.jeton === jetonFichiers) {
          poserLien($('lienFormes'), 'formes', m.formes, 'application/vnd.ms-excel', nomTexte + '.xls');
          poserLien($('lienCodes'), 'codes', m.codes, 'text/plain', nomTexte + '-codes.txt');
          if (m.lemmes) poserLien($('lienLemmes'), 'lemmes', m.lemmes, 'application/vnd.ms-excel', nomTexte + '-lemmes.xls');
        }
        libre();
        break;
      case 'recherche':
        if (m.jeton === jetonRecherche) {
          if (m.lignes === null) {
            visibles = new Uint32Array(0);
            $('compteRecherche').textContent = 'motif sans lettre ni joker';
          } else {
            visibles = m.lignes.map((l) => l - 1);
            const f = m.lignes.length;
            $('compteRecherche').textContent = nombre(f) + (f > 1 ? ' formes, ' : ' forme, ') + nombre(m.attestations) +
              (m.attestations > 1 ? ' attestations' : ' attestation');
          }
          defilement.scrollTop = 0;
          dessiner();
        }
        libre();
        break;
      case 'lemmes':
        montrerLemmes(m);
        // Its download comes with the others; an answer to the order's change ends no wait.
        if (lemmesEnCours) {
          lemmesEnCours = false;
          demanderFichiers();
          libre();
        }
        break;
      case 'concordance':
        montrerConcordance(m);
        libre();
        break;
      case 'statistiques':
        montrerStatistiques(m);
        libre();
        break;
      case 'erreur':
        if (m.lexique) lexiqueEnvoye = false;  // asked again at the next request
        erreur(m.message);
        break;
    }
  };
  worker.onerror = (e) => erreur('Le programme n’a pas pu démarrer dans ce navigateur (' + (e.message || 'erreur') + ').');

  // ---- The first rows come sooner when the Greek letters were laid out once already ----
  // Finding and shaping the fonts of polytonic letters took milliseconds on the way to the first
  // rows; every letter of the Greek blocks is laid out off screen (in the page's language, which
  // the choice of fonts depends on) while the core warms up.
  setTimeout(() => {
    let lettres = '';
    for (let u = 0x0370; u < 0x0400; ++u) lettres += String.fromCharCode(u);
    for (let u = 0x1F00; u < 0x2000; ++u) lettres += String.fromCharCode(u);
    $('glyphes').innerHTML = '<span>' + lettres + '</span><span>' + lettres + '</span>';
    void $('glyphes').offsetWidth;
  });

  // ---- Offline: the service worker keeps the page, the core and their files ----
  if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === 'localhost' ||
      location.hostname === '127.0.0.1')) {
    navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).then(() => {
      $('horsLigne').textContent = 'Disponible hors connexion.';
      document.body.dataset.horsLigne = 'oui';
    }).catch(() => {});
  }
})();
