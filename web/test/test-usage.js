// The page as a new user meets it, in headless Chromium: a reference typed before the text,
// the layout on a phone and on a desktop (no sideways scroll, no header cut), the reader's
// warnings beside the counts (those of pelvaro-liste), refused patterns explained, the lexicon's
// failures told in its panel and cleared on retry, a page opened from disk, the keyboard's way
// from a file to a form's concordance and back, and the accessibility checker (axe-core)
// without critical or serious findings.
// Usage: node web/test/test-usage.js SITE PELVARO_LISTE [CAPTURES_DIR]
'use strict';
const fs = require('fs'), os = require('os'), path = require('path'), zlib = require('zlib');
const { spawnSync } = require('child_process');
const { servir } = require('./serveur');
const { lancer, attendrePret } = require('./navigateur');
const { cas, egal, vrai, telecharger, terminer } = require('./outils');

const [site, liste, captures] = process.argv.slice(2).map((a) => path.resolve(a));
const extrait = path.join(__dirname, 'antigone-extrait.txt');
const corpus = path.resolve(__dirname, '../../../shared/corpus/tlg0011.tlg002.txt');
const texte = fs.existsSync(corpus) ? corpus : extrait;
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'pelvaro-test-usage-'));
const TELEPHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const BUREAU = { width: 1366, height: 768 };

// A French sentence as the page writes it: with its capital.
const phrase = (t) => t.charAt(0).toUpperCase() + t.slice(1);
// pelvaro-liste's warnings for a file named as the page names it (run beside it).
function avertissementsListe(chemin) {
  const r = spawnSync(liste, [path.basename(chemin), '--statistiques'], { cwd: path.dirname(chemin), encoding: 'utf8' });
  return r.stderr.split('\n').filter((l) => l.startsWith('pelvaro-liste : avertissement : '))
    .map((l) => l.slice('pelvaro-liste : avertissement : '.length));
}
async function choisir(page, chemin) {
  await (await page.$('input[type=file]')).uploadFile(chemin);
  await page.waitForFunction((n) => document.getElementById('nomFichier').textContent.startsWith(n), {}, path.basename(chemin));
  await attendrePret(page);
}
async function ouvrir(navigateur, adresse, vue) {
  const page = await navigateur.newPage();
  if (vue) await page.setViewport(vue);
  await page.goto(adresse, { waitUntil: 'load' });
  return page;
}
// With CAPTURES_DIR: the whole page, and each part shown on its own (to look at them closely).
async function capturer(page, nom) {
  if (!captures) return;
  await page.screenshot({ path: path.join(captures, nom + '.png'), fullPage: true });
  for (const id of ['depot', 'liste', 'lemmes', 'concordance', 'statistiques']) {
    const e = await page.$('#' + id);
    if (await e.evaluate((x) => !x.hidden && x.getBoundingClientRect().height > 0)) {
      await e.screenshot({ path: path.join(captures, nom + '-' + id + '.png') });
    }
  }
}
// axe-core's findings on the page as it stands: [{ id, impact, nodes }].
async function verifierAcces(page) {
  if (!await page.evaluate(() => typeof axe !== 'undefined')) await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  return page.evaluate(async () => (await axe.run(document, { resultTypes: ['violations'] })).violations
    .map((v) => ({ id: v.id, impact: v.impact, noeuds: v.nodes.length, exemple: v.nodes[0].target.join(' ') })));
}

(async () => {
  const serveur = await servir(site);
  const adresse = 'http://127.0.0.1:' + serveur.address().port + '/';
  const navigateur = await lancer();
  const erreursPage = [];
  try {
    await cas('référence tapée avant de choisir le texte : dans le fichier téléchargé', async () => {
      const page = await ouvrir(navigateur, adresse);
      page.on('pageerror', (e) => erreursPage.push(String(e)));
      const REFERENCE = 'Sophocle, Antigone';
      await page.type('#reference', REFERENCE);
      egal(await page.$eval('#reference', (e) => e.value), REFERENCE, 'champ');
      await choisir(page, extrait);
      const f = path.join(tmp, 'reference.xls');
      spawnSync(liste, [extrait, '--reference', REFERENCE, '--formes', f, '--ecraser']);
      egal(Buffer.compare(await telecharger(page, 'Enregistrer les formes'), fs.readFileSync(f)), 0, 'liste des formes');
      await page.close();
    });

    await cas('avertissements de pelvaro-liste à côté des compteurs', async () => {
      const page = await ouvrir(navigateur, adresse);
      page.on('pageerror', (e) => erreursPage.push(String(e)));
      const grec = Buffer.from(fs.readFileSync(extrait).subarray(2).toString('utf16le'), 'utf8');
      // An image renamed: its signature, then compressed bytes.
      const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        zlib.deflateSync(Buffer.from(Array.from({ length: 20000 }, (_, i) => (i * 7919) % 251)))]);
      const cas = [['latin1.txt', Buffer.concat([grec, Buffer.from([0xe9])]), /UTF-8/],
        ['image.txt', png, /binaire/], ['vide.txt', Buffer.alloc(0), /vide/],
        ['francais.txt', Buffer.from('Un texte en français, sans un mot de grec.\n'), /aucune forme grecque/]];
      for (const [nom, octets, attendu] of cas) {
        const chemin = path.join(tmp, nom);
        fs.writeFileSync(chemin, octets);
        const messages = avertissementsListe(chemin);
        vrai(messages.some((m) => attendu.test(m)), nom + ' : pelvaro-liste dit ' + JSON.stringify(messages));
        await choisir(page, chemin);
        const r = await page.evaluate(() => {
          const ul = document.getElementById('avertissements');
          const compteurs = document.querySelector('.compteurs').getBoundingClientRect();
          const u = ul.getBoundingClientRect();
          return { textes: [...ul.children].map((li) => li.textContent), vu: !ul.hidden && u.height > 0,
            ecart: u.top - compteurs.bottom };
        });
        egal(JSON.stringify(r.textes), JSON.stringify(messages.map(phrase)), nom);
        vrai(r.vu && r.ecart >= 0 && r.ecart < 40, nom + ' : avertissements loin des compteurs (' + r.ecart + ' px)');
      }
      // A text that reads well says nothing.
      await choisir(page, extrait);
      egal(await page.$eval('#avertissements', (e) => e.hidden), true, 'avertissements du texte suivant');
      await page.close();
    });

    await cas('fichiers déposés hors de la zone : le premier est lu, et la page le dit', async () => {
      const page = await ouvrir(navigateur, adresse);
      page.on('pageerror', (e) => erreursPage.push(String(e)));
      const b64 = fs.readFileSync(extrait).toString('base64');
      await page.evaluate((b) => {
        const octets = Uint8Array.from(atob(b), (c) => c.charCodeAt(0));
        const dt = new DataTransfer();
        dt.items.add(new File([octets], 'premier.txt', { type: 'text/plain' }));
        dt.items.add(new File(['autre'], 'second.txt', { type: 'text/plain' }));
        document.querySelector('footer').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
      }, b64);
      await page.waitForFunction(() => document.getElementById('nomFichier').textContent.startsWith('premier.txt'));
      await attendrePret(page);
      egal(await page.$eval('#nomFichier', (e) => e.textContent), 'premier.txt – seul le premier des 2 fichiers déposés est lu', 'note');
      const formes = /^Formes différentes\t(\d+)/m.exec(spawnSync(liste, [extrait, '--statistiques'], { encoding: 'utf8' }).stdout)[1];
      egal(await page.$eval('#nbFormes', (e) => e.textContent.replace(/\s/g, '')), formes, 'formes du premier fichier');
      await page.close();
    });

    await cas('motif refusé : expliqué comme pelvaro-liste', async () => {
      const page = await ouvrir(navigateur, adresse);
      page.on('pageerror', (e) => erreursPage.push(String(e)));
      await choisir(page, extrait);
      for (const motif of ['λόγος ἐστί', '*' + 'a'.repeat(120)]) {
        const r = spawnSync(liste, [extrait, '--concordance', motif], { encoding: 'utf8' });
        const raison = /le motif .*$/m.exec(r.stderr)[0];
        await page.$eval('#motif', (e) => { e.value = ''; });
        await page.type('#motif', motif);
        await attendrePret(page);
        egal(await page.$eval('#compteRecherche', (e) => e.textContent), phrase(raison), 'recherche « ' + motif.slice(0, 12) + ' »');
        await page.click('#boutonConcordance');
        await attendrePret(page);
        egal(await page.$eval('#resumeConcordance', (e) => e.textContent), phrase(raison), 'concordance');
      }
      await page.close();
    });

    for (const [nom, vue] of [['téléphone 390×844', TELEPHONE], ['bureau 1366×768', BUREAU]]) {
      await cas('mise en page, ' + nom + ' : ni défilement de côté, ni en-tête coupé', async () => {
        const page = await ouvrir(navigateur, adresse, vue);
        page.on('pageerror', (e) => erreursPage.push(String(e)));
        await capturer(page, (vue === BUREAU ? 'bureau' : 'telephone') + '-accueil');
        await choisir(page, texte);
        await page.click('#boutonStatistiques');
        await attendrePret(page);
        await page.click('#boutonLemmes');
        await attendrePret(page, 300000);
        await page.type('#motif', 'kak*');
        await attendrePret(page);
        await page.click('#boutonConcordance');
        await attendrePret(page);
        await capturer(page, vue === BUREAU ? 'bureau' : 'telephone');
        const r = await page.evaluate(() => {
          const largeur = (e) => e.getBoundingClientRect().width;
          const coupes = [];
          for (const g of document.querySelectorAll('[role=grid]')) {
            const lignes = g.querySelectorAll('.ligne');
            [...g.querySelectorAll('[role=columnheader]')].forEach((h, k) => {
              if (!h.getClientRects().length) return;  // a column left out at this width
              if (h.scrollWidth > h.clientWidth + 1) coupes.push(h.textContent + ' (en-tête coupé)');
              const cellule = lignes[0] && lignes[0].children[k];
              if (cellule && largeur(cellule) + 1 < largeur(h)) coupes.push(h.textContent + ' (colonne plus étroite)');
            });
          }
          // Percentages and numbers on one line.
          const replies = [...document.querySelectorAll('#frequentes td:nth-child(4), #chiffres td:last-child')]
            .filter((td) => { const r = document.createRange(); r.selectNodeContents(td); return r.getClientRects().length > 1; });
          const formes = document.querySelector('#grille .entete [role=columnheader]:nth-child(2)');
          return { defilement: document.documentElement.scrollWidth - window.innerWidth, coupes,
            replies: replies.map((td) => td.textContent), formes: largeur(formes), grille: largeur(document.getElementById('grille')),
            zipf: largeur(document.querySelector('#zipf svg')) };
        });
        egal(r.defilement, 0, 'défilement horizontal (px)');
        egal(r.coupes.join(', '), '', 'colonnes');
        egal(r.replies.join(', '), '', 'nombres sur deux lignes');
        // On a phone the forms take the room; on a desktop they have enough of it.
        vrai(vue === BUREAU ? r.formes >= 250 : r.formes >= 0.4 * r.grille, 'colonne des formes : ' + r.formes + ' px sur ' + r.grille);
        vrai(r.zipf >= 300, 'graphique de Zipf : ' + r.zipf + ' px');
        const tous = await verifierAcces(page);
        const constats = tous.filter((v) => v.impact === 'critical' || v.impact === 'serious');
        egal(JSON.stringify(constats), '[]', 'axe-core (critique ou grave)');
        console.log('     axe-core : ' + (tous.map((v) => v.id + ' (' + v.impact + ', ' + v.noeuds + ')').join(', ') || 'rien'));
        await page.close();
      });
    }

    await cas('au clavier : du fichier à la concordance d’une forme, et retour', async () => {
      const page = await ouvrir(navigateur, adresse, BUREAU);
      page.on('pageerror', (e) => erreursPage.push(String(e)));
      await page.focus('#fichier');
      await choisir(page, extrait);
      let tabs = 0;
      while (await page.evaluate(() => document.activeElement.id) !== 'grille' && tabs < 30) {
        await page.keyboard.press('Tab');
        ++tabs;
      }
      egal(await page.evaluate(() => document.activeElement.id), 'grille', 'la grille prend le focus');
      const defilementPage = await page.evaluate(() => window.scrollY);
      const courante = () => page.evaluate(() => {
        const g = document.getElementById('grille');
        const l = document.getElementById(g.getAttribute('aria-activedescendant'));
        return l && { rang: Number(l.getAttribute('aria-rowindex')), forme: l.children[1].textContent,
          vue: l.getBoundingClientRect().bottom <= g.getBoundingClientRect().bottom + 1, defile: g.scrollTop };
      });
      egal((await courante()).rang, 2, 'première ligne courante');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      egal((await courante()).rang, 4, 'deux lignes plus bas');
      await page.keyboard.press('PageDown');
      const apres = await courante();
      vrai(apres.rang > 10 && apres.vue && apres.defile > 0, 'Page suivante : ' + JSON.stringify(apres));
      egal(await page.evaluate(() => window.scrollY), defilementPage, 'la page défile sous les flèches');
      await page.keyboard.press('Enter');
      await attendrePret(page);
      const r = await page.evaluate(() => ({ focus: document.activeElement.id, visible: !document.getElementById('concordance').hidden,
        titre: document.getElementById('titreConcordance').textContent, lignes: document.querySelectorAll('#lignesConcordance tr').length }));
      vrai(r.visible, 'concordance cachée');
      egal(r.titre, 'Concordance de « ' + apres.forme + ' »', 'titre');
      const attendues = spawnSync(liste, [extrait, '--concordance', apres.forme, '--exacte'], { encoding: 'utf8' }).stdout
        .split('\n').slice(1).filter(Boolean).length;
      egal(r.lignes, attendues, 'passages');
      egal(r.focus, 'titreConcordance', 'focus dans le panneau');
      await page.keyboard.press('Tab');
      egal(await page.evaluate(() => document.activeElement.textContent), 'Fermer', 'Tab mène à « Fermer »');
      await page.keyboard.press('Enter');
      egal(await page.evaluate(() => [document.getElementById('concordance').hidden, document.activeElement.id].join(' ')),
        'true grille', 'panneau fermé, focus rendu à la grille');
      // Escape closes the statistics, opened from their button, and gives the focus back to it.
      await page.focus('#boutonStatistiques');
      await page.keyboard.press('Enter');
      await attendrePret(page);
      egal(await page.evaluate(() => document.activeElement.id), 'titreStatistiques', 'focus dans les statistiques');
      await page.keyboard.press('Escape');
      egal(await page.evaluate(() => [document.getElementById('statistiques').hidden, document.activeElement.id].join(' ')),
        'true boutonStatistiques', 'Échap');
      await page.close();
    });

    await cas('lexique introuvable ou coupé : dit dans son panneau, en français, effacé après un essai réussi', async () => {
      // A server of its own: another origin, whose service worker keeps no lexicon yet.
      const serveur2 = await servir(site);
      const page = await ouvrir(navigateur, 'http://127.0.0.1:' + serveur2.address().port + '/');
      page.on('pageerror', (e) => erreursPage.push(String(e)));
      await choisir(page, extrait);
      const essai = async (cliquer = true) => {
        if (cliquer) await page.click('#boutonLemmes');
        await page.waitForFunction(() => !document.getElementById('erreurLemmes').hidden ||
          !document.getElementById('contenuLemmes').hidden, { timeout: 300000 });
        return page.evaluate(() => ({ erreur: document.getElementById('erreurLemmes').hidden ? null : document.getElementById('erreurLemmes').textContent,
          haut: document.getElementById('erreur').hidden, attente: document.getElementById('attenteLemmes').hidden }));
      };
      // Its size is said before the first download, by the sizes the build wrote beside the site.
      const tailles = JSON.parse(fs.readFileSync(path.join(site, 'taille-lexique.json'), 'utf8'));
      const mo = Math.round(Object.values(tailles).reduce((a, b) => a + b, 0) / 1e6);
      await page.waitForFunction(() => document.getElementById('boutonLemmes').textContent !== 'Lemmes…');
      egal(await page.$eval('#boutonLemmes', (e) => e.textContent), 'Lemmes… (' + mo + ' Mo à télécharger une fois)', 'bouton');
      serveur2.pannes.set('/lexique/lexique.bin', 404);
      let r = await essai();
      vrai(await page.$eval('#erreurLemmes', (e) => { const b = e.getBoundingClientRect(); return b.top >= 0 && b.bottom <= innerHeight; }),
        'message hors de la vue');
      vrai(r.erreur && r.erreur.includes("n'a pas pu être téléchargé (erreur 404"), 'erreur 404 : ' + r.erreur);
      vrai(r.haut && r.attente, 'message ailleurs que dans le panneau, ou barre restée');
      serveur2.pannes.set('/lexique/lexique.bin', 'coupure');
      r = await essai();
      vrai(r.erreur && r.erreur.includes('interrompue') && !/network|error/i.test(r.erreur), 'coupure : ' + r.erreur);
      // A slow server: the page shows it works, the bar in view.
      serveur2.pannes.set('/lexique/lexique.bin', { retard: 2000 });
      await page.click('#boutonLemmes');
      await page.waitForFunction(() => !document.getElementById('occupe').hidden, { timeout: 10000 });
      vrai(await page.$eval('#progressionLemmes', (e) => { const b = e.getBoundingClientRect(); return b.height > 0 && b.top >= 0 && b.bottom <= innerHeight; }),
        'barre du lexique hors de la vue');
      egal(await page.$eval('#erreurLemmes', (e) => e.hidden), true, 'erreur restée pendant le nouvel essai');
      serveur2.pannes.clear();
      r = await essai(false);
      egal(r.erreur, null, 'erreur restée après le succès');
      await attendrePret(page, 300000);
      egal(await page.$eval('#occupe', (e) => e.hidden), true, 'signe de travail resté');
      egal(await page.$eval('#boutonLemmes', (e) => e.textContent), 'Lemmes…', 'bouton une fois le lexique téléchargé');
      vrai(Number(await page.$eval('#grilleLemmes', (e) => e.getAttribute('aria-rowcount'))) > 1, 'liste des lemmes vide');
      await page.close();
      serveur2.close();
    });

    await cas('le serveur du projet dit la longueur de ce qu’il envoie, et le compresse au besoin', async () => {
      const http = require('http');
      const entetes = (encodage) => new Promise((ok, ko) => http.get(adresse + 'lexique/devineur.bin',
        { headers: encodage ? { 'Accept-Encoding': encodage } : {} }, (res) => {
          let n = 0;
          res.on('data', (d) => { n += d.length; });
          res.on('end', () => ok({ longueur: Number(res.headers['content-length']), recus: n, encodage: res.headers['content-encoding'] }));
        }).on('error', ko));
      const brut = await entetes(null), gz = await entetes('gzip, deflate, br');
      egal(brut.longueur, fs.statSync(path.join(site, 'lexique/devineur.bin')).size, 'longueur sans compression');
      egal(brut.recus, brut.longueur, 'octets reçus');
      egal(gz.encodage, 'gzip', 'compression');
      vrai(gz.longueur === gz.recus && gz.longueur < brut.longueur, 'longueur compressée : ' + JSON.stringify(gz));
    });

    await cas('texte du préchauffage des polices : ni sélectionné, ni trouvé par la recherche du navigateur', async () => {
      const page = await ouvrir(navigateur, adresse);
      page.on('pageerror', (e) => erreursPage.push(String(e)));
      await page.waitForFunction(() => document.getElementById('glyphes').children.length > 0);
      const r = await page.evaluate(() => {
        const rare = '\u0370\u0371\u0372';  // letters of the warm-up, found nowhere else in the page
        getSelection().selectAllChildren(document.body);
        const selection = getSelection().toString();
        getSelection().removeAllRanges();
        return { selection: selection.includes(rare), trouve: window.find(rare), texte: document.body.innerText.includes(rare) };
      });
      egal(JSON.stringify(r), JSON.stringify({ selection: false, trouve: false, texte: false }), 'texte caché');
      await page.close();
    });

    await cas('mémoire épuisée : la page le dit, rend la mémoire (un nouveau cœur) et lit le texte suivant', async () => {
      // A core that runs out of memory on a given file, as it would on a text too large for the page.
      const copie = path.join(tmp, 'site-memoire');
      fs.cpSync(site, copie, { recursive: true });
      const w = path.join(copie, 'worker.js');
      const avant = fs.readFileSync(w, 'utf8');
      const apres = avant.replace('  analyser({ fichier, numero }) {\n    analyse = numero;', '  analyser({ fichier, numero }) {\n    analyse = numero;\n' +
        "    if (fichier.name === 'trop-grand.txt') return envoyer({ type: 'erreur', message: 'Mémoire insuffisante pour ce texte.', memoire: true });");
      vrai(apres !== avant, 'worker.js a changé : le test ne sait plus simuler la mémoire épuisée');
      fs.writeFileSync(w, apres);
      const serveur3 = await servir(copie);
      const page = await navigateur.newPage();
      page.on('pageerror', (e) => erreursPage.push(String(e)));
      await page.evaluateOnNewDocument(() => {
        const W = window.Worker;
        window.coeursDemarres = 0;
        window.Worker = class extends W { constructor(...a) { super(...a); ++window.coeursDemarres; } };
      });
      try {
        await page.goto('http://127.0.0.1:' + serveur3.address().port + '/', { waitUntil: 'load' });
        const gros = path.join(tmp, 'trop-grand.txt');
        fs.copyFileSync(extrait, gros);
        await (await page.$('input[type=file]')).uploadFile(gros);
        await page.waitForFunction(() => document.body.dataset.etat === 'erreur', { timeout: 60000 });
        const message = await page.$eval('#erreur', (e) => e.textContent);
        vrai(message.startsWith('Mémoire insuffisante') && message.includes('limite est celle de cette page') &&
          message.includes('rendue'), 'message : ' + message);
        egal(await page.evaluate(() => window.coeursDemarres), 2, 'cœurs démarrés');
        await choisir(page, extrait);
        vrai(Number(await page.$eval('#nbFormes', (e) => e.textContent.replace(/\s/g, ''))) > 0, 'texte suivant');
        egal(await page.$eval('#erreur', (e) => e.hidden), true, 'message resté');
      } finally {
        await page.close();
        serveur3.close();
      }
    });

    await cas('page ouverte depuis le disque : dit de passer par une adresse web', async () => {
      const page = await navigateur.newPage();
      await page.goto('file://' + path.resolve(site, 'index.html'), { waitUntil: 'load' });
      await page.waitForFunction(() => !document.getElementById('erreur').hidden, { timeout: 20000 });
      vrai((await page.$eval('#erreur', (e) => e.textContent)).includes('adresse web'), 'message');
      await page.close();
    });

    await cas('aucune erreur JavaScript', async () => egal(erreursPage.join('\n'), '', 'erreurs'));
  } finally {
    await navigateur.close();
    serveur.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  terminer();
})().catch(terminer);
