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
#include <QTreeView>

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

}  // namespace

void PreparerDialogueFichiers(QFileDialog& dialogue) {
    // One for the whole run: the dialog's reading thread may still use it while the dialog is
    // being destroyed.
    static auto* const icones = new IconesParNom;
    dialogue.setIconProvider(icones);
    dialogue.setProxyModel(new ModeleFrancais(&dialogue));
    // The detailed view's columns wide enough for their French names.
    if (auto* arbre = dialogue.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* entete = arbre->header();
        for (int c = 0; c < entete->count(); ++c) {
            const QString nom = entete->model()->headerData(c, Qt::Horizontal).toString();
            entete->resizeSection(c, std::max(entete->sectionSize(c), entete->fontMetrics().horizontalAdvance(nom) + 24));
        }
    }
}

}  // namespace pelvaro
