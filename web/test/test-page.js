// Drives the built page in headless Chromium: loads a Greek text as a user would, compares the
// downloads (forms, codes, lemmas) with pelvaro-liste byte for byte, searches, opens a
// concordance and the statistics,
// checks that no English label shows, that a dropped file is read, and that the page works
// offline once loaded.
// Usage: node web/test/test-page.js SITE PELVARO_LISTE
'use strict';
const fs = require('fs'), os = require('os'), path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const { servir } = require('./serveur');
const { lancer, attendrePret } = require('./navigateur');
const { cas, egal, vrai, telecharger, memesOctets, terminer } = require('./outils');

const [site, liste] = process.argv.slice(2);
const corpus = path.resolve(__dirname, '../../../shared/corpus/tlg0011.tlg002.txt');
const extrait = path.join(__dirname, 'antigone-extrait.txt');
// A real text when the corpus is beside the project, the shipped excerpt otherwise.
const texte = fs.existsSync(corpus) ? corpus : extrait;
const REFERENCE = 'Sophocle, Antigone – éd. Perseus';
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'pelvaro-test-web-'));

// The concordance lines pelvaro-liste writes for a pattern, without its header line.
function concordanceListe(motif) {
  return sortieListe([texte, '--concordance', motif]).stdout.split('\n').slice(1).filter(Boolean);
}

// What pelvaro-liste writes for the same text, order and reference.
function attendus(ordre) {
  const formes = path.join(tmp, ordre + '.xls'), codes = path.join(tmp, ordre + '.txt');
  execFileSync(liste, [texte, '--ordre', ordre, '--reference', REFERENCE, '--formes', formes, '--codes', codes,
    '--ecraser'], { stdio: ['ignore', 'ignore', 'pipe'] });
  return { formes: fs.readFileSync(formes), codes: fs.readFileSync(codes) };
}
function sortieListe(args) {
  const r = spawnSync(liste, args, { encoding: 'utf8' });
  if (r.status !== 0) throw new Error('pelvaro-liste : ' + r.stderr);
  return r;
}

(async () => {
  const serveur = await servir(site);
  const adresse = 'http://127.0.0.1:' + serveur.address().port + '/';
  const navigateur = await lancer();
  const page = await navigateur.newPage();
  const erreursPage = [];
  page.on('pageerror', (e) => erreursPage.push(String(e)));
  try {
    await page.goto(adresse, { waitUntil: 'load' });

    await cas('pas de libellé anglais, bouton « Choisir un fichier… »', async () => {
      const r = await page.evaluate(() => {
        const visibles = [...document.querySelectorAll('body *')].filter((e) => e.getClientRects().length > 0);
        const textes = [document.body.innerText];
        for (const e of document.querySelectorAll('[placeholder],[title],[aria-label],input[type=button],input[type=submit]'))
          textes.push(e.placeholder || '', e.title || '', e.getAttribute('aria-label') || '', e.value || '');
        const fichier = document.querySelector('input[type=file]');
        const s = getComputedStyle(fichier);
        const bouton = [...document.querySelectorAll('label')].find((l) => l.htmlFor === fichier.id);
        return { texte: textes.join('\n'), fichierVu: fichier.getBoundingClientRect().width > 1 && s.opacity !== '0',
          bouton: bouton && bouton.getClientRects().length > 0 ? bouton.textContent : null,
          lang: document.documentElement.lang, nbVisibles: visibles.length };
      });
      egal(r.lang, 'fr', 'langue de la page');
      egal(r.bouton, 'Choisir un fichier…', 'bouton de choix');
      vrai(!r.fichierVu, "le contrôle du navigateur (« Choose File ») est visible");
      const anglais = /\b(Choose|File|Files|No file|Browse|Upload|Download|Save|Search|Close|Open|Loading|Statistics|Submit|Reset|Order|Reference|Form|Forms|Count|Rank|Frequency)\b/;
      const m = r.texte.match(anglais);
      vrai(!m, 'libellé anglais : ' + (m && m[0]));
    });

    // The progress bar, as the Worker reports: recorded while the text is read.
    await page.evaluate(() => {
      window.progressionVue = [];
      new MutationObserver(() => {
        if (!document.getElementById('attente').hidden) window.progressionVue.push(document.getElementById('progression').value);
      }).observe(document.body, { attributes: true, subtree: true, childList: true });
    });
    const input = await page.$('input[type=file]');
    await input.uploadFile(texte);
    await attendrePret(page);
    await cas('barre de progression pendant le travail du cœur', async () => {
      const vues = await page.evaluate(() => window.progressionVue);
      vrai(vues.length > 0 && Math.max(...vues) >= 80, 'progression vue : ' + vues.join(' '));
      egal(await page.$eval('#attente', (e) => e.hidden), true, 'barre cachée une fois la liste montrée');
    });

    await cas('la liste et ses compteurs sont ceux de pelvaro-liste', async () => {
      const r = sortieListe([texte, '--statistiques']);
      const occurrences = Number(/^Occurrences\t(\d+)/m.exec(r.stdout)[1]);
      const formes = Number(/^Formes différentes\t(\d+)/m.exec(r.stdout)[1]);
      const page1 = await page.evaluate(() => ({
        occ: document.getElementById('nbOccurrences').textContent.replace(/\s/g, ''),
        formes: document.getElementById('nbFormes').textContent.replace(/\s/g, ''),
        lignesDom: document.querySelectorAll('#lignes .ligne').length,
        lignes: Number(document.getElementById('grille').getAttribute('aria-rowcount')) - 1,  // the header is a row
        premiere: document.querySelector('#lignes .ligne span:nth-child(2)').textContent,
        // Numbers and counts written as the counters are: thousands apart.
        nombres: [...document.querySelectorAll('#lignes .ligne span:nth-child(odd)')].map((s) => s.textContent)
          .filter((t) => !/^\d{1,3}(\u202f\d{3})*$/.test(t)),
      }));
      egal(page1.nombres.join(' '), '', 'nombres de la grille mal écrits');
      egal(Number(page1.occ), occurrences, 'occurrences');
      egal(Number(page1.formes), formes, 'formes différentes');
      egal(page1.lignes, formes, 'lignes de la grille');
      vrai(page1.lignesDom > 5 && page1.lignesDom < 120, 'la grille met ' + page1.lignesDom + ' lignes dans la page');
      const premiere = sortieListe([texte]).stdout.split('\n')[1].split('\t')[0];
      egal(page1.premiere, premiere, 'première forme');
    });

    await page.type('input[name=reference]', REFERENCE);
    await attendrePret(page);
    for (const [valeur, ordre] of [['0', 'alphabetique'], ['1', 'frequences'], ['2', 'a-tergo']]) {
      await cas('téléchargements identiques à pelvaro-liste, ordre ' + ordre, async () => {
        await page.click('input[name=ordre][value="' + valeur + '"]');
        await attendrePret(page);
        const a = attendus(ordre);
        memesOctets(await telecharger(page, 'Enregistrer les formes'), a.formes, 'liste des formes');
        memesOctets(await telecharger(page, 'Enregistrer les codes'), a.codes, 'liste des codes');
      });
    }
    // The lexicon comes over only when asked for; then the list follows the order and the reference.
    await cas('lexique téléchargé seulement à la demande', async () => {
      egal(await page.evaluate(() => performance.getEntriesByType('resource').filter((r) => r.name.includes('/lexique/')).length),
        0, 'fichiers du lexique déjà demandés');
      await page.click('#boutonLemmes');
      await attendrePret(page, 300000);
      vrai(await page.evaluate(() => !document.getElementById('lemmes').hidden), 'liste des lemmes cachée');
    });
    for (const [valeur, ordre] of [['2', 'a-tergo'], ['1', 'frequences'], ['0', 'alphabetique']]) {
      await cas('liste des lemmes identique à pelvaro-liste, ordre ' + ordre, async () => {
        if (valeur !== '2') {
          await page.click('input[name=ordre][value="' + valeur + '"]');
          await attendrePret(page);
        }
        const f = path.join(tmp, ordre + '-lemmes.xls');
        execFileSync(liste, [texte, '--ordre', ordre, '--reference', REFERENCE, '--enregistrer-lemmes', f, '--ecraser'],
          { stdio: ['ignore', 'ignore', 'pipe'] });
        memesOctets(await telecharger(page, 'Enregistrer les lemmes'), fs.readFileSync(f), 'liste des lemmes');
        egal(await page.$eval('#lienLemmes', (e) => e.download), path.basename(texte).replace(/\.[^.]*$/, '') + '-lemmes.xls',
          'nom proposé');
        // The rows shown are those of pelvaro-liste --lemmes (headword, count, forms, status, list, grouped).
        const attendues = sortieListe([texte, '--ordre', ordre, '--lemmes']).stdout.split('\n').slice(1).filter(Boolean);
        const r = await page.evaluate(() => ({
          nombre: Number(document.getElementById('grilleLemmes').getAttribute('aria-rowcount')) - 1,
          lignes: [...document.querySelectorAll('#lignesLemmes .ligne')].map((l) => [...l.children].map((c) => c.textContent).join('\t')),
        }));
        egal(r.nombre, attendues.length, 'lignes de la liste des lemmes');
        vrai(r.lignes.length > 5 && r.lignes.length < 120, 'la grille met ' + r.lignes.length + ' lignes dans la page');
        for (let k = 0; k < r.lignes.length; ++k) egal(r.lignes[k], attendues[k], 'ligne ' + (k + 1) + ' des lemmes');
      });
    }

    const MOTIF = 'kak*';  // Beta Code, accent-blind: κακ-
    await cas('recherche par motif (Beta Code, sans accents)', async () => {
      await page.type('#motif', MOTIF);
      await attendrePret(page);
      const occurrences = concordanceListe(MOTIF).length;
      const r = await page.evaluate(() => ({
        compte: document.getElementById('compteRecherche').textContent,
        formes: [...document.querySelectorAll('#lignes .ligne span:nth-child(2)')].map((s) => s.textContent),
      }));
      const m = /^([\d\s ]+) formes?, ([\d\s ]+) attestations?$/.exec(r.compte);
      vrai(m, 'compte : ' + r.compte);
      egal(Number(m[2].replace(/\D/g, '')), occurrences, 'attestations trouvées');
      const nu = (f) => f.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
      vrai(r.formes.length > 0 && r.formes.every((f) => nu(f).startsWith('κακ')), 'formes montrées : ' + r.formes.slice(0, 5).join(' '));
    });

    await cas('concordance du motif', async () => {
      await page.click('#boutonConcordance');
      await attendrePret(page);
      const attendues = concordanceListe(MOTIF);
      const r = await page.evaluate(() => ({
        visible: !document.getElementById('concordance').hidden,
        resume: document.getElementById('resumeConcordance').textContent,
        lignes: [...document.querySelectorAll('#lignesConcordance tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
      }));
      vrai(r.visible, 'concordance cachée');
      egal(r.lignes.length, attendues.length, 'lignes de concordance (' + r.resume + ')');
      // pelvaro-liste: file TAB line TAB before TAB form TAB after TAB passage (the page has no passage yet).
      const premiere = attendues[0].split('\t');
      egal(r.lignes[0].join('\t'), premiere.slice(1, 5).join('\t'), 'première ligne');
    });

    await cas('statistiques et graphique de Zipf', async () => {
      await page.click('#boutonStatistiques');
      await attendrePret(page);
      const attendu = sortieListe([texte, '--statistiques']).stdout;
      const r = await page.evaluate(() => ({
        visible: !document.getElementById('statistiques').hidden,
        chiffres: [...document.querySelectorAll('#chiffres tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
        frequentes: document.querySelectorAll('#frequentes tbody tr').length,
        points: (document.querySelector('#zipf polyline') || { getAttribute: () => '' }).getAttribute('points').split(' ').length,
      }));
      vrai(r.visible, 'statistiques cachées');
      const hapax = Number(/^Hapax\t(\d+)/m.exec(attendu)[1]);
      const ligneHapax = r.chiffres.find((c) => c[0] === 'Hapax');
      egal(Number(ligneHapax[1].replace(/\D/g, '')), hapax, 'hapax');
      const ratio = /^Formes\/occurrences \(%\)\t([\d.]+)/m.exec(attendu)[1].replace('.', ',') + ' %';
      egal(r.chiffres.find((c) => c[0] === 'Formes/occurrences')[1], ratio, 'formes/occurrences');
      egal(r.frequentes, 20, 'formes les plus fréquentes');
      vrai(r.points >= 4, 'courbe de Zipf vide');
    });

    await cas('un fichier déposé est lu', async () => {
      const octets = fs.readFileSync(extrait).toString('base64');
      await page.evaluate((b64) => {
        const b = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const dt = new DataTransfer();
        dt.items.add(new File([b], 'extrait.txt', { type: 'text/plain' }));
        document.getElementById('depot').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
      }, octets);
      await page.waitForFunction(() => document.body.dataset.etat === 'travail' || document.getElementById('nomFichier').textContent === 'extrait.txt');
      await attendrePret(page);
      const r = sortieListe([extrait, '--statistiques']);
      const formes = Number(/^Formes différentes\t(\d+)/m.exec(r.stdout)[1]);
      egal(Number(await page.$eval('#nbFormes', (e) => e.textContent.replace(/\s/g, ''))), formes, 'formes du texte déposé');
      const a = (() => {
        const f = path.join(tmp, 'depot.txt');
        execFileSync(liste, [extrait, '--codes', f, '--ecraser'], { stdio: 'ignore' });
        return fs.readFileSync(f);
      })();
      memesOctets(await telecharger(page, 'Enregistrer les codes'), a, 'codes du texte déposé');
      egal(await page.$eval('#lienFormes', (e) => e.download), 'extrait.xls', 'nom proposé');
    });

    // UTF-8 without a mark is read twice (its encoding depends on all of it), through the page's
    // block reads; an empty text gives an empty list.
    for (const [nom, contenu] of [['extrait.utf8.txt', Buffer.from(fs.readFileSync(extrait).subarray(2).toString('utf16le'), 'utf8')],
      ['vide.txt', Buffer.alloc(0)]]) {
      await cas('texte ' + nom + ' : téléchargements identiques à pelvaro-liste', async () => {
        const chemin = path.join(tmp, nom);
        fs.writeFileSync(chemin, contenu);
        await (await page.$('input[type=file]')).uploadFile(chemin);
        await page.waitForFunction((n) => document.getElementById('nomFichier').textContent === n, {}, nom);
        await attendrePret(page);
        const formes = path.join(tmp, nom + '.xls'), codes = path.join(tmp, nom + '.codes');
        execFileSync(liste, [chemin, '--reference', REFERENCE, '--formes', formes, '--codes', codes, '--ecraser'],
          { stdio: 'ignore' });
        memesOctets(await telecharger(page, 'Enregistrer les formes'), fs.readFileSync(formes), 'liste des formes');
        memesOctets(await telecharger(page, 'Enregistrer les codes'), fs.readFileSync(codes), 'liste des codes');
      });
    }

    await cas('un second texte remplace le premier', async () => {
      const f = await page.$('input[type=file]');
      await f.uploadFile(extrait);
      await f.uploadFile(texte);
      // The answers still due about the first text must neither show it nor end the wait.
      await attendrePret(page);
      const formes = Number(/^Formes différentes\t(\d+)/m.exec(sortieListe([texte, '--statistiques']).stdout)[1]);
      egal(Number(await page.$eval('#nbFormes', (e) => e.textContent.replace(/\s/g, ''))), formes, 'formes montrées');
      await new Promise((ok) => setTimeout(ok, 300));
      egal(await page.evaluate(() => document.body.dataset.etat), 'pret', 'état');
    });

    await cas('hors connexion une fois chargée', async () => {
      await page.waitForFunction(() => document.body.dataset.horsLigne === 'oui', { timeout: 30000 });
      await page.setOfflineMode(true);
      await page.reload({ waitUntil: 'load' });
      const input2 = await page.$('input[type=file]');
      await input2.uploadFile(extrait);
      await attendrePret(page);
      vrai(Number(await page.$eval('#nbFormes', (e) => e.textContent.replace(/\s/g, ''))) > 0, 'liste vide hors connexion');
      // The lexicon fetched once is kept too.
      await page.click('#boutonLemmes');
      await attendrePret(page, 300000);
      const f = path.join(tmp, 'hors-ligne-lemmes.xls');
      execFileSync(liste, [extrait, '--enregistrer-lemmes', f, '--ecraser'], { stdio: 'ignore' });
      memesOctets(await telecharger(page, 'Enregistrer les lemmes'), fs.readFileSync(f), 'liste des lemmes hors connexion');
      await page.setOfflineMode(false);
    });

    await cas('un navigateur qui ne peut compiler le cœur le dit en français', async () => {
      // What a browser without WebAssembly's vector instructions meets: a core it cannot compile.
      const copie = path.join(tmp, 'site-sans-coeur');
      fs.cpSync(site, copie, { recursive: true });
      fs.writeFileSync(path.join(copie, 'pelvaro.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 0x7f]));
      const serveur2 = await servir(copie);
      const page2 = await navigateur.newPage();
      try {
        await page2.goto('http://127.0.0.1:' + serveur2.address().port + '/', { waitUntil: 'load' });
        await page2.waitForFunction(() => !document.getElementById('erreur').hidden, { timeout: 60000 });
        vrai((await page2.$eval('#erreur', (e) => e.textContent)).includes('n’a pas pu démarrer dans ce navigateur'), 'message');
        await (await page2.$('input[type=file]')).uploadFile(extrait);
        await page2.waitForFunction(() => document.body.dataset.etat === 'erreur', { timeout: 60000 });
        vrai((await page2.$eval('#erreur', (e) => e.textContent)).includes('SIMD'), 'message après un texte');
      } finally {
        await page2.close();
        serveur2.close();
      }
    });

    await cas('aucune erreur JavaScript', async () => egal(erreursPage.join('\n'), '', 'erreurs'));
  } finally {
    await navigateur.close();
    serveur.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  terminer();
})().catch(terminer);
