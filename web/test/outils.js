// What the page's Chromium checks share: named cases that report and count, comparisons with
// French messages, and the bytes behind a download link.
'use strict';

const compte = { reussis: 0, echoues: 0 };
// PELVARO_CAS=regex runs only the cases whose name matches (while working on one).
const filtre = process.env.PELVARO_CAS ? new RegExp(process.env.PELVARO_CAS) : null;
async function cas(nom, f) {
  if (filtre && !filtre.test(nom)) return;
  try {
    await f();
    ++compte.reussis;
    console.log('ok   ' + nom);
  } catch (e) {
    ++compte.echoues;
    console.log('FAIL ' + nom + '\n     ' + String(e && e.stack || e).split('\n').slice(0, 4).join('\n     '));
  }
}
function egal(a, b, quoi) { if (a !== b) throw new Error(quoi + ' : ' + JSON.stringify(a) + ' au lieu de ' + JSON.stringify(b)); }
function vrai(c, quoi) { if (!c) throw new Error(quoi); }

// The bytes behind a download link, as the browser would save them.
async function telecharger(page, texteLien) {
  const b64 = await page.evaluate(async (t) => {
    const a = [...document.querySelectorAll('a[download]')].find((x) => x.textContent.trim() === t);
    if (!a || !a.href) return null;
    const octets = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
    let s = '';
    for (let i = 0; i < octets.length; i += 8192) s += String.fromCharCode(...octets.subarray(i, i + 8192));
    return btoa(s);
  }, texteLien);
  vrai(b64 !== null, 'lien « ' + texteLien + ' » absent ou vide');
  return Buffer.from(b64, 'base64');
}

function memesOctets(obtenu, attendu, quoi) {
  if (Buffer.compare(obtenu, attendu) === 0) return;
  let i = 0;
  while (i < obtenu.length && i < attendu.length && obtenu[i] === attendu[i]) ++i;
  throw new Error(quoi + ' : ' + obtenu.length + ' octets au lieu de ' + attendu.length + ', premier écart à ' + i);
}

// Prints the tally and ends the process (failed if any case failed).
function terminer(erreur) {
  if (erreur) {
    console.log('FAIL ' + (erreur.stack || erreur));
    ++compte.echoues;
  }
  console.log(compte.reussis + ' passed, ' + compte.echoues + ' failed');
  process.exit(compte.echoues === 0 ? 0 : 1);
}

module.exports = { cas, egal, vrai, telecharger, memesOctets, terminer };
