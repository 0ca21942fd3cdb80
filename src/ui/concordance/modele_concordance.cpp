/*
 * Serves the concordance grid from a shared text and a vector of passages kept in text order.
 * ordre_ maps each displayed row to a passage index. Cells are cut from the text on demand by
 * texte(), which data() and texteTsv() go through, and ligne() cuts its own line the same way. So
 * a width change or a sort only touches ordre_ and largeur_. sort() and changerLargeur() wrap
 * their work in layoutAboutToBeChanged and layoutChanged, and trierEnSuivant() moves the
 * persistent indexes so the selection stays on its passages.
 */
#include "ui/concordance/modele_concordance.h"

#include <algorithm>
#include <numeric>

#include "export/fichier_concordance.h"

namespace pelvaro {
namespace {

// Views the UTF-16 units as QChars without converting them; the length is passed explicitly, so no
// terminator is needed.
QString depuis(std::u16string_view t) {
    return QString(reinterpret_cast<const QChar*>(t.data()), static_cast<qsizetype>(t.size()));
}

}  // namespace

ModeleConcordance::ModeleConcordance(std::shared_ptr<const TexteConcordance> texte,
                                     std::vector<PassageConcordance> passages, QObject* parent)
    : QAbstractTableModel(parent), texte_(std::move(texte)), passages_(std::move(passages)), ordre_(passages_.size()) {
    // Identity permutation: until a sort, row r shows passage r, which matches the initial
    // ColNumero ascending state.
    std::iota(ordre_.begin(), ordre_.end(), 0u);
    policeForme_.setBold(true);
}

void ModeleConcordance::changerLargeur(std::size_t largeur) {
    if (largeur == largeur_) return;
    emit layoutAboutToBeChanged();
    largeur_ = largeur;
    if (colonneTri_ == ColAvant || colonneTri_ == ColApres) trierEnSuivant();  // the keys are the cut contexts
    emit layoutChanged();
    // Every row's cut contexts change even when the order does not, so the views repaint the Avant
    // to Apres range; with no passages, rowCount() - 1 would be -1, hence the guard.
    if (!passages_.empty()) emit dataChanged(index(0, ColAvant), index(rowCount() - 1, ColApres));
}

LigneConcordance ModeleConcordance::ligne(int rangee) const {
    return LigneDe(texte_->fichier, texte_->texte(), passages_[ordre_[rangee]], largeur_, texte_->citations.get());
}

QString ModeleConcordance::texte(int rangee, int colonne) const {
    const PassageConcordance& p = passages_[ordre_[rangee]];
    const std::u16string_view t = texte_->texte();
    switch (colonne) {
        // N° is the passage's place in text order plus one, not the displayed row, so it survives
        // sorting: after a descending sort of three passages, row 0 shows 3.
        case ColNumero: return QString::number(ordre_[rangee] + 1);
        case ColLigne: return QString::number(p.ligne);
        case ColAvant: return depuis(ContexteAvant(t, p.debut, largeur_));
        case ColForme: return depuis(t.substr(p.debut, p.longueur));
        case ColApres: return depuis(ContexteApres(t, p.debut + p.longueur, largeur_));
        case ColPassage: {
            const TableCitations* c = texte_->citations.get();
            // A plain text has no citations, so the passage column falls back to the line number.
            if (!c || c->vide()) return QString::number(p.ligne);
            const std::string_view citation = c->citationA(p.debut);
            return QString::fromUtf8(citation.data(), static_cast<qsizetype>(citation.size()));
        }
        default: return QString();
    }
}

QString ModeleConcordance::texteTsv(std::vector<int> rangees) const {
    // Sorting and deduplicating puts the rows in displayed order and emits a row selected twice
    // only once: {4, 1, 4} gives row 1 then row 4.
    std::sort(rangees.begin(), rangees.end());
    rangees.erase(std::unique(rangees.begin(), rangees.end()), rangees.end());
    QString r;
    for (int rangee : rangees) {
        for (int c = 0; c < NombreColonnes; ++c) {
            if (c > 0) r += QLatin1Char('\t');
            r += texte(rangee, c);
        }
        r += QLatin1Char('\n');
    }
    return r;
}

void ModeleConcordance::ecrire(EcritureConcordance& ecriture) const {
    for (int rangee = 0; rangee < rowCount(); ++rangee) ecriture.ajouter(ligne(rangee));
}

int ModeleConcordance::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(passages_.size());
}

int ModeleConcordance::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : NombreColonnes;
}

QVariant ModeleConcordance::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
        case Qt::DisplayRole: return texte(index.row(), index.column());
        case Qt::TextAlignmentRole:
            // The left contexts end at the same place, so the forms line up.
            if (index.column() == ColForme || index.column() == ColApres)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        case Qt::FontRole:
            if (index.column() == ColForme) return policeForme_;
            return {};
        default: return {};
    }
}

QVariant ModeleConcordance::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const kEntetes[NombreColonnes] = {"N°", "Ligne", "Avant", "Forme", "Après", "Passage"};
    return section >= 0 && section < NombreColonnes ? QString::fromUtf8(kEntetes[section]) : QVariant();
}

void ModeleConcordance::sort(int colonne, Qt::SortOrder ordre) {
    if (colonne < 0 || colonne >= NombreColonnes) return;
    emit layoutAboutToBeChanged();
    colonneTri_ = colonne;
    sens_ = ordre;
    trierEnSuivant();
    emit layoutChanged();
}

// Sorts, and keeps the selection and the current line on the same passages.
void ModeleConcordance::trierEnSuivant() {
    // Persistent indexes, such as the selection and the current item, are recorded by passage
    // before trier() permutes ordre_, because their rows will show other passages afterwards.
    const QModelIndexList avant = persistentIndexList();
    std::vector<std::uint32_t> suivis;
    suivis.reserve(avant.size());
    for (const QModelIndex& i : avant) suivis.push_back(ordre_[i.row()]);
    if (attente_) attente_(true);
    trier();
    if (attente_) attente_(false);
    if (avant.isEmpty()) return;
    std::vector<int> rangDe(ordre_.size());
    // Inverts the new permutation so rangDe[passage] is its new row: ordre_ {2, 0, 1} gives rangDe
    // {1, 2, 0}.
    for (std::size_t r = 0; r < ordre_.size(); ++r) rangDe[ordre_[r]] = static_cast<int>(r);
    QModelIndexList apres;
    for (qsizetype k = 0; k < avant.size(); ++k) apres << index(rangDe[suivis[k]], avant[k].column());
    changePersistentIndexList(avant, apres);
}

void ModeleConcordance::trier() {
    const bool descendant = sens_ == Qt::DescendingOrder;
    if (colonneTri_ == ColNumero || colonneTri_ == ColLigne || colonneTri_ == ColPassage) {
        // Lines and passages rise with the text order: these columns sort the same way.
        std::iota(ordre_.begin(), ordre_.end(), 0u);
        // Starting from the identity and stable-sorting descending by line keeps passages of the
        // same line in text order; for N° the comparison is a plain reversal.
        if (descendant) {
            std::stable_sort(ordre_.begin(), ordre_.end(), [&](std::uint32_t a, std::uint32_t b) {
                return colonneTri_ == ColNumero ? a > b : passages_[a].ligne > passages_[b].ligne;
            });
        }
        return;
    }
    const ColonneTri colonne = colonneTri_ == ColAvant   ? ColonneTri::Avant
                               : colonneTri_ == ColForme ? ColonneTri::Forme
                                                         : ColonneTri::Apres;
    // These keys depend on largeur_, which is why changerLargeur re-sorts when a context column is
    // the sort key.
    ordre_ = TrierPassages(texte_->texte(), passages_, colonne, largeur_, descendant);
}

}  // namespace pelvaro
