/*
 * Creates the vocabulary window's search bar and concordance actions, and turns each request into
 * a concordance window. Three entry points (the grid's current form, a compiled pattern from the
 * search bar, a set of forms) each become a match predicate handed to ouvrir(). ouvrir() gets the
 * text through texte(), which builds it from the main window on first use and caches it in texte_,
 * so later concordance windows share that one copy. With no main window and nothing cached, no
 * window opens.
 */
#include "ui/concordance/outils_concordance.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <set>

#include "analysis/composition.h"
#include "analysis/motifs.h"
#include "ui/commun/apparence.h"
#include "ui/commun/barre_recherche.h"
#include "ui/commun/geometrie.h"
#include "ui/principale/form1.h"
#include "ui/concordance/frm_concordance.h"
#include "ui/commun/services.h"

namespace pelvaro {

OutilsConcordance::OutilsConcordance(QMainWindow& fenetre, QTableView& grille, ServicesFenetres& services,
                                     std::function<const TableVocabulaire*()> table, Form1* principale)
    : QObject(&fenetre), fenetre_(fenetre), grille_(grille), services_(services), principale_(principale) {
    barre_ = new BarreRecherche(grille, std::move(table));
    connect(barre_, &BarreRecherche::concordanceDemandee, this, &OutilsConcordance::concordanceDuMotif);
    // A double-click goes through the same gate as Enter: nothing happens while the concordance
    // action is not yet created or is disabled.
    connect(&grille_, &QAbstractItemView::doubleClicked, this, [this] {
        if (concordance_ && concordance_->isEnabled()) concordanceDeLaForme();
    });
}

QList<QAction*> OutilsConcordance::ajouterCommandes(QMenu* outils) {
    QAction* rechercher = AjouterCommande(outils, "rechercher", QStringLiteral("&Rechercher une forme..."));
    rechercher->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(rechercher, &QAction::triggered, this, &OutilsConcordance::rechercher);

    concordance_ = AjouterCommande(outils, "concordance", QStringLiteral("&Concordance de la forme"));
    // Enter first, so that the menu reads "Entrée"; Return does the same.
    concordance_->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    // Enter acts only from the grid: the reference box and the search field keep their own Enter.
    concordance_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action has to be on the grid for its WidgetWithChildrenShortcut context to trigger
    // there.
    grille_.addAction(concordance_);
    connect(concordance_, &QAction::triggered, this, &OutilsConcordance::concordanceDeLaForme);

    // Both start disabled; the owning window enables them once its list is ready.
    for (QAction* a : {rechercher, concordance_}) a->setEnabled(false);
    return {rechercher, concordance_};
}

void OutilsConcordance::rechercher() {
    barre_->ouvrir();
}

void OutilsConcordance::concordanceDeLaForme() {
    const QModelIndex courante = grille_.currentIndex();
    if (!courante.isValid()) return;
    // The form is read from column 0 of the current row, whichever column the user clicked.
    const QString forme = grille_.model()->index(courante.row(), 0).data().toString();
    if (forme.isEmpty()) return;
    concordanceDesFormes({forme.toStdU16String()}, forme);  // the form itself, letter for letter
}

void OutilsConcordance::concordanceDuMotif(const QString& motif, bool exacte) {
    const Motif m = CompilerMotif(motif.toStdU16String(), exacte);
    // An empty pattern opens no window.
    if (m.estVide()) return;
    ouvrir([&m](std::u16string_view forme) { return m.correspond(forme); }, motif);
}

void OutilsConcordance::concordanceDesFormes(const std::vector<std::u16string>& formes, const QString& titre) {
    if (formes.empty()) return;
    // std::less<> lets the set be searched with a u16string_view without building a string per
    // tested form; duplicate forms collapse into one entry.
    const std::set<std::u16string, std::less<>> ensemble(formes.begin(), formes.end());
    ouvrir([&ensemble](std::u16string_view forme) { return ensemble.contains(forme); }, titre);
}

std::shared_ptr<const TexteConcordance> OutilsConcordance::texte() {
    if (!texte_ && principale_) {
        // The box's content, a copy of our own, its decomposed letters composed where they stand
        // as the build composes them before the scan (no second copy of a large text).
        auto t = std::make_shared<TexteConcordance>();
        t->fichier = principale_->cheminTexte().toStdU16String();
        t->citations = principale_->citations();
        QString contenu = principale_->texteAnalyse();
        // Non-const QString::data() detaches, so composition rewrites this copy's buffer and
        // leaves the main window's text untouched.
        auto* unites = reinterpret_cast<char16_t*>(contenu.data());
        std::u16string debordement;
        const std::u16string_view compose =
            ComposerSurPlace(unites, static_cast<std::size_t>(contenu.size()), debordement);
        // When the composed text starts at the buffer it was composed in place and only shortened,
        // so truncating is enough; otherwise the result is in debordement and replaces the
        // content.
        if (compose.data() == unites)
            contenu.resize(static_cast<qsizetype>(compose.size()));
        else
            contenu = QString::fromStdU16String(debordement);
        t->contenu = std::move(contenu);
        texte_ = std::move(t);
    }
    return texte_;
}

void OutilsConcordance::ouvrir(const std::function<bool(std::u16string_view)>& correspond, const QString& titre) {
    // The hourglass covers building the text and the passage search done by the frmConcordance
    // constructor.
    services_.sablier(&fenetre_, true);
    std::shared_ptr<const TexteConcordance> t = texte();
    const QString titreComplet = titre + (principale_ ? principale_->mentionPassage() : QString());
    frmConcordance* fenetre =
        t ? new frmConcordance(services_, std::move(t), correspond, titreComplet, &fenetre_) : nullptr;
    services_.sablier(&fenetre_, false);
    if (!fenetre) return;
    fenetre->donnerReference(reference_);
    // Where the user left the last one, or beside the list, or centred on it: never over its corner.
    if (!RestaurerGeometrie(*fenetre, QStringLiteral("concordance"))) PlacerPres(*fenetre, fenetre_);
    fenetre->show();
}

}  // namespace pelvaro
