/*
 * Keeps one list of recent paths for each key in QSettings, under "recents/<cle>". Reading cleans
 * the stored list; each change reads that cleaned list, edits it and writes it back.
 */
#include "ui/commun/fichiers_recents.h"

#include <QSettings>

namespace pelvaro {
namespace {

QString cleReglage(const QString& cle) { return QStringLiteral("recents/") + cle; }

}  // namespace

QStringList FichiersRecents(const QString& cle) {
    // Empty entries and duplicates are dropped and the list is cut to kNbFichiersRecents, whatever
    // the settings hold.
    QStringList r = QSettings().value(cleReglage(cle)).toStringList();
    r.removeAll(QString());
    r.removeDuplicates();
    return r.mid(0, kNbFichiersRecents);
}

void AjouterFichierRecent(const QString& chemin, const QString& cle) {
    QStringList r = FichiersRecents(cle);
    // Removing before prepending keeps a single entry per path: adding "b" to ["a","b","c"] gives
    // ["b","a","c"].
    r.removeAll(chemin);
    r.prepend(chemin);
    QSettings().setValue(cleReglage(cle), r.mid(0, kNbFichiersRecents));
}

void RetirerFichierRecent(const QString& chemin, const QString& cle) {
    QStringList r = FichiersRecents(cle);
    r.removeAll(chemin);
    QSettings().setValue(cleReglage(cle), r);
}

QString TexteEntreeRecente(int rang, const QString& chemin) {
    QString affiche = chemin;
    // Doubling "&" stops the menu from reading an ampersand in the path as a mnemonic. Rank 0
    // gives "&1", so the first entry's key is 1.
    affiche.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(rang + 1).arg(affiche);
}

QString MessageFichierRecentAbsent(const QString& chemin) {
    return QStringLiteral("Le fichier « %1 » n'existe plus ; il est retiré des fichiers récents.").arg(chemin);
}

}  // namespace pelvaro
