/*
 * Builds the vocabulary sheet as a QTextDocument and renders it, in memory, to PDF or to ODT.
 * DocumentFiche writes the title and the summary line, then walks the rows in order. It cuts them
 * into runs that share one section, and each run gets a heading when named and its own four-column
 * table from ajouterTable. FichePdf prints that document through QPdfWriter onto an A4 page held
 * in a byte array; FicheOdt passes it to Qt's ODF writer instead.
 */
#include "ui/lemmes/fiche_document.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>

namespace pelvaro {
namespace {

QString qs(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

// Gentium Plus comes with the package (a dependency): the sheet is set in the same font
// wherever it is made, and the PDF embeds it.
QFont policeFiche(double points) {
    QFont police(QStringLiteral("Gentium Plus"));
    // The families list gives DejaVu Serif as the fallback when Gentium Plus is not installed.
    police.setFamilies({QStringLiteral("Gentium Plus"), QStringLiteral("DejaVu Serif")});
    police.setPointSizeF(points);
    return police;
}

void ajouterTable(QTextCursor& curseur, const FicheVocabulaire& fiche, std::size_t debut, std::size_t fin) {
    QTextTableFormat format;
    format.setHeaderRowCount(1);  // repeated at the top of each page
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // The four widths add up to 100 %, and Sens gets the widest column so that long meanings wrap
    // there.
    format.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 26), QTextLength(QTextLength::PercentageLength, 8),
         QTextLength(QTextLength::PercentageLength, 52), QTextLength(QTextLength::PercentageLength, 14)});
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorder(0.5);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    QTextTable* table = curseur.insertTable(static_cast<int>(fin - debut) + 1, 4, format);
    QTextCharFormat entete;
    entete.setFont(policeFiche(10));
    entete.setFontWeight(QFont::Bold);
    QTextCharFormat texte;
    texte.setFont(policeFiche(10.5));
    QTextCharFormat source;
    source.setFont(policeFiche(8));
    source.setForeground(QColor(0x70, 0x70, 0x70));
    const QString titres[] = {QStringLiteral("Lemme"), QStringLiteral("Nbre"), QStringLiteral("Sens"),
                              QStringLiteral("Source")};
    for (int c = 0; c < 4; ++c) table->cellAt(0, c).firstCursorPosition().insertText(titres[c], entete);
    QTextBlockFormat aDroite;
    aDroite.setAlignment(Qt::AlignRight);
    for (std::size_t i = debut; i < fin; ++i) {
        const LigneFiche& l = fiche.lignes[i];
        const int r = static_cast<int>(i - debut) + 1;
        table->cellAt(r, 0).firstCursorPosition().insertText(qs(l.lemme), texte);
        QTextCursor nombre = table->cellAt(r, 1).firstCursorPosition();
        // The count is aligned right, so numbers of different lengths line up by their last digit.
        nombre.setBlockFormat(aDroite);
        nombre.insertText(QString::number(l.nombre), texte);
        table->cellAt(r, 2).firstCursorPosition().insertText(qs(l.sens), texte);
        // The source is set smaller and in grey, apart from the other cells.
        table->cellAt(r, 3).firstCursorPosition().insertText(qs(l.source), source);
    }
    // The cursor is moved past the table, so the next insertBlock starts below it rather than
    // inside its last cell.
    curseur = table->lastCursorPosition();
    curseur.movePosition(QTextCursor::NextBlock);
}

}  // namespace

std::unique_ptr<QTextDocument> DocumentFiche(const FicheVocabulaire& fiche) {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(policeFiche(10.5));
    document->setMetaInformation(QTextDocument::DocumentTitle, qs(fiche.titre));
    QTextCursor curseur(document.get());
    QTextCharFormat titre;
    titre.setFont(policeFiche(16));
    titre.setFontWeight(QFont::Bold);
    curseur.insertText(qs(fiche.titre), titre);
    QTextCharFormat resume;
    resume.setFont(policeFiche(9));
    resume.setForeground(QColor(0x55, 0x55, 0x55));
    curseur.insertBlock();
    curseur.insertText(qs(fiche.sousTitre), resume);
    QTextCharFormat intertitre;
    intertitre.setFont(policeFiche(12));
    intertitre.setFontWeight(QFont::Bold);
    // Only adjacent rows are grouped. A section that comes back after another one gets a second
    // heading and a second table.
    for (std::size_t debut = 0; debut < fiche.lignes.size();) {
        std::size_t fin = debut;
        while (fin < fiche.lignes.size() && fiche.lignes[fin].section == fiche.lignes[debut].section) ++fin;
        curseur.insertBlock();
        // Rows with no section get a table without a heading.
        if (!fiche.lignes[debut].section.empty()) {
            curseur.insertText(qs(fiche.lignes[debut].section), intertitre);
            curseur.insertBlock();
        }
        ajouterTable(curseur, fiche, debut, fin);
        debut = fin;
    }
    return document;
}

QByteArray FichePdf(const FicheVocabulaire& fiche) {
    QByteArray octets;
    {
        QBuffer tampon(&octets);
        tampon.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&tampon);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                      QPageLayout::Millimeter));
        // At 300 dots per inch.
        pdf.setResolution(300);
        pdf.setTitle(qs(fiche.titre));
        pdf.setCreator(QStringLiteral("Pelvaro"));
        DocumentFiche(fiche)->print(&pdf);
    }
    return octets;
}

QByteArray FicheOdt(const FicheVocabulaire& fiche) {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    // The write's result is not checked here. The caller treats empty bytes as a failure.
    QTextDocumentWriter odt(&tampon, "odf");
    odt.write(DocumentFiche(fiche).get());
    return octets;
}

}  // namespace pelvaro
