#include "ui/commun/dialogue_fichiers.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "ui/commun/geometrie.h"

namespace pelvaro {
namespace {

// Qt's provider reads a file's first bytes when its name leaves the type open; this one never
// opens a file, and a file that is not a regular one is only named as such.
class IconesParNom : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        if (info.isDir()) return QFileIconProvider::icon(Folder);
        const QMimeType mime = typeParNom(info);
        if (info.isFile() && !mime.isDefault()) {
            const QIcon theme = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
            if (!theme.isNull()) return theme;
        }
        return QFileIconProvider::icon(File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Dossier");
        if (!info.isFile()) return QStringLiteral("Fichier spécial");
        const QMimeType mime = typeParNom(info);
        return mime.isDefault() || mime.comment().isEmpty() ? QStringLiteral("Fichier") : mime.comment();
    }

private:
    static QMimeType typeParNom(const QFileInfo& info) {
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
};

// Sizes, dates and column names in French whatever the system's language (Qt takes the system's
// locale for them): "4,88 Kio", "Dernière modification".
class ModeleFrancais : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* fichiers = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !fichiers || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale francais(QLocale::French, QLocale::France);
        if (index.column() == 1)
            return fichiers->isDir(source) ? QString() : francais.formattedDataSize(fichiers->size(source));
        const QDateTime date = fichiers->lastModified(source);
        return date.isValid() ? francais.toString(date, QLocale::ShortFormat) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const QStringList noms = {QStringLiteral("Nom"), QStringLiteral("Taille"), QStringLiteral("Type"),
                                         QStringLiteral("Dernière modification")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < noms.size())
            return noms[section];
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// The detailed view's columns wide enough for their French names and for what they show (the
// widest size and date, the types of the folder listed), and the dialog wide enough for all four
// where its screen has room.
void ElargirColonnes(QFileDialog& dialogue, QTreeView& arbre) {
    QHeaderView* entete = arbre.header();
    const auto auMoins = [entete](int colonne, int largeur) {
        entete->resizeSection(colonne, std::max(entete->sectionSize(colonne), largeur));
    };
    for (int c = 0; c < entete->count(); ++c)
        auMoins(c, entete->fontMetrics().horizontalAdvance(entete->model()->headerData(c, Qt::Horizontal).toString()) + 24);
    const QFontMetrics mesures = arbre.fontMetrics();
    const QLocale francais(QLocale::French, QLocale::France);
    int taille = 0;
    for (qint64 unite : {qint64(1) << 10, qint64(1) << 20, qint64(1) << 30, qint64(1) << 40})
        taille = std::max(taille, mesures.horizontalAdvance(francais.formattedDataSize(1000 * unite - 1)));
    auMoins(1, taille + 24);
    auMoins(3, mesures.horizontalAdvance(francais.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)),
                                                           QLocale::ShortFormat)) +
                   24);
    QPointer<QFileDialog> d = &dialogue;
    const auto montrerTout = [d, &arbre, entete] {
        if (!d || !d->isVisible()) return;
        const int manque = entete->length() - arbre.viewport()->width();
        if (manque > 0) AjusterAEcran(*d, QSize(d->width() + manque, d->height()));
    };
    // The types are known once the folder is listed.
    if (auto* fichiers = dialogue.findChild<QFileSystemModel*>())
        QObject::connect(fichiers, &QFileSystemModel::directoryLoaded, &dialogue, [&arbre, entete, montrerTout] {
            const int avant = entete->sectionSize(2);
            arbre.resizeColumnToContents(2);
            if (entete->sectionSize(2) < avant) entete->resizeSection(2, avant);
            montrerTout();
        });
    QTimer::singleShot(0, &dialogue, montrerTout);  // once shown
}

}  // namespace

void PreparerDialogueFichiers(QFileDialog& dialogue) {
    // One for the whole run: the dialog's reading thread may still use it while the dialog is
    // being destroyed.
    static auto* const icones = new IconesParNom;
    dialogue.setIconProvider(icones);
    dialogue.setProxyModel(new ModeleFrancais(&dialogue));
    if (auto* arbre = dialogue.findChild<QTreeView*>(QStringLiteral("treeView"))) ElargirColonnes(dialogue, *arbre);
}

}  // namespace pelvaro
