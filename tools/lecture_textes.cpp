#include "lecture_textes.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>

#include "fichiers/echappement.h"
#include "fichiers/erreur_fichier.h"
#include "lecture/betacode.h"
#include "lecture/nature_texte.h"
#include "tables/tables_grecques.h"

namespace pelvaro {

void AjouterOptionsLecture(CLI::App& app, OptionsLectureTextes& o) {
    app.add_flag("--betacode", o.betaCode,
                 "Lit les textes en Beta Code (*)/A pour Ἄ, LO/GOS ou lo/gos pour λόγος) ; les codes inconnus "
                 "sont signalés");
}

void VerifierEntrees(const std::vector<std::string>& fichiers) {
    for (const std::string& f : fichiers) VerifierLecture(f);
}

void AfficherAvertissements(const std::vector<std::string>& avertissements) {
    // Names in warnings are escaped as in errors: no control reaches the terminal.
    for (const std::string& a : avertissements)
        std::cerr << "pelvaro-liste : avertissement : " << EchapperNom(a) << '\n';
}

void ChargerTexte(const std::string& fichier, TexteCharge& texte, const OptionsLectureTextes& o) {
    std::vector<std::string> raisons;
    if (fichier == "-")
        ChargerTexteUnicode(STDIN_FILENO, NomTexte(fichier), texte, &raisons);
    else
        ChargerTexteUnicode(fichier, texte, &raisons);
    NatureTexte nature;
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
    AfficherAvertissements(messages);
}

}  // namespace pelvaro
