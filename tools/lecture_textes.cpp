/*
 * Sits between pelvaro-liste's command line and the text loader: it registers the two reading
 * flags, checks the inputs before any output, and loads each text with Beta Code conversion and
 * warnings. VerifierEntrees and VerifierEditions run ahead of printing; the second parses later
 * editions into a receiver that drops every slice. ChargerTexte gathers its warnings as reasons
 * and turns each into a message carrying the text's name. It prints them only when asked.
 * PremiereLigneLue gives the line number from which a loaded text is counted.
 */
#include "lecture_textes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>

#include "fichiers/echappement.h"
#include "fichiers/erreur_fichier.h"
#include "lecture/betacode.h"
#include "lecture/nature_texte.h"
#include "lecture/tei.h"
#include "tables/tables_grecques.h"

namespace pelvaro {

void AjouterOptionsLecture(CLI::App& app, OptionsLectureTextes& o) {
    app.add_flag("--betacode", o.betaCode,
                 "Lit les textes en Beta Code (*)/A pour Ἄ, LO/GOS ou lo/gos pour λόγος) ; les codes inconnus "
                 "sont signalés");
    app.add_flag("--texte-brut", o.texteBrut,
                 "Lit les éditions TEI (XML) comme du texte brut, balises et en-tête compris, au lieu de leur seul "
                 "texte");
}

void VerifierEntrees(const std::vector<std::string>& fichiers) {
    for (const std::string& f : fichiers) VerifierLecture(f);
}

namespace {

// Receives the parsed text in slices and keeps none, so an edition can be checked for errors
// without holding its text.
class Perte : public RecepteurTranches {
public:
    void tranche(char16_t*, std::size_t) override {}
};

bool commeTei(const std::string& chemin) {
    // Only the opening bytes are read to judge whether the file is TEI. A file that cannot be
    // opened, or that is empty, counts as not TEI, which leaves its error to the real read.
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    std::string tete(OctetsDetectionTei, '\0');
    const ssize_t lus = ::read(fd, tete.data(), tete.size());
    ::close(fd);
    return lus > 0 && EstTei(std::string_view(tete).substr(0, static_cast<std::size_t>(lus)));
}

}  // namespace

void VerifierEditions(const std::vector<std::string>& fichiers, const OptionsLectureTextes& o) {
    const bool lignes = o.passage && o.passage->enLignes();
    // Plain-text reading with no line passage asked has nothing that could fail late, so no file
    // is parsed.
    if (o.texteBrut && !lignes) return;
    // Starts at 1, so the first input is not parsed ahead.
    for (std::size_t i = 1; i < fichiers.size(); ++i) {
        struct stat st {};
        // Non-regular files such as pipes are skipped along with "-", since reading them here
        // would consume what the real read needs.
        if (fichiers[i] == "-" || ::stat(fichiers[i].c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // With a passage in lines every regular file is read, since a plain text can also lack the
        // lines. Otherwise only TEI editions are read.
        if (!lignes && !commeTei(fichiers[i])) continue;
        Perte perte;
        OptionsLecture options;
        options.tei = !o.texteBrut;
        options.passage = o.passage;
        LireParTranches(fichiers[i], perte, options);
    }
}

void AfficherAvertissements(const std::vector<std::string>& avertissements) {
    // Names in warnings are escaped as in errors: no control reaches the terminal.
    for (const std::string& a : avertissements)
        std::cerr << "pelvaro-liste : avertissement : " << EchapperNom(a) << '\n';
}

void ChargerTexte(const std::string& fichier, TexteCharge& texte, const OptionsLectureTextes& o,
                  TableCitations* citations, bool avertir) {
    std::vector<std::string> raisons;
    const LectureTei lecture{.tei = !o.texteBrut, .citations = citations, .passage = o.passage};
    if (fichier == "-")
        ChargerTexteUnicode(STDIN_FILENO, NomTexte(fichier), texte, &raisons, lecture);
    else
        ChargerTexteUnicode(fichier, texte, &raisons, lecture);
    NatureTexte nature;
    // The nature is taken from the text as loaded, before the Beta Code conversion rewrites it,
    // while the letter test below sees the converted text.
    nature.voir(texte.vue());
    if (o.betaCode) {
        RapportBetaCode rapport;
        texte.redimensionner(ConvertirBetaCode(texte.donnees(), texte.vue().size(), rapport));
        if (!rapport.vide()) raisons.push_back(rapport.texte());
    }
    const std::u16string_view v = texte.vue();
    if (auto r = RaisonNature(nature, std::any_of(v.begin(), v.end(), [](char16_t u) { return EstLettre(u); })))
        raisons.push_back(*r);
    std::vector<std::string> messages;
    for (const std::string& r : raisons) messages.push_back(MessageAvertissement(NomTexte(fichier), r));
    if (avertir) AfficherAvertissements(messages);
}

std::uint64_t PremiereLigneLue(const OptionsLectureTextes& o, const TableCitations& citations) {
    return o.passage && o.passage->enLignes() && citations.vide() ? o.passage->premiereLigne() : 1;
}

}  // namespace pelvaro
