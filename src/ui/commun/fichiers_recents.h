// The last texts opened, remembered between runs (user settings), most recent first.
#pragma once

#include <QStringList>

namespace pelvaro {

inline constexpr int kNbFichiersRecents = 8;

// Under `cle` (one list per kind of file): the paths, most recent first.
QStringList FichiersRecents(const QString& cle = QStringLiteral("textes"));
// Puts `chemin` first, once, and keeps the last kNbFichiersRecents.
void AjouterFichierRecent(const QString& chemin, const QString& cle = QStringLiteral("textes"));
void RetirerFichierRecent(const QString& chemin, const QString& cle = QStringLiteral("textes"));

// The menu text of entry `rang` (from 0): "&1 /chemin/texte.txt", an ampersand in the path doubled.
QString TexteEntreeRecente(int rang, const QString& chemin);

// The message shown when a recent file is gone.
QString MessageFichierRecentAbsent(const QString& chemin);

}  // namespace pelvaro
