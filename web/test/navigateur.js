// Starts Debian's chromium headless for the tests and benchmarks: a fresh profile each time and
// no background traffic (this machine has no network beyond the package registries).
'use strict';
const fs = require('fs'), os = require('os'), path = require('path');
const puppeteer = require('puppeteer-core');

async function lancer() {
  const profil = fs.mkdtempSync(path.join(os.tmpdir(), 'pelvaro-chromium-'));
  const navigateur = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--user-data-dir=' + profil, '--lang=fr-FR'],
  });
  const fermer = navigateur.close.bind(navigateur);
  navigateur.close = async () => {
    await fermer();
    fs.rmSync(profil, { recursive: true, force: true });
  };
  return navigateur;
}

// Waits until the page shows a list with both downloads up to date.
async function attendrePret(page, delai = 120000) {
  await page.waitForFunction(() => document.body.dataset.etat === 'pret' || document.body.dataset.etat === 'erreur',
    { timeout: delai, polling: 10 });
  const etat = await page.evaluate(() => document.body.dataset.etat);
  if (etat !== 'pret') throw new Error('page en erreur : ' + await page.$eval('#erreur', (e) => e.textContent));
}

module.exports = { lancer, attendrePret };
