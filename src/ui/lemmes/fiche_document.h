// The vocabulary sheet as a word processor's document: PDF (A4, its Greek font embedded, text
// that can be selected and searched) and ODT (to be edited), from the same rows as the HTML page.
#pragma once

#include <QByteArray>
#include <memory>

#include "export/fiche.h"

class QTextDocument;

namespace pelvaro {

// The title, the summary line, then a table per section (a heading before each named one):
// Lemme, Nbre, Sens, Source; the header row repeated on every page, long meanings wrapped.
std::unique_ptr<QTextDocument> DocumentFiche(const FicheVocabulaire& fiche);

QByteArray FichePdf(const FicheVocabulaire& fiche);
QByteArray FicheOdt(const FicheVocabulaire& fiche);

}  // namespace pelvaro
