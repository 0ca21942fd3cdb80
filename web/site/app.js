// The page: hands the chosen text to the Worker that runs the core, shows the list it builds.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const HAUTEUR_LIGNE = 24;

  // A grid of n rows keeps in the page only the rows in view (and five on either side): sizes
  // its scroll area under the header, moves its rows' block to the first of them, and returns
  // [first, end).
  function lignesVisibles(n, hauteur, grille, lignes) {
    const g = $(grille), entete = g.querySelector('.entete').offsetHeight;
    $(hauteur).style.height = n * HAUTEUR_LIGNE + 'px';
    g.setAttribute('aria-rowcount', String(n + 1));  // the header is the first row
    const vue = g.scrollTop;
    const premiere = Math.max(0, Math.floor(vue / HAUTEUR_LIGNE) - 5);
    const derniere = Math.min(n, Math.ceil((vue + g.clientHeight) / HAUTEUR_LIGNE) + 5);
    lignes.style.transform = 'translateY(' + (entete + premiere * HAUTEUR_LIGNE) + 'px)';
    return [premiere, derniere];
  }
  const LARGEUR_CONTEXTE = 30;
  const MAXIMUM_CONCORDANCE = 5000;  // lines shown; the count covers them all
  // A request answered sooner shows no sign of work (it would only flicker).
  const DELAI_OCCUPE = 300;

  let worker = null;
  let liste = null;           // the rows in the current order (see worker.js)
  let visibles = null;        // indexes into `liste` (0-based) shown by the grid, or null for all
  let nomTexte = 'texte';
  let jetonFichiers = 0, jetonRecherche = 0, attente = 0, numeroAnalyse = 0;
  const liens = { formes: null, codes: null, lemmes: null };
  let lemmes = null;          // the lemma list's rows (tab-separated lines), once asked for
  let lemmesEnCours = false;  // a request for the lemma list awaits its answer
  let debutAnalyse = 0;
  let courante = -1;          // the grid's current row (its place in the order shown), for the keyboard
  let courantLemme = -1;

  // French numbers, thousands apart by a narrow no-break space (Intl's first call costs about a
  // tenth of a second, on the way to the first rows).
  const milliers = (chiffres) => chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, '\u202f');
  const nombre = (n) => milliers(String(Math.round(n)));
  const decimal = (x) => {
    const [entier, fraction] = Math.abs(x).toFixed(2).split('.');
    return (x < 0 && Number(x.toFixed(2)) !== 0 ? '-' : '') + milliers(entier) + ',' + fraction;
  };
  const pluriel = (n, mot) => nombre(n) + ' ' + mot + (n > 1 ? 's' : '');
  const annoncer = (texte) => { $('annonce').textContent = texte; };

  // body.dataset.etat: "vide", "travail" while the core works, "pret" once the list and both
  // download links are shown up to date, "erreur".
  let minuterieOccupe = 0;
  function etat(e) {
    document.body.dataset.etat = e;
    if (e === 'travail') {
      if (!minuterieOccupe) minuterieOccupe = setTimeout(() => { $('occupe').hidden = false; }, DELAI_OCCUPE);
      $('liste').setAttribute('aria-busy', 'true');
    } else {
      clearTimeout(minuterieOccupe);
      minuterieOccupe = 0;
      $('occupe').hidden = true;
      $('liste').removeAttribute('aria-busy');
    }
  }
  function occupe() { ++attente; etat('travail'); }
  function libre() { if (--attente <= 0) { attente = 0; etat(liste ? 'pret' : 'vide'); } }

  function montrerErreur(element, message) {
    $(element).textContent = message;
    $(element).hidden = false;
  }
  function erreur(message) {
    if (lemmesEnCours) erreurLemmes(message);
    else montrerErreur('erreur', message);
    $('attente').hidden = true;
    attente = 0;
    etat(liste ? 'pret' : 'erreur');
  }
  function erreurLemmes(message) {
    lemmesEnCours = false;
    $('attenteLemmes').hidden = true;
    montrerErreur('erreurLemmes', message + ' Cliquez de nouveau sur « Lemmes… » pour réessayer.');
  }

  // ---- The core's Worker: started again, afresh, when memory ran out ----
  // A page opened from disk may not start a Worker: the browser refuses it (SecurityError).
  const MESSAGE_DISQUE = "Cette page doit être ouverte par une adresse web (http://…), non comme un fichier du disque : " +
    'le navigateur ne laisse pas une page ouverte ainsi lancer son programme. Servez le dossier du site, par exemple ' +
    'avec « python3 -m http.server » lancé dans ce dossier, puis ouvrez http://localhost:8000/.';
  function demarrer() {
    try {
      worker = new Worker('worker.js');
    } catch (e) {
      worker = null;
      montrerErreur('erreur', location.protocol === 'file:' ? MESSAGE_DISQUE :
        'Le programme n’a pas pu démarrer dans ce navigateur (' + (e.message || e) + ').');
      etat('erreur');
      return;
    }
    worker.onmessage = recevoir;
    worker.onerror = (e) => erreur('Le programme n’a pas pu démarrer dans ce navigateur (' + (e.message || 'erreur') + ').');
    lexiqueEnvoye = false;
  }
  function envoyer(message, transfert) {
    if (!worker) {
      montrerErreur('erreur', location.protocol === 'file:' ? MESSAGE_DISQUE : "Le programme n'a pas démarré.");
      attente = 0;
      etat('erreur');
      return;
    }
    worker.postMessage(message, transfert || []);
  }

  // ---- Loading ----
  function analyser(fichier, note) {
    if (!fichier) return;
    clearTimeout(minuterieReference);  // the new list's request reads the field
    referenceAttendue = false;
    nomTexte = fichier.name.replace(/\.[^.]*$/, '') || 'texte';
    $('nomFichier').textContent = fichier.name + (note ? ' – ' + note : '');
    $('erreur').hidden = true;
    $('avertissements').hidden = true;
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
    envoyer({ type: 'analyser', fichier, numero: ++numeroAnalyse });
  }

  $('fichier').addEventListener('change', (e) => analyser(e.target.files[0]));
  // The hidden control keeps the keyboard: Enter or Space on it opens the browser's dialog.
  $('fichier').addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); e.target.click(); }
  });
  // A file may be dropped anywhere on the page; of several, the first is read, and the page says so.
  let survols = 0;
  window.addEventListener('dragenter', (e) => {
    e.preventDefault();
    if (++survols === 1) document.body.classList.add('survol');
  });
  window.addEventListener('dragleave', () => { if (--survols <= 0) { survols = 0; document.body.classList.remove('survol'); } });
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    survols = 0;
    document.body.classList.remove('survol');
    const fichiers = e.dataTransfer ? e.dataTransfer.files : [];
    if (!fichiers.length) return;
    analyser(fichiers[0], fichiers.length > 1 ? 'seul le premier des ' + fichiers.length + ' fichiers déposés est lu' : '');
  });

  // ---- The grid: only the rows in view are in the page ----
  const grille = $('grille'), lignes = $('lignes');
  function codeAffichage(forme) {
    let c = '';
    for (let i = 0; i < forme.length; ++i) c += '&#' + forme.charCodeAt(i) + ';';
    return c;
  }
  function forme(i) { return String.fromCharCode.apply(null, liste.unites.subarray(liste.debuts[i], liste.debuts[i + 1])); }
  function nbLignes() { return liste ? (visibles ? visibles.length : liste.nbFormes) : 0; }
  function dessiner() {
    if (!liste) return;
    const n = nbLignes();
    const [premiere, derniere] = lignesVisibles(n, 'hauteur', 'grille', lignes);
    const morceaux = [];
    for (let k = premiere; k < derniere; ++k) {
      const i = visibles ? visibles[k] : k;
      const f = forme(i);
      morceaux.push('<div class="ligne' + (k === courante ? ' courante" id="formeCourante' : '') + '" role="row" aria-rowindex="' +
        (k + 2) + '" data-ligne="' + i + '"><span role="gridcell">' + nombre(liste.numeros[i]) +
        '</span><span role="gridcell" lang="grc">' + f + '</span><span role="gridcell">' + nombre(liste.comptes[i]) +
        '</span><span role="gridcell">' + codeAffichage(f).replace(/&/g, '&amp;') + '</span></div>');
    }
    lignes.innerHTML = morceaux.join('');
    if (courante >= premiere && courante < derniere) grille.setAttribute('aria-activedescendant', 'formeCourante');
    else grille.removeAttribute('aria-activedescendant');
  }
  let image = 0;
  grille.addEventListener('scroll', () => {
    if (!image) image = requestAnimationFrame(() => { image = 0; dessiner(); });
  });
  window.addEventListener('resize', () => { dessiner(); dessinerLemmes(); });
  lignes.addEventListener('dblclick', (e) => {
    const l = e.target.closest('.ligne');
    if (l) concordance(forme(Number(l.dataset.ligne)), true);
  });
  lignes.addEventListener('click', (e) => {
    const l = e.target.closest('.ligne');
    if (l) { courante = Number(l.getAttribute('aria-rowindex')) - 2; dessiner(); }
  });

  // Arrows, page keys, Home and End move the current row of a grid and keep it in view.
  function deplacement(e, n, actuelle, g) {
    const page = Math.max(1, Math.floor((g.clientHeight - g.querySelector('.entete').offsetHeight) / HAUTEUR_LIGNE) - 1);
    const pas = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page }[e.key];
    if (pas !== undefined) return Math.min(n - 1, Math.max(0, (actuelle < 0 ? (pas > 0 ? -1 : 0) : actuelle) + pas));
    if (e.key === 'Home') return 0;
    if (e.key === 'End') return n - 1;
    return null;
  }
  function garderEnVue(g, k) {
    const entete = g.querySelector('.entete').offsetHeight;
    const haut = k * HAUTEUR_LIGNE, bas = haut + HAUTEUR_LIGNE, hauteur = g.clientHeight - entete;
    if (haut < g.scrollTop) g.scrollTop = haut;
    else if (bas > g.scrollTop + hauteur) g.scrollTop = bas - hauteur;
  }
  grille.addEventListener('keydown', (e) => {
    const n = nbLignes();
    if (!n) return;
    if (e.key === 'Enter' && courante >= 0 && courante < n) {
      e.preventDefault();
      concordance(forme(visibles ? visibles[courante] : courante), true);
      return;
    }
    const k = deplacement(e, n, courante, grille);
    if (k === null) return;
    e.preventDefault();
    courante = k;
    garderEnVue(grille, k);
    dessiner();
  });
  // The first focus shows where the arrows start.
  grille.addEventListener('focus', () => {
    if (courante < 0 && nbLignes() > 0) { courante = Math.min(nbLignes() - 1, Math.floor(grille.scrollTop / HAUTEUR_LIGNE)); dessiner(); }
  });

  // ---- Orders, downloads, search ----
  document.querySelectorAll('input[name=ordre]').forEach((r) => r.addEventListener('change', () => {
    occupe();
    envoyer({ type: 'trier', ordre: Number(r.value) });
  }));

  // The files always carry the reference the field shows: asked for with each list, and again
  // (after a pause in the typing) whenever it changes.
  function demanderFichiers() {
    for (const a of [$('lienFormes'), $('lienCodes'), $('lienLemmes')]) a.removeAttribute('href');
    occupe();
    envoyer({ type: 'fichiers', reference: $('reference').value, jeton: ++jetonFichiers });
  }
  let minuterieReference = 0, referenceAttendue = false;
  $('reference').addEventListener('input', () => {
    if (!liste) return;  // the list's own request reads the field
    for (const a of [$('lienFormes'), $('lienCodes'), $('lienLemmes')]) a.removeAttribute('href');
    if (!referenceAttendue) { referenceAttendue = true; occupe(); }
    clearTimeout(minuterieReference);
    minuterieReference = setTimeout(() => {
      referenceAttendue = false;
      if (liste) demanderFichiers();
      libre();
    }, 150);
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
    courante = -1;
    if (!motif.trim()) {
      visibles = null;
      $('compteRecherche').textContent = '';
      grille.scrollTop = 0;
      dessiner();
      return;
    }
    occupe();
    envoyer({ type: 'rechercher', motif, exacte: $('exacte').checked, jeton: ++jetonRecherche });
  }
  $('motif').addEventListener('input', rechercher);
  $('exacte').addEventListener('change', rechercher);
  $('motif').addEventListener('keydown', (e) => { if (e.key === 'Enter') concordance($('motif').value, $('exacte').checked); });
  $('boutonConcordance').addEventListener('click', () => concordance($('motif').value, $('exacte').checked));

  // ---- Panels: focus goes in when one opens, back to what opened it when it closes ----
  const ouvreurs = {};
  function ouvrirPanneau(id) {
    const p = $(id);
    const actif = document.activeElement;
    if (p.hidden || !ouvreurs[id]) ouvreurs[id] = actif && actif !== document.body && !p.contains(actif) ? actif : null;
    p.hidden = false;
    p.scrollIntoView({ block: 'start' });
    p.querySelector('h2').focus({ preventScroll: true });
  }
  function fermerPanneau(id) {
    const p = $(id);
    const revenir = p.contains(document.activeElement);
    p.hidden = true;
    const o = ouvreurs[id];
    ouvreurs[id] = null;
    if (!revenir) return;
    (o && o.isConnected && o.getClientRects().length ? o : grille).focus();
  }
  document.querySelectorAll('[data-ferme]').forEach((b) => b.addEventListener('click', () => fermerPanneau(b.dataset.ferme)));
  for (const id of ['lemmes', 'concordance', 'statistiques']) {
    $(id).addEventListener('keydown', (e) => { if (e.key === 'Escape') { e.preventDefault(); fermerPanneau(id); } });
  }

  // ---- Concordance and statistics ----
  function concordance(motif, exacte) {
    if (!liste || !motif) return;
    occupe();
    envoyer({ type: 'concordance', motif, exacte, largeur: LARGEUR_CONTEXTE, maximum: MAXIMUM_CONCORDANCE });
  }
  function echapper(t) { return t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;'); }
  const phrase = (t) => t.charAt(0).toUpperCase() + t.slice(1);
  function montrerConcordance(m) {
    $('titreConcordance').textContent = 'Concordance de « ' + m.motif + ' »';
    if (m.refus) {
      $('resumeConcordance').textContent = phrase(m.refus);
    } else {
      $('resumeConcordance').textContent = pluriel(m.nombre, 'passage') +
        (m.nombre > MAXIMUM_CONCORDANCE ? ' (les ' + nombre(MAXIMUM_CONCORDANCE) + ' premiers sont montrés)' : '');
    }
    const html = [];
    for (const l of m.lignes.split('\n')) {
      if (!l) continue;
      const [ligne, avant, f, apres] = l.split('\t');
      html.push('<tr><td>' + ligne + '</td><td class="avant"><span dir="ltr">' + echapper(avant) + '</span></td><td class="forme">' +
        echapper(f) + '</td><td>' + echapper(apres) + '</td></tr>');
    }
    $('lignesConcordance').innerHTML = html.join('');
    ouvrirPanneau('concordance');
    annoncer($('titreConcordance').textContent + ' : ' + $('resumeConcordance').textContent);
  }

  $('boutonStatistiques').addEventListener('click', () => {
    if (!liste) return;
    occupe();
    envoyer({ type: 'statistiques' });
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
      frequentes.push('<tr><td>' + (k + 1) + '</td><td lang="grc">' + echapper(f) + '</td><td>' + nombre(Number(compte)) +
        '</td><td>' + decimal(Number(part)) + ' %</td></tr>');
    });
    $('frequentes').tBodies[0].innerHTML = frequentes.join('');
    $('zipf').innerHTML = graphiqueZipf(s);
    ouvrirPanneau('statistiques');
    annoncer('Statistiques du vocabulaire affichées.');
  }

  // Rank against frequency, both on logarithmic scales, with the fitted line (clipped to the plot).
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
    let svg = '<svg viewBox="0 0 ' + L + ' ' + H + '" role="img" aria-label="Loi de Zipf : fréquence selon le rang">' +
      '<defs><clipPath id="cadreZipf"><rect x="' + m.g + '" y="' + m.h + '" width="' + (L - m.g - m.d) + '" height="' +
      (H - m.h - m.b) + '"/></clipPath></defs>';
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
      svg += '<line class="droiteZipf" clip-path="url(#cadreZipf)" x1="' + x(1) + '" y1="' + y(f(1)) + '" x2="' + x(rangMax) +
        '" y2="' + y(Math.max(f(rangMax), 1)) + '" stroke="#c00000" stroke-dasharray="4 3"/>';
    }
    svg += '<text x="' + (L / 2) + '" y="' + (H - 6) + '" font-size="11" text-anchor="middle">rang</text>' +
      '<text x="12" y="' + (H / 2) + '" font-size="11" text-anchor="middle" transform="rotate(-90 12 ' + (H / 2) +
      ')">fréquence</text></svg>';
    return svg;
  }

  // ---- The lemma list: the lexicon comes over at the first request ----
  const grilleLemmes = $('grilleLemmes'), lignesLemmes = $('lignesLemmes');
  function dessinerLemmes() {
    if (!lemmes) return;
    const n = lemmes.length;
    const [premiere, derniere] = lignesVisibles(n, 'hauteurLemmes', 'grilleLemmes', lignesLemmes);
    const morceaux = [];
    for (let k = premiere; k < derniere; ++k) {
      const [lemme, compte, nbFormes, statut, formes, regroupes] = lemmes[k].split('\t');
      morceaux.push('<div class="ligne' + (k === courantLemme ? ' courante" id="lemmeCourant' : '') + '" role="row" aria-rowindex="' +
        (k + 2) + '"><span role="gridcell" lang="grc">' + echapper(lemme) + '</span><span role="gridcell">' + compte +
        '</span><span role="gridcell">' + nbFormes + '</span><span role="gridcell">' + statut +
        '</span><span role="gridcell" lang="grc" title="' + echapper(formes) + '">' + echapper(formes) +
        '</span><span role="gridcell" lang="grc">' + echapper(regroupes) + '</span></div>');
    }
    lignesLemmes.innerHTML = morceaux.join('');
    if (courantLemme >= premiere && courantLemme < derniere) grilleLemmes.setAttribute('aria-activedescendant', 'lemmeCourant');
    else grilleLemmes.removeAttribute('aria-activedescendant');
  }
  let imageLemmes = 0;
  grilleLemmes.addEventListener('scroll', () => {
    if (!imageLemmes) imageLemmes = requestAnimationFrame(() => { imageLemmes = 0; dessinerLemmes(); });
  });
  grilleLemmes.addEventListener('keydown', (e) => {
    if (!lemmes || !lemmes.length) return;
    const k = deplacement(e, lemmes.length, courantLemme, grilleLemmes);
    if (k === null) return;
    e.preventDefault();
    courantLemme = k;
    garderEnVue(grilleLemmes, k);
    dessinerLemmes();
  });

  // The size of the lexicon's files, written beside them by the build (absent: nothing said).
  let tailleLexique = null;
  const mega = (octets) => String(Math.round(octets / 1e6)) + ' Mo';
  fetch('taille-lexique.json').then((r) => (r.ok ? r.json() : null)).then((t) => {
    if (!t) return;
    tailleLexique = t;
    const total = Object.values(t).reduce((a, b) => a + b, 0);
    return ('caches' in window ? caches.match('lexique/lexique.bin', { ignoreSearch: true }) : Promise.resolve(null))
      .then((dejaLa) => {
        if (!dejaLa && !lexiqueEnvoye) $('boutonLemmes').textContent = 'Lemmes… (' + mega(total) + ' à télécharger une fois)';
        tailleLexique.total = total;
        montrerHorsLigne();
      });
  }).catch(() => {});

  $('boutonLemmes').addEventListener('click', () => {
    if (!liste) return;
    ouvrirPanneau('lemmes');
    if (lemmes || lemmesEnCours) return;
    lemmesEnCours = true;
    $('erreurLemmes').hidden = true;
    $('contenuLemmes').hidden = true;
    $('attenteLemmes').hidden = false;
    $('progressionLemmes').value = 0;
    $('messageLemmes').textContent = 'Veuillez patienter. Téléchargement du lexique' +
      (tailleLexique && tailleLexique.total ? ' (' + mega(tailleLexique.total) + ')' : '') + '...';
    occupe();
    if (lexiqueEnvoye) return envoyer({ type: 'lemmes' });
    const numero = numeroAnalyse;
    telechargerLexique().then((fichiers) => {
      lexiqueEnvoye = true;
      $('boutonLemmes').textContent = 'Lemmes…';
      $('progressionLemmes').value = 95;
      $('messageLemmes').textContent = 'Veuillez patienter. Construction de la liste des lemmes...';
      envoyer({ type: 'lexique', fichiers }, fichiers.map((f) => f.buffer));
      // A text given meanwhile has its own list, asked for by its own request.
      if (numero === numeroAnalyse && lemmesEnCours) envoyer({ type: 'lemmes' });
    }, (e) => { if (numero === numeroAnalyse) erreur(e.message); });
  });

  // The lexicon, its guesser's rules and the groups (beside it, as the desktop finds them),
  // fetched here, where the service worker that keeps them for use without a connection sees it.
  // The bar follows the bytes of all three, by the sizes the build wrote (the server may send
  // them compressed, its lengths then those of the compressed bytes).
  let lexiqueEnvoye = false;
  async function telechargerLexique() {
    const fichiers = [];
    const noms = ['lexique.bin', 'devineur.bin', 'regroupements.tsv'];
    const coupure = (nom) => new Error('Le lexique (' + nom + ") n'a pas pu être téléchargé : la connexion a été " +
      'interrompue. Vérifiez la connexion.');
    let avant = 0;
    for (const nom of noms) {
      let reponse = null;
      try { reponse = await fetch('lexique/' + nom); } catch (e) { /* reported below */ }
      if (!reponse || !reponse.ok) {
        throw new Error('Le lexique (' + nom + ") n'a pas pu être téléchargé" +
          (reponse ? ' (erreur ' + reponse.status + ' du serveur).' : ' : vérifiez la connexion.'));
      }
      const attendu = tailleLexique && tailleLexique[nom];
      const total = tailleLexique && tailleLexique.total;
      const morceaux = [];
      let recus = 0;
      try {
        if (!reponse.body) {
          morceaux.push(new Uint8Array(await reponse.arrayBuffer()));
          recus = morceaux[0].length;
        } else {
          const lecteur = reponse.body.getReader();
          for (;;) {
            const { done, value } = await lecteur.read();
            if (done) break;
            morceaux.push(value);
            recus += value.length;
            if (total) $('progressionLemmes').value = Math.min(90, Math.round(90 * (avant + recus) / total));
          }
        }
      } catch (e) {
        throw coupure(nom);  // the browser's own words ("network error") are English
      }
      // A body cut short without the browser noticing (no length sent).
      if (attendu && recus !== attendu) throw coupure(nom);
      avant += recus;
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
    courantLemme = -1;
    $('attenteLemmes').hidden = true;
    $('erreurLemmes').hidden = true;
    $('erreur').hidden = true;
    $('contenuLemmes').hidden = false;
    $('nbLemmes').textContent = pluriel(m.nombre, 'lemme');
    dessinerLemmes();
  }

  function montrerAvertissements(avertissements) {
    const ul = $('avertissements');
    ul.innerHTML = avertissements.map((a) => '<li>' + echapper(phrase(a)) + '</li>').join('');
    ul.hidden = avertissements.length === 0;
  }

  // ---- What the Worker says ----
  function recevoir(e) {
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
          courante = -1;
          grille.scrollTop = 0;
          montrerAvertissements(m.avertissements || []);
          annoncer(pluriel(m.nbOccurrences, 'forme') + ' dans le texte, ' + pluriel(m.nbFormes, 'forme') + ' différente' +
            (m.nbFormes > 1 ? 's' : '') + '.' + (m.avertissements || []).map((a) => ' ' + phrase(a)).join(''));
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
          if (m.refus) {
            visibles = new Uint32Array(0);
            $('compteRecherche').textContent = phrase(m.refus);
          } else {
            visibles = m.lignes.map((l) => l - 1);
            const f = m.lignes.length;
            $('compteRecherche').textContent = pluriel(f, 'forme') + ', ' + pluriel(m.attestations, 'attestation');
          }
          annoncer($('compteRecherche').textContent);
          grille.scrollTop = 0;
          dessiner();
        }
        libre();
        break;
      case 'lemmes':
        montrerLemmes(m);
        // Its download comes with the others; an answer to the order's change ends no wait.
        if (lemmesEnCours) {
          lemmesEnCours = false;
          annoncer('Liste des lemmes : ' + $('nbLemmes').textContent + '.');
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
        if (m.memoire) {
          // The core's memory only grows: the Worker goes, and a new one starts with none.
          worker.terminate();
          demarrer();
          liste = null;
          lemmes = null;
          $('liste').classList.add('replie');
          for (const id of ['lemmes', 'concordance', 'statistiques']) $(id).hidden = true;
          lemmesEnCours = false;
          erreur(phrase(m.message) + ' La limite est celle de cette page (2 Go pour son programme), non celle du ' +
            'navigateur. La mémoire prise a été rendue : vous pouvez lire un autre texte.');
          break;
        }
        if (m.lexique) lexiqueEnvoye = false;  // asked again at the next request
        erreur(m.message);
        break;
    }
  }

  // ---- The first rows come sooner when the Greek letters were laid out once already ----
  // Finding and shaping the fonts of polytonic letters took milliseconds on the way to the first
  // rows; every letter of the Greek blocks is laid out off screen (in the page's language, which
  // the choice of fonts depends on) while the core warms up.
  setTimeout(() => {
    let lettres = '';
    for (let u = 0x0370; u < 0x0400; ++u) lettres += String.fromCharCode(u);
    for (let u = 0x1F00; u < 0x2000; ++u) lettres += String.fromCharCode(u);
    $('glyphes').innerHTML = '<span></span><span></span>';
    for (const s of $('glyphes').children) s.dataset.lettres = lettres;
    void $('glyphes').offsetWidth;
  });

  // ---- Offline: the service worker keeps the page, the core and their files ----
  let horsLigne = false;
  function montrerHorsLigne() {
    if (!horsLigne) return;
    $('horsLigne').textContent = 'Disponible hors connexion' + (tailleLexique && tailleLexique.total
      ? ' (la liste des lemmes une fois le lexique téléchargé, ' + mega(tailleLexique.total) + ').' : '.');
  }
  if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === 'localhost' ||
      location.hostname === '127.0.0.1')) {
    navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).then(() => {
      horsLigne = true;
      montrerHorsLigne();
      document.body.dataset.horsLigne = 'oui';
    }).catch(() => {});
  }

  demarrer();
})();
