/*
 * A two-level Qt item model over a shared TableLemmes: top-level rows are headwords and their
 * children are the headword's forms. Each index carries its position in its internal id, 0 for a
 * headword row and the headword's row + 1 for a form, so parent(), rangee() and formeDe() recover
 * it without pointers. data() reads the table each time a cell is asked for. It consults the
 * Glossaires for the Sens column and the Lemmatiseur for the candidates in tooltips. montrer()
 * resets the whole tree, definirGlossaires() repaints only the Sens column, and Sens edits go
 * through the callback set by definirEdition().
 */
#include "ui/lemmes/modele_lemmes.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "ui/commun/nombres_francais.h"

namespace pelvaro {
namespace {

// A child's internal id is its headword row + 1; a headword row's is 0.
constexpr quintptr kRacine = 0;
// At most 12 doubtful forms are listed in a headword's tooltip; a 13th is replaced by an ellipsis
// and the list stops there.
constexpr std::size_t kFormesDansLaBulle = 12;

// Row backgrounds by status, used by the BackgroundRole of data(); any other status gets the
// view's default background.
const QColor kFondAmbigu(0xFF, 0xE0, 0xA0);
const QColor kFondInconnu(0xFF, 0xC8, 0xC8);
const QColor kFondPersonnel(0xD0, 0xF0, 0xD0);
const QColor kFondDevine(0xD8, 0xE4, 0xFF);
const QColor kGrisDernierRecours(0x70, 0x70, 0x70);
const QColor kGrisSensFourni(0x80, 0x80, 0x80);
// A meaning whose source equals this tag counts as the user's own: it keeps the default colour and
// its tooltip says so.
const std::u16string_view kSourcePersonnelle = u"personnel";

// Built from the view's pointer and length, so the view need not end with a null character.
QString qs(std::u16string_view v) { return QString::fromUtf16(v.data(), static_cast<qsizetype>(v.size())); }

// Counts in plain digits, as the grid shows them.
QString pluriel(std::uint64_t n, const char* singulier, const char* pluriel) {
    // Only n > 1 takes the plural, so 0 and 1 read as singular ("0 inconnu", "1 lemme", "2
    // lemmes"), as in French.
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n > 1 ? pluriel : singulier);
}

}  // namespace

QString TexteComptesLemmes(const TableLemmes& t) {
    QString texte = QStringLiteral("%1, %2, %3, %4")
                        .arg(pluriel(t.nbLemmes(), "lemme", "lemmes"),
                             pluriel(t.nbFormesDifferentes(), "forme", "formes"),
                             pluriel(t.nbOccurrences(), "attestation", "attestations"),
                             pluriel(t.nbInconnus(), "inconnu", "inconnus"));
    // The coverage is a fraction scaled to a percentage here, e.g. 0.482 is passed as 48.2; the
    // suffix appears only when some rows are hidden.
    if (t.nbLignesMasquees() > 0)
        texte += QStringLiteral(" ; %1, les autres couvrent %2 des attestations")
                     .arg(pluriel(t.nbLignesMasquees(), "lemme masqué", "lemmes masqués"),
                          PourcentageFrancais(100.0 * t.couverture()));
    return texte;
}

void ModeleLemmes::montrer(std::shared_ptr<const TableLemmes> table, std::shared_ptr<const Lemmatiseur> lemmatiseur) {
    // The reset brackets the pointer swap, so views drop every index into the old table and count
    // rows afresh from the new one.
    beginResetModel();
    table_ = std::move(table);
    lemmatiseur_ = std::move(lemmatiseur);
    endResetModel();
}

void ModeleLemmes::definirGlossaires(std::shared_ptr<const Glossaires> glossaires) {
    glossaires_ = std::move(glossaires);
    // Only the top-level Sens cells are repainted, since forms have no meaning; with no rows,
    // nothing is emitted because index(-1, …) would be invalid.
    if (const int n = rowCount(); n > 0) emit dataChanged(index(0, ColSens), index(n - 1, ColSens));
}

Qt::ItemFlags ModeleLemmes::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractItemModel::flags(index);
    // Only headword rows' Sens cells are editable, and only once an edition callback has been set.
    if (index.column() == ColSens && formeDe(index) < 0 && edition_) f |= Qt::ItemIsEditable;
    return f;
}

bool ModeleLemmes::setData(const QModelIndex& index, const QVariant& valeur, int role) {
    // The same conditions as flags() are checked again, since setData() can be called without
    // going through a view's editor.
    if (role != Qt::EditRole || index.column() != ColSens || formeDe(index) >= 0 || !edition_ || !table_) return false;
    const auto ligne = static_cast<std::size_t>(index.row());
    // A row past the table, or a callback that answers false, leaves the cell unchanged and emits
    // nothing.
    if (ligne >= table_->nbLignes() || !edition_(ligne, valeur.toString())) return false;
    // The view then asks data() again, which shows the meaning found in the glossaries rather than
    // `valeur` itself.
    emit dataChanged(index, index);
    return true;
}

int ModeleLemmes::rangee(const QModelIndex& index) {
    if (!index.isValid()) return -1;
    // A form's id is its headword's row + 1, e.g. a child of row 4 has id 5 and yields 4.
    return index.internalId() == kRacine ? index.row() : static_cast<int>(index.internalId() - 1);
}

int ModeleLemmes::formeDe(const QModelIndex& index) {
    // For a form, the index's own row is the form's position within its headword.
    return index.isValid() && index.internalId() != kRacine ? index.row() : -1;
}

QModelIndex ModeleLemmes::index(int ligne, int colonne, const QModelIndex& parent) const {
    if (!hasIndex(ligne, colonne, parent)) return {};
    if (!parent.isValid()) return createIndex(ligne, colonne, kRacine);
    // The +1 keeps the children of row 0 distinct from kRacine; forms get no children (rowCount
    // returns 0), so the tree stays two levels deep.
    return createIndex(ligne, colonne, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex ModeleLemmes::parent(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kRacine) return {};
    // A form's parent is always column 0 of its headword row.
    return createIndex(static_cast<int>(index.internalId() - 1), 0, kRacine);
}

int ModeleLemmes::rowCount(const QModelIndex& parent) const {
    if (!table_) return 0;
    if (!parent.isValid()) return static_cast<int>(table_->nbLignes());
    // Children exist only under column 0 of a headword row, which makes hasIndex() refuse anything
    // deeper or sideways.
    if (parent.internalId() != kRacine || parent.column() != 0) return 0;
    return static_cast<int>(table_->nbFormes(static_cast<std::size_t>(parent.row())));
}

int ModeleLemmes::columnCount(const QModelIndex&) const { return NbColonnes; }

QVariant ModeleLemmes::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display texts are given; the vertical header stays empty.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case ColLemme: return QStringLiteral("Lemme");
    case ColNbAttestations: return QStringLiteral("Nbre d'attestations");
    case ColNbFormes: return QStringLiteral("Nbre de formes");
    case ColFormes: return QStringLiteral("Formes");
    case ColStatut: return QStringLiteral("Statut");
    case ColSens: return QStringLiteral("Sens");
    default: return {};
    }
}

QVariant ModeleLemmes::data(const QModelIndex& index, int role) const {
    if (!table_ || !index.isValid()) return {};
    const auto ligne = static_cast<std::size_t>(rangee(index));
    const int forme = formeDe(index);
    // A row past the table, for example from an index outliving a smaller table, yields nothing.
    if (ligne >= table_->nbLignes()) return {};
    const StatutLemme statut =
        forme < 0 ? table_->statut(ligne) : table_->forme(ligne, static_cast<std::size_t>(forme)).statut;
    if (index.column() == ColSens) {
        // Form rows and a model without glossaries leave the Sens cells empty; this branch also
        // gives Sens cells no background or tooltip of the other columns.
        if (forme >= 0 || !glossaires_) return {};
        // The lookup gets the headword and the headwords grouped under it together.
        const SensTrouve sens = glossaires_->chercher(table_->lemme(ligne), table_->regroupes(ligne));
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole: return qs(sens.sens);
            case Qt::ForegroundRole:
                // Grey marks only a found meaning from another source; a missing one or the user's
                // own keeps the default colour.
                if (sens.trouve() && sens.source != kSourcePersonnelle) return QBrush(kGrisSensFourni);
                return {};
            case Qt::ToolTipRole:
                if (!sens.trouve()) return QStringLiteral("Pas de sens : F2 pour en donner un");
                if (sens.source == kSourcePersonnelle) return QStringLiteral("Glossaire personnel");
                return QStringLiteral("Source : ") + QString::fromStdU16String(sens.etiquette()) +
                       QStringLiteral(" (F2 : donner votre sens)");
            default: return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        // A form row fills the headword column with the form, plus its attestations and status;
        // NbFormes and Formes stay empty.
        if (forme >= 0) {
            const TableLemmes::FormeDuLemme f = table_->forme(ligne, static_cast<std::size_t>(forme));
            switch (index.column()) {
            case ColLemme: return qs(f.forme);
            case ColNbAttestations: return QString::number(f.nbAttestations);
            case ColStatut: return qs(TexteStatut(f.statut));
            default: return {};
            }
        }
        switch (index.column()) {
        case ColLemme:
            // "λέγω (εἶπον, ἐρῶ)": the headwords grouped under it.
            if (const std::u16string_view regroupes = table_->regroupes(ligne); !regroupes.empty())
                return qs(table_->lemme(ligne)) + QStringLiteral(" (") + qs(regroupes) + QLatin1Char(')');
            return qs(table_->lemme(ligne));
        case ColNbAttestations: return QString::number(table_->nbAttestations(ligne));
        case ColNbFormes: return QString::number(table_->nbFormes(ligne));
        case ColFormes: return QString::fromStdU16String(table_->listeFormes(ligne));
        case ColStatut: return qs(TexteStatut(statut));
        default: return {};
        }
    // The background follows the form's own status on child rows and the headword's on top-level
    // rows (see `statut` above).
    case Qt::BackgroundRole:
        switch (statut) {
        case StatutLemme::Ambigu: return QBrush(kFondAmbigu);
        case StatutLemme::Inconnu: return QBrush(kFondInconnu);
        case StatutLemme::Personnel: return QBrush(kFondPersonnel);
        case StatutLemme::Devine: return QBrush(kFondDevine);
        default: return {};
        }
    case Qt::ForegroundRole:
        // A last-resort guess may be no headword at all: grey italics.
        if (dernierRecours(index)) return QBrush(kGrisDernierRecours);
        return {};
    case Qt::FontRole:
        if (dernierRecours(index)) {
            QFont police;
            police.setItalic(true);
            return police;
        }
        return {};
    case Qt::ToolTipRole: return bulle(index);
    case Qt::TextAlignmentRole:
        // Counts are right-aligned, including the empty NbFormes cells of form rows.
        if (index.column() == ColNbAttestations || index.column() == ColNbFormes)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

// Headword rows take the table's flag for the row; form rows take the form's own flag.
bool ModeleLemmes::dernierRecours(const QModelIndex& index) const {
    const auto ligne = static_cast<std::size_t>(rangee(index));
    const int forme = formeDe(index);
    return forme < 0 ? table_->dernierRecours(ligne) : table_->forme(ligne, static_cast<std::size_t>(forme)).dernierRecours;
}

// A guessed form: "deviné (terminaison -υ → -σ (57 formes))".
QString ModeleLemmes::explication(const TableLemmes::FormeDuLemme& f) const {
    // A guessed form shows the rule that produced it; any other status lists the lexicon's
    // candidates.
    if (f.statut == StatutLemme::Devine) return QStringLiteral("deviné (") + qs(f.regle) + QLatin1Char(')');
    return candidats(f.forme);
}

// "λέγω (1 234), λέγη (12)": the lexicon's candidates with their weights.
QString ModeleLemmes::candidats(std::u16string_view forme) const {
    // Without a lemmatiser the explanation is empty, so the tooltip line ends after " : ".
    if (!lemmatiseur_) return {};
    const Lemmatisation l = lemmatiseur_->lemmatiser(forme);
    QStringList liste;
    for (const Candidat& c : l.candidats) liste << QStringLiteral("%1 (%2)").arg(qs(c.lemme), QString::number(c.poids));
    // A form with no candidate at all is reported as unknown to the lexicon.
    if (liste.isEmpty()) return QStringLiteral("inconnue du lexique");
    return liste.join(QStringLiteral(", "));
}

// A form row gets a one-line tooltip about itself; a headword row gets one line per doubtful form.
QString ModeleLemmes::bulle(const QModelIndex& index) const {
    const auto ligne = static_cast<std::size_t>(rangee(index));
    const int forme = formeDe(index);
    if (forme >= 0) {
        const TableLemmes::FormeDuLemme f = table_->forme(ligne, static_cast<std::size_t>(forme));
        return qs(f.forme) + QStringLiteral(" : ") + explication(f);
    }
    // A headword whose status is Sur has no tooltip.
    if (table_->statut(ligne) == StatutLemme::Sur) return {};
    // The forms that make the row doubtful, each with the headwords the lexicon offers.
    QStringList lignes;
    std::size_t montrees = 0;
    for (std::size_t i = 0; i < table_->nbFormes(ligne); ++i) {
        const TableLemmes::FormeDuLemme f = table_->forme(ligne, i);
        // Sure forms are neither listed nor counted toward the limit.
        if (f.statut == StatutLemme::Sur) continue;
        // The counter rises before the test, so exactly 12 doubtful forms show with no ellipsis,
        // and 13 or more show 12 lines and then "…".
        if (++montrees > kFormesDansLaBulle) {
            lignes << QStringLiteral("…");
            break;
        }
        lignes << qs(f.forme) + QStringLiteral(" : ") + explication(f);
    }
    // Joined with line feeds into a multi-line tooltip; it is empty if every form is sure.
    return lignes.join(QLatin1Char('\n'));
}

}  // namespace pelvaro
